# How our programs get JUCE.
#
# JUCE's CMake modules (juce::juce_core, ...) are INTERFACE libraries: whatever
# links one compiles the module's sources itself. Linked carelessly, a program
# ends up with JUCE twice, or compiled in two configurations. So:
#  - stonemarch_plugin (plugin/) compiles only our plug-in code, against JUCE's
#    headers in the plug-in's configuration (stonemarch_juce_config);
#  - every program that links stonemarch_plugin links exactly one JUCE
#    library, compiled in that same configuration: the bundle its shared-code
#    library Stonemarch2, the other programs one made by
#    stonemarch_add_juce_library, with the extra modules and options they
#    need. (The dsp/ and params/ tests link neither.)
# The global compile options are the same for all, so our code computes in
# every program what it computes in the bundle.

# The JUCE modules our plug-in code uses.
set(STONEMARCH_JUCE_MODULES
    juce::juce_audio_processors
    juce::juce_gui_extra
    juce::juce_opengl)

# stonemarch_add_juce_library(<name> [MODULES <module>...] [DEFINITIONS <definition>...])
#   A static library of STONEMARCH_JUCE_MODULES and the given extra modules,
#   compiled once in the plug-in's configuration plus the given definitions.
#   The definitions are public: the program's own sources see the JUCE they link.
function(stonemarch_add_juce_library name)
    cmake_parse_arguments(ARG "" "" "MODULES;DEFINITIONS" ${ARGN})
    add_library(${name} STATIC)
    # The image libraries are linked as JUCE links them into its own targets
    # (Debian's JUCE reads PNG and JPEG through the system's libpng and libjpeg).
    target_link_libraries(${name}
        PRIVATE ${STONEMARCH_JUCE_MODULES} ${ARG_MODULES} juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        PUBLIC stonemarch_juce_config)
    target_compile_definitions(${name} PUBLIC ${ARG_DEFINITIONS})
endfunction()
