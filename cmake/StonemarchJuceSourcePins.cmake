# Parts of our code copy how a JUCE source behaves: the XML pre-scan walks text
# as JUCE's XmlDocument parses it, and the VST3 private-data check walks data as
# JUCE's ValueTree and var readers read it. They are right only for the JUCE
# they were written against, Debian's JUCE 7.0.5. Each such source is pinned
# here by its SHA-256: when JUCE is updated and one of them changes, configuring
# stops and says what to re-check. The build re-runs the configuration whenever
# a pinned file changes, so an update between two builds stops the build too.
#
# After re-checking: update the copy (and its tests) to the new JUCE, then put
# the new checksum here. `sha256sum <file>` prints it.

# stonemarch_pin_juce_source(<file under JUCE's modules folder> <sha256> <what copies it>)
function(stonemarch_pin_juce_source relative expected copied_by)
    get_target_property(module_path juce::juce_core INTERFACE_JUCE_MODULE_PATH)
    set(file "${module_path}/${relative}")
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "JUCE source ${file} is missing; ${copied_by} was written against it.")
    endif()
    file(SHA256 "${file}" actual)
    if(NOT actual STREQUAL expected)
        message(FATAL_ERROR
            "JUCE's ${relative} has changed (SHA-256 ${actual}, expected ${expected}).\n"
            "${copied_by} copies its behaviour. Re-check that copy against the new file, "
            "update it and its tests, then put the new checksum in ${CMAKE_CURRENT_FUNCTION_LIST_FILE}.")
    endif()
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
endfunction()

set(_xml_prescan "The XML pre-scan (plugin/Stonemarch2XmlPreScan.cpp)")
stonemarch_pin_juce_source(juce_core/xml/juce_XmlDocument.cpp
    2061d78b4e32ca49d939ea056545e2984da0208f3827b337a2fe1530d897fbcb "${_xml_prescan}")

set(_private_data "The VST3 private-data check (plugin/Stonemarch2PrivateDataCheck.h)")
# How both walk UTF-8.
stonemarch_pin_juce_source(juce_core/text/juce_CharPointer_UTF8.h
    9f19ba04e02fad003ed9506f1486cd181e20e5aad67dbe8f40bd4b2bc9140c67 "Each of the XML pre-scan (plugin/Stonemarch2XmlPreScan.cpp) and the VST3 private-data check (plugin/Stonemarch2PrivateDataCheck.h)")
stonemarch_pin_juce_source(juce_data_structures/values/juce_ValueTree.cpp
    8389401041b2bb2a9a533aa470cf5938cedab7caa215c48de3da3f200f7debca "${_private_data}")
stonemarch_pin_juce_source(juce_core/containers/juce_Variant.cpp
    4b6f8622c80b82398a9c5cda52601991f7c95d35f572b7cb9419a6ef9c990d66 "${_private_data}")
stonemarch_pin_juce_source(juce_core/streams/juce_InputStream.cpp
    c60a0e2a6013ed3302a632e1b35c414b4859200b6c2e8efa9c0cc53353b685b5 "${_private_data}")
stonemarch_pin_juce_source(juce_core/text/juce_CharacterFunctions.h
    86155b924a3fb2646ffde0b7503aa910a3e71f1341b917e585089b1dbd52b2d4 "${_private_data}")
stonemarch_pin_juce_source(juce_core/text/juce_String.cpp
    2868945485f83490ceb099b9cb2c23233719bbe7c5ee3de22aea8a4bd558aac1 "${_private_data}")
stonemarch_pin_juce_source(juce_core/memory/juce_MemoryBlock.cpp
    87d52553ea87d0afa7104a8f83e8e9dbede416f1052cbdb0532370477e94b754 "${_private_data}")
