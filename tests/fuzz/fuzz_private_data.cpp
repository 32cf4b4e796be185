// libFuzzer target: any bytes as JUCE's private data in a VST3 state. Whatever
// the check lets through is read by juce::ValueTree::readFromStream, as the
// VST3 wrapper reads it; the sanitizers and libFuzzer's time limit catch a
// reader that goes out of bounds, overflows, allocates without end or hangs on
// it. The reader must also agree with the check: the same validity of the tree
// and the same number of bytes read.

#include "Stonemarch2PrivateDataCheck.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto reading = stonemarch::checkPrivateData(data, size);

    if (!reading.safe)
        return 0;

    juce::MemoryInputStream in(data, size, false);
    const auto tree = juce::ValueTree::readFromStream(in);

    if (tree.isValid() != reading.validTree || static_cast<std::size_t>(in.getPosition()) != reading.bytesRead)
        __builtin_trap();

    // What the wrapper does with it.
    (void)static_cast<bool>(tree.getProperty("Bypass", juce::var(false)));
    return 0;
}
