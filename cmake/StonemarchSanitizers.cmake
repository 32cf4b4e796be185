# Sanitizer builds (STONEMARCH_SANITIZER, declared at the top level): "thread"
# builds everything with ThreadSanitizer, "address,undefined" with those two.
if(STONEMARCH_SANITIZER)
    add_compile_options(-fsanitize=${STONEMARCH_SANITIZER} -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${STONEMARCH_SANITIZER})

    # clang links a sanitizer's runtime into executables only: a shared module
    # (the VST3 bundle) leaves the runtime's symbols undefined and takes them
    # from the sanitized program that loads it (clang exports them from every
    # executable it links with a sanitizer). JUCE links its plug-in modules with
    # -Wl,--no-undefined, which refuses exactly that, so sanitized builds let the
    # modules link with undefined symbols again. The option has to come after
    # JUCE's own, hence the call at the end of the configuration; Release builds
    # keep JUCE's check.
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        function(_stonemarch_sanitized_modules_allow_undefined directory)
            get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
            foreach(target IN LISTS targets)
                get_target_property(type ${target} TYPE)
                if(type STREQUAL "MODULE_LIBRARY")
                    target_link_options(${target} PRIVATE LINKER:-z,undefs)
                endif()
            endforeach()
            get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
            foreach(subdirectory IN LISTS subdirectories)
                _stonemarch_sanitized_modules_allow_undefined("${subdirectory}")
            endforeach()
        endfunction()
        cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}"
            CALL _stonemarch_sanitized_modules_allow_undefined "${CMAKE_SOURCE_DIR}")
    endif()
endif()
