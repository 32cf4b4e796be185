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

# Our static libraries end up inside the VST3 bundle, a shared module. With
# default visibility every call between our own functions would go through the
# procedure linkage table there and none of them could inline, while the same
# code in a test or benchmark program calls directly. Hidden symbols and no
# semantic interposition make the bundle's code what those programs measure.
# (The bundle exports only the entry points that JUCE marks for export.)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
add_compile_options(-fno-semantic-interposition)
