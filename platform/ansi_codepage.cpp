/*
 * Converts between QString's UTF-16 and the ANSI code page, with one set of functions for Windows
 * and one for other systems. The Windows set calls the system converter twice, first for the
 * length and then for the data. The other set sends both directions through Convert, which runs
 * iconv in a loop, and each caller chooses the replacement and how many input bytes to skip.
 */
#include "ansi_codepage.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <optional>
#endif

#include <memory>

#ifdef Q_OS_WIN

QByteArray AnsiCodePageName()
{
    return "windows-" + QByteArray::number(GetACP());
}

QString DecodeAnsi(const QByteArray& bytes)
{
    // MultiByteToWideChar treats a length of zero as an error, so empty input never reaches it.
    if (bytes.isEmpty())
        return {};
    const int count = MultiByteToWideChar(CP_ACP, 0, bytes.constData(), int(bytes.size()), nullptr, 0);
    QString text(count, Qt::Uninitialized);
    MultiByteToWideChar(CP_ACP, 0, bytes.constData(), int(bytes.size()),
                        reinterpret_cast<wchar_t*>(text.data()), count);
    return text;
}

QByteArray EncodeAnsi(const QString& text)
{
    if (text.isEmpty())
        return {};
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const int count = WideCharToMultiByte(CP_ACP, 0, wide, int(text.size()), nullptr, 0, "?", nullptr);
    QByteArray bytes(count, Qt::Uninitialized);
    WideCharToMultiByte(CP_ACP, 0, wide, int(text.size()), bytes.data(), count, "?", nullptr);
    return bytes;
}

#else

namespace {

struct IconvCloser {
    void operator()(iconv_t handle) const { iconv_close(handle); }
};
using IconvHandle = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

// Converts all the bytes from one encoding to another. Where a sequence cannot be converted, the
// replacement is written and the input goes on after skip bytes. Nothing when iconv lacks the pair.
std::optional<QByteArray> Convert(const char* to, const char* from, const char* input, size_t size,
                                  const QByteArray& replacement, size_t skip)
{
    iconv_t handle = iconv_open(to, from);
    if (handle == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    // Takes ownership only after the check: iconv_open reports failure as -1, not null, and the
    // closer must not be given that value.
    const IconvHandle cd(handle);

    QByteArray converted;
    converted.reserve(qsizetype(size) * 2);
    QByteArray out(4096, Qt::Uninitialized);
    char* in = const_cast<char*>(input);
    size_t inLeft = size;
    while (inLeft > 0) {
        char* outPtr = out.data();
        size_t outLeft = size_t(out.size());
        const size_t rc = iconv(cd.get(), &in, &inLeft, &outPtr, &outLeft);
        // Read at once, since the append below may allocate and change errno.
        const int err = errno;
        // outLeft is the room left unused, so with 4000 of 4096 bytes left, 96 are taken. This
        // holds for a failed call too, which may have converted a part first.
        converted.append(out.constData(), out.size() - qsizetype(outLeft));
        if (rc != size_t(-1))
            break;
        // The output buffer is full; iconv has already moved in and inLeft past what it converted,
        // so the next round goes on from there.
        if (err == E2BIG)
            continue;
        converted.append(replacement);
        // The limit keeps inLeft from wrapping below zero when the cut-off rest is shorter than
        // skip. skip must be at least 1, or the loop would stay on the same sequence.
        const size_t step = std::min(skip, inLeft);
        in += step;
        inLeft -= step;
        iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    }
    return converted;
}

} // namespace

QByteArray AnsiCodePageName()
{
    return "GB18030";
}

QString DecodeAnsi(const QByteArray& bytes)
{
    // An invalid or cut-off sequence gives one U+FFFD, and decoding goes on after its first byte.
    const auto utf16 = Convert("UTF-16LE", "GB18030", bytes.constData(), size_t(bytes.size()),
                               QByteArray("\xFD\xFF", 2), 1);
    if (!utf16)
        return QString::fromLatin1(bytes);
    // The size is in bytes, and fromUtf16 counts units of two bytes.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16->constData()), utf16->size() / 2);
}

QByteArray EncodeAnsi(const QString& text)
{
    // A lone surrogate has no place in any code page.
    const auto bytes = Convert("GB18030", "UTF-16LE", reinterpret_cast<const char*>(text.utf16()),
                               size_t(text.size()) * 2, QByteArray("?"), 2);
    return bytes ? *bytes : text.toLatin1();
}

#endif
