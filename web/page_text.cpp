#include "page_text.h"

#include "ansi_codepage.h"
#include "ascii_text.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <optional>

namespace {

// How far into a page a <meta> declaration of the character set counts.
constexpr qsizetype kMetaScanBytes = 4096;

bool IsNameByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
        || c == '.' || c == ':';
}

// The value after "charset" in the text: blanks, "=", blanks, an optional quote, then the name.
QByteArray CharsetAfter(QByteArrayView text)
{
    const QByteArray lower = text.toByteArray().toLower();
    qsizetype from = 0;
    while ((from = lower.indexOf("charset", from)) >= 0) {
        qsizetype i = from + 7;
        from = i;
        while (i < lower.size() && IsAsciiBlank(lower[i]))
            ++i;
        if (i >= lower.size() || lower[i] != '=')
            continue;
        ++i;
        while (i < lower.size() && IsAsciiBlank(lower[i]))
            ++i;
        if (i < lower.size() && (lower[i] == '"' || lower[i] == '\''))
            ++i;
        const qsizetype start = i;
        while (i < lower.size() && IsNameByte(lower[i]))
            ++i;
        if (i > start)
            return lower.mid(start, i - start);
    }
    return {};
}

// The charset that a <meta charset> or <meta http-equiv ... content="...; charset=..."> inside
// the first bytes of the page declares.
QByteArray MetaCharset(const QByteArray& body)
{
    const QByteArray head = body.left(kMetaScanBytes).toLower();
    qsizetype at = 0;
    while ((at = head.indexOf("<meta", at)) >= 0) {
        const qsizetype end = head.indexOf('>', at);
        if (end < 0)
            break;  // a tag cut off at the end of the scanned bytes declares nothing
        const QByteArray name = CharsetAfter(QByteArrayView(head).sliced(at, end - at));
        if (!name.isEmpty())
            return name;
        at = end;
    }
    return {};
}

bool IsUtf8Name(const QByteArray& name)
{
    return name == "utf-8" || name == "utf8" || name == "unicode-1-1-utf-8" || name == "x-unicode20utf8";
}

// The decoder for a declared charset, by its common names; nothing for a name no decoder knows.
std::optional<QStringDecoder> DecoderFor(const QByteArray& declared)
{
    QByteArray name = declared.toLower();
    // Every name of the Chinese national code pages reads as GB18030, the superset of them all.
    static const char* const kGbNames[] = {"gbk",     "gb2312",     "gb_2312",  "gb_2312-80", "gb18030",
                                           "x-gbk",   "cp936",      "ms936",    "windows-936", "csgb2312",
                                           "euc-cn",  "x-euc-cn",   "iso-ir-58", "chinese",    "csgbk"};
    for (const char* gb : kGbNames) {
        if (name == gb) {
            name = "gb18030";
            break;
        }
    }
    // As browsers read them: Latin-1 and ASCII labels mean windows-1252.
    if (name == "iso-8859-1" || name == "latin1" || name == "us-ascii" || name == "ascii" || name == "l1")
        name = "windows-1252";
    if (name == "sjis" || name == "x-sjis" || name == "ms_kanji" || name == "shift-jis")
        name = "shift_jis";
    if (name == "big5-hkscs" || name == "x-x-big5" || name == "cn-big5")
        name = "big5";
    if (name.isEmpty() || IsUtf8Name(name))
        return std::nullopt;  // UTF-8 is decided by the bytes themselves
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        return std::nullopt;
    return decoder;
}

std::optional<QString> DecodeDeclared(const QByteArray& body, const QByteArray& declared)
{
    std::optional<QStringDecoder> decoder = DecoderFor(declared);
    if (!decoder)
        return std::nullopt;
    return decoder->decode(body);
}

} // namespace

QString DecodePageText(const QByteArray& body, const QByteArray& contentType)
{
    if (body.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(QByteArrayView(body).sliced(3));

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    text.clear();

    if (auto declared = DecodeDeclared(body, CharsetAfter(contentType)))
        return *declared;
    if (auto declared = DecodeDeclared(body, MetaCharset(body)))
        return *declared;
    return DecodeAnsi(body);
}
