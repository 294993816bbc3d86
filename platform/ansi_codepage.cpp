#include "ansi_codepage.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <iconv.h>
#endif

#include <memory>

#ifdef Q_OS_WIN

QByteArray AnsiCodePageName()
{
    return "windows-" + QByteArray::number(GetACP());
}

QString DecodeAnsi(const QByteArray& bytes)
{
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

IconvHandle OpenIconv(const char* to, const char* from)
{
    iconv_t handle = iconv_open(to, from);
    if (handle == reinterpret_cast<iconv_t>(-1))
        return nullptr;
    return IconvHandle(handle);
}

} // namespace

QByteArray AnsiCodePageName()
{
    return "GB18030";
}

QString DecodeAnsi(const QByteArray& bytes)
{
    QString text;
    if (bytes.isEmpty())
        return text;
    IconvHandle cd = OpenIconv("UTF-16LE", "GB18030");
    if (!cd)
        return QString::fromLatin1(bytes);

    text.reserve(bytes.size());
    QByteArray out(4096, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    while (inLeft > 0) {
        char* outPtr = out.data();
        size_t outLeft = size_t(out.size());
        const size_t rc = iconv(cd.get(), &in, &inLeft, &outPtr, &outLeft);
        const int err = errno;
        const auto produced = qsizetype(out.size() - qsizetype(outLeft));
        text.append(reinterpret_cast<const QChar*>(out.constData()), produced / 2);
        if (rc != size_t(-1))
            break;
        if (err == E2BIG)
            continue;
        // An invalid or cut-off sequence: one replacement character, then go on after its first byte.
        text.append(QChar::ReplacementCharacter);
        ++in;
        --inLeft;
        iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    }
    return text;
}

QByteArray EncodeAnsi(const QString& text)
{
    QByteArray bytes;
    if (text.isEmpty())
        return bytes;
    IconvHandle cd = OpenIconv("GB18030", "UTF-16LE");
    if (!cd)
        return text.toLatin1();

    bytes.reserve(text.size() * 2);
    QByteArray out(4096, Qt::Uninitialized);
    char* in = reinterpret_cast<char*>(const_cast<ushort*>(text.utf16()));
    size_t inLeft = size_t(text.size()) * 2;
    while (inLeft > 0) {
        char* outPtr = out.data();
        size_t outLeft = size_t(out.size());
        const size_t rc = iconv(cd.get(), &in, &inLeft, &outPtr, &outLeft);
        const int err = errno;
        bytes.append(out.constData(), out.size() - qsizetype(outLeft));
        if (rc != size_t(-1))
            break;
        if (err == E2BIG)
            continue;
        // A lone surrogate has no place in any code page.
        bytes.append('?');
        in += 2;
        inLeft = inLeft >= 2 ? inLeft - 2 : 0;
        iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    }
    return bytes;
}

#endif
