# stonemarch_use_patched_vst3_wrapper(<target>): compiles the VST3 plug-in target
# <target> (juce_add_plugin's <name>_VST3) with a patched copy of JUCE's VST3 wrapper
# in place of the original. juce_VST3_Wrapper.patch beside this file says what the
# patch mends.
#
# The copy is made in the build tree of the calling directory when the target is
# built, and made again whenever the original, the patch or this file changes. The
# patch is written for the exact wrapper of Debian's JUCE 7.0.5: if the installed
# file differs (a JUCE update), configuring and building stop with an error, so the
# patch is looked at again rather than silently dropped or misapplied.
#
# The same file runs in script mode (cmake -P) to make the copy.

set(STONEMARCH_VST3_WRAPPER_SHA256 "394b2e7f715833b8400e08b500cc1ccaf41dc1e780ab72c00e100a2c18fb4fc9")

function(_stonemarch_check_vst3_wrapper original)
    file(SHA256 "${original}" actual)
    if(NOT actual STREQUAL STONEMARCH_VST3_WRAPPER_SHA256)
        message(FATAL_ERROR
            "${original} is not the JUCE 7.0.5 VST3 wrapper that cmake/juce_VST3_Wrapper.patch "
            "mends (SHA-256 ${actual}, expected ${STONEMARCH_VST3_WRAPPER_SHA256}). "
            "Check whether the new wrapper still needs the patch, then update the patch and the hash.")
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
    # cmake -DORIGINAL=... -DPATCH=... -DOUTPUT=... -P StonemarchPatchedVst3Wrapper.cmake
    _stonemarch_check_vst3_wrapper("${ORIGINAL}")

    # The Debian file has CRLF line ends; the patch is written against LF.
    file(READ "${ORIGINAL}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
    set(unpatched "${OUTPUT}.orig")
    file(MAKE_DIRECTORY "${output_dir}")
    file(WRITE "${unpatched}" "${text}")

    find_program(PATCH_EXECUTABLE patch REQUIRED)
    execute_process(
        COMMAND "${PATCH_EXECUTABLE}" --batch --fuzz=0 --no-backup-if-mismatch
                --reject-file=- --output=${OUTPUT}.new "${unpatched}" "${PATCH}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    file(REMOVE "${unpatched}")
    if(NOT result EQUAL 0)
        file(REMOVE "${OUTPUT}.new")
        message(FATAL_ERROR "${PATCH} does not apply to ${ORIGINAL}:\n${output}")
    endif()
    file(RENAME "${OUTPUT}.new" "${OUTPUT}")
    return()
endif()

function(stonemarch_use_patched_vst3_wrapper target)
    get_target_property(module_path juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(client_dir "${module_path}/juce_audio_plugin_client")
    set(original "${client_dir}/VST3/juce_VST3_Wrapper.cpp")
    # JUCE compiles the wrapper through this file, which only includes it.
    set(wrapper_unit "${client_dir}/juce_audio_plugin_client_VST3.cpp")
    set(patch "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/juce_VST3_Wrapper.patch")
    set(script "${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
    set(patched "${CMAKE_CURRENT_BINARY_DIR}/patched_juce/juce_VST3_Wrapper.cpp")

    _stonemarch_check_vst3_wrapper("${original}")
    file(STRINGS "${wrapper_unit}" unit_includes REGEX "^#include")
    if(NOT unit_includes STREQUAL "#include \"VST3/juce_VST3_Wrapper.cpp\"")
        message(FATAL_ERROR "${wrapper_unit} does not just include VST3/juce_VST3_Wrapper.cpp")
    endif()

    add_custom_command(
        OUTPUT "${patched}"
        COMMAND "${CMAKE_COMMAND}" "-DORIGINAL=${original}" "-DPATCH=${patch}" "-DOUTPUT=${patched}"
                -P "${script}"
        DEPENDS "${original}" "${patch}" "${script}"
        COMMENT "Patching JUCE's VST3 wrapper"
        VERBATIM)

    # The original unit reaches the target through juce_audio_plugin_client_VST3's
    # interface sources; it stays listed but is not compiled.
    set_source_files_properties("${wrapper_unit}" TARGET_DIRECTORY ${target}
        PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE "${patched}")
    # The wrapper includes "../utility/..." relative to its own folder, and the patch
    # adds our input limits and private-data decoder from plugin/.
    set_source_files_properties("${patched}" TARGET_DIRECTORY ${target}
        PROPERTIES INCLUDE_DIRECTORIES "${client_dir}/VST3;${PROJECT_SOURCE_DIR}/plugin")
endfunction()
