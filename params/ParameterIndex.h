#pragma once

/** The plug-in's six parameters by index. The same numbers are the parameter model's ids, the
    host's parameter indices, the child tags of the host state and the value attributes of preset
    files, so they never change: a new parameter would go after Mix.

    Unscoped, so that an index is an int where one is needed:
    @code
    paramManager->getNormalisedValue (ParameterIndex::Mix);
    for (int i = 0; i < ParameterIndex::count; ++i) ...
    @endcode
*/
namespace ParameterIndex
{
enum Index : int
{
    Ratio = 0,
    Attack = 1,
    Release = 2,
    Sensitivity = 3,
    MakeUpGain = 4,
    Mix = 5
};

/** How many parameters there are; every index lies in 0 .. count - 1. */
constexpr int count = 6;

/** True for the index of one of the parameters. */
constexpr bool isValid(int index) noexcept
{
    return index >= 0 && index < count;
}
} // namespace ParameterIndex
