// A probe's head kept from arbitrary bytes that arrive in pieces of the size the input's first
// byte asks for: the head is always the bytes' beginning and never longer than the limit; a
// complete head is exactly the header that its own bytes tell (or the limit), and an incomplete
// one has taken every byte.

#include "picture_header.h"

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    constexpr qsizetype kLimit = 4096;  // small, so that inputs of a few kilobytes reach it
    const qsizetype piece = 1 + data[0] % 97;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    if (const auto known = PictureHeaderLength(bytes); known && *known < 4)
        std::abort();
    QByteArray head;
    bool complete = false;
    for (qsizetype at = 0; at < bytes.size() && !complete; at += piece)
        complete = KeepPictureHead(head, QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)), kLimit);

    if (head.size() > kLimit || !bytes.startsWith(head))
        std::abort();
    if (complete) {
        const auto known = PictureHeaderLength(head);
        if (head.size() != (known ? std::min(*known, kLimit) : kLimit))
            std::abort();
    } else if (head != bytes) {
        std::abort();
    }
    return 0;
}
