# Optional sanitizer builds. STONEMARCH_SANITIZER=thread builds everything with
# ThreadSanitizer; =address,undefined with those two.
set(STONEMARCH_SANITIZER "" CACHE STRING "Sanitizers to build with (thread, or address,undefined)")

if(STONEMARCH_SANITIZER)
    add_compile_options(-fsanitize=${STONEMARCH_SANITIZER} -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${STONEMARCH_SANITIZER})
endif()
