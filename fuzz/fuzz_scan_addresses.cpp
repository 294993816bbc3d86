// ScanAddresses agrees with the state machine of its rule, run one character at a time.

#include "fuzz_input.h"
#include "reference_text.h"
#include "scrape.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = FuzzTexts(data, size, 1).front();
    FUZZ_CHECK(ScanAddresses(text) == reference::ScanAddresses(text));
    return 0;
}
