# Floating-point results of the DSP blocks and the parameter model are defined
# bit for bit in single and double precision: keep IEEE semantics everywhere,
# and never let the compiler fuse a multiply and an add into one rounding.
add_compile_options(-ffp-contract=off -fno-fast-math)

# stonemarch_warnings(<target>): our own code builds with the usual warnings on.
function(stonemarch_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
