# stonemarch_compile_plugin_sources(<target>): compiles the plug-in's own sources
# (processor and editor, as listed on the Stonemarch2 target) into <target>, with
# the plug-in's include paths, JUCE configuration and libraries.
#
# For programs that need Stonemarch2AudioProcessor next to JUCE features the
# plug-in itself does not compile in (VST3 hosting, juce_dsp): linking the
# Stonemarch2 library would bring a second copy of the JUCE modules, configured
# differently. <target> links its own JUCE modules; the plug-in's modules are
# added to them. The global compiler options are the same for both, so the
# processor computes here what it computes in the bundle, bit for bit.
function(stonemarch_compile_plugin_sources target)
    get_target_property(sources Stonemarch2 SOURCES)
    get_target_property(source_dir Stonemarch2 SOURCE_DIR)

    set(plugin_sources)
    foreach(source IN LISTS sources)
        if(source MATCHES "^\\$<")
            continue()
        endif()
        if(NOT IS_ABSOLUTE "${source}")
            set(source "${source_dir}/${source}")
        endif()
        list(APPEND plugin_sources "${source}")
    endforeach()
    target_sources(${target} PRIVATE ${plugin_sources})

    # Our usual warnings, except for JUCE's deprecated index-based parameter
    # interface, which the processor implements.
    set(plugin_cpp_sources ${plugin_sources})
    list(FILTER plugin_cpp_sources INCLUDE REGEX "\\.cpp$")
    set_source_files_properties(${plugin_cpp_sources}
        TARGET_DIRECTORY ${target}
        PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra;-Wno-deprecated-declarations")

    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:Stonemarch2,INCLUDE_DIRECTORIES>)
    # The plug-in's JUCE configuration (layouts, module options, JucePlugin_*
    # identity). The wrapper-only JucePlugin_Build_* flags are not public; the
    # one the public definitions refer to is given here.
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:Stonemarch2,INTERFACE_COMPILE_DEFINITIONS>
        JucePlugin_Build_Standalone=0)

    get_target_property(plugin_libraries Stonemarch2 LINK_LIBRARIES)
    list(FILTER plugin_libraries EXCLUDE REGEX "juce_audio_plugin_client")
    target_link_libraries(${target} PRIVATE ${plugin_libraries})
endfunction()
