# Parts of our code copy how a JUCE source behaves: the XML pre-scan walks text
# as JUCE's XmlDocument parses it, decoding UTF-8 as JUCE's CharPointer_UTF8
# does. It is right only for the JUCE it was written against, Debian's JUCE
# 7.0.5. Each such source is pinned here by its SHA-256: when JUCE is updated
# and one of them changes, configuring stops and says what to re-check. The
# build re-runs the configuration whenever a pinned file changes, so an update
# between two builds stops the build too.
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
# How the pre-scan walks UTF-8, as JUCE's parser decodes it.
stonemarch_pin_juce_source(juce_core/text/juce_CharPointer_UTF8.h
    9f19ba04e02fad003ed9506f1486cd181e20e5aad67dbe8f40bd4b2bc9140c67 "${_xml_prescan}")
