# Floating-point results of the DSP blocks and the parameter model are defined
# bit for bit in single and double precision: keep IEEE semantics everywhere,
# and never let the compiler fuse a multiply and an add into one rounding.
add_compile_options(-ffp-contract=off -fno-fast-math)

# stonemarch_warnings(<target>): every source of ours builds with these
# warnings. Targets of ours hold only our own sources; JUCE's module sources
# compile in JUCE libraries of their own (see StonemarchJuce.cmake) and keep
# JUCE's defaults.
function(stonemarch_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
