# Sanitizer builds (STONEMARCH_SANITIZER, declared at the top level): "thread"
# builds everything with ThreadSanitizer, "address,undefined" with those two.
if(STONEMARCH_SANITIZER)
    add_compile_options(-fsanitize=${STONEMARCH_SANITIZER} -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${STONEMARCH_SANITIZER})
endif()
