// ExtractPictureAddresses agrees with the plain form of its rule in all three results.

#include "fuzz_input.h"
#include "reference_text.h"
#include "scrape.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString block = FuzzTexts(data, size, 1).front();
    const ExtractedAddresses extracted = ExtractPictureAddresses(block);
    const reference::Extracted expected = reference::ExtractPictureAddresses(block);
    FUZZ_CHECK(extracted.cleanedBlock == expected.cleanedBlock);
    FUZZ_CHECK(extracted.lineText == expected.lineText);
    FUZZ_CHECK(extracted.addresses == expected.addresses);
    return 0;
}
