// DecodePageText on any bytes and any Content-Type: it never fails, and a body of plain ASCII
// that declares nothing comes out as the same characters.

#include "fuzz_input.h"
#include "page_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The Content-Type is the part before the first zero byte, the body the rest.
    std::size_t split = 0;
    while (split < size && data[split] != 0)
        ++split;
    const QByteArray contentType(reinterpret_cast<const char*>(data), qsizetype(split));
    const QByteArray body = split < size
        ? QByteArray(reinterpret_cast<const char*>(data + split + 1), qsizetype(size - split - 1))
        : QByteArray();
    const QString text = DecodePageText(body, contentType);
    bool plainAscii = contentType.isEmpty() && !body.contains('<');
    for (const char c : body)
        plainAscii = plainAscii && c > 0 && c < 0x7F;
    if (plainAscii)
        FUZZ_CHECK(text == QString::fromLatin1(body));
    return 0;
}
