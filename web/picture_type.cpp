#include "picture_type.h"

#include <QByteArrayView>

#include <algorithm>
#include <initializer_list>

namespace {

quint32 BigEndian32(QByteArrayView bytes, qsizetype at)
{
    quint32 value = 0;
    for (qsizetype i = at; i < at + 4; ++i)
        value = (value << 8) | quint8(bytes[i]);
    return value;
}

// The type of an ISO media file's picture ("ftyp" box: its major brand, then compatible brands).
std::optional<QString> HeifExtension(QByteArrayView head)
{
    if (head.size() < 16 || head.sliced(4, 4) != "ftyp")
        return std::nullopt;
    const qsizetype boxEnd = std::min<qsizetype>(head.size(), std::max<quint32>(16, BigEndian32(head, 0)));
    const auto hasBrand = [&](std::initializer_list<const char*> brands) {
        for (qsizetype at = 8; at + 4 <= boxEnd; at += at == 8 ? 8 : 4) {
            for (const char* brand : brands) {
                if (head.sliced(at, 4) == QByteArrayView(brand, 4))
                    return true;
            }
        }
        return false;
    };
    if (hasBrand({"avif", "avis"}))
        return QStringLiteral(".avif");
    if (hasBrand({"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs"}))
        return QStringLiteral(".heic");
    if (hasBrand({"mif1", "msf1"}))
        return QStringLiteral(".heif");
    return std::nullopt;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The head after a UTF-8 byte order mark and blanks.
QByteArrayView Lead(QByteArrayView head)
{
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.sliced(3);
    while (!head.isEmpty() && IsBlank(head.front()))
        head = head.sliced(1);
    return head;
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '_' || c == '-'
        || c == '.';
}

// Of markup, the name of its root element (letters folded, any prefix kept); empty when the
// markup has no element where one should begin, nothing when the head ends before the root.
std::optional<QByteArray> MarkupRoot(QByteArrayView markup)
{
    for (;;) {
        while (!markup.isEmpty() && IsBlank(markup.front()))
            markup = markup.sliced(1);
        if (markup.isEmpty())
            return std::nullopt;
        if (markup.front() != '<')
            return QByteArray();
        qsizetype end = -1;
        if (markup.startsWith("<?")) {
            end = markup.indexOf("?>");
            end = end < 0 ? -1 : end + 2;
        } else if (markup.startsWith("<!--")) {
            end = markup.indexOf("-->", 4);
            end = end < 0 ? -1 : end + 3;
        } else if (markup.startsWith("<!")) {
            // A document type, with its internal subset in brackets when it has one.
            const qsizetype bracket = markup.indexOf('[');
            const qsizetype close = markup.indexOf('>');
            if (bracket >= 0 && (close < 0 || bracket < close)) {
                const qsizetype subsetEnd = markup.indexOf(']', bracket);
                end = subsetEnd < 0 ? -1 : markup.indexOf('>', subsetEnd);
            } else {
                end = close;
            }
            end = end < 0 ? -1 : end + 1;
        } else {
            QByteArray name;
            qsizetype at = 1;
            while (at < markup.size() && IsNameChar(markup[at]))
                name += Lower(markup[at++]);
            if (at == markup.size())
                return std::nullopt;
            return name;
        }
        if (end < 0)
            return std::nullopt;
        markup = markup.sliced(end);
    }
}

bool IsSvgRoot(const QByteArray& root)
{
    return root == "svg" || root.endsWith(":svg");
}

// Text as far as the head goes: no control character but blanks, in any ASCII-based encoding.
bool IsText(QByteArrayView head)
{
    for (const char c : head) {
        const auto byte = quint8(c);
        if ((byte < 0x20 && !IsBlank(c)) || byte == 0x7F)
            return false;
    }
    return true;
}

} // namespace

std::optional<QString> PictureExtensionOfBytes(const QByteArray& head)
{
    if (head.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral(".jpg");
    if (head.startsWith("\x89PNG\r\n\x1A\n"))
        return QStringLiteral(".png");
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return QStringLiteral(".gif");
    if (head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        return QStringLiteral(".webp");
    if (head.size() >= 14 && head.startsWith("BM"))
        return QStringLiteral(".bmp");
    if (std::optional<QString> heif = HeifExtension(head))
        return heif;
    if (head.startsWith(QByteArrayView("II*\0", 4)) || head.startsWith(QByteArrayView("MM\0*", 4)))
        return QStringLiteral(".tif");
    // An icon: reserved 0, type 1, and at least one picture in it.
    if (head.size() >= 6 && head.startsWith(QByteArrayView("\0\0\1\0", 4)) && (head[4] != 0 || head[5] != 0))
        return QStringLiteral(".ico");
    if (const QByteArrayView lead = Lead(head); lead.startsWith('<')) {
        if (const std::optional<QByteArray> root = MarkupRoot(lead); root && IsSvgRoot(*root))
            return QStringLiteral(".svg");
    }
    return std::nullopt;
}

bool PlainlyNoPicture(const QByteArray& head)
{
    if (PictureExtensionOfBytes(head))
        return false;
    const QByteArrayView lead = Lead(head);
    // Markup whose root the head does not reach may still be a picture's.
    if (lead.startsWith('<') && !MarkupRoot(lead))
        return false;
    return IsText(lead);
}
