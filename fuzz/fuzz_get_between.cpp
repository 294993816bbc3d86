// GetBetween agrees with the plain form of its rule.

#include "fuzz_input.h"
#include "reference_text.h"
#include "scrape.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList texts = FuzzTexts(data, size, 3);
    FUZZ_CHECK(GetBetween(texts[0], texts[1], texts[2]) == reference::GetBetween(texts[0], texts[1], texts[2]));
    return 0;
}
