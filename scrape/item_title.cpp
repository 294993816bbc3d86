#include "item_title.h"

#include <string_view>

namespace {

bool IsSeparator(QChar c)
{
    return c == u'-' || c == u'_' || c == u'|' || c == u'\uFF0D' || c == u'\uFF3F' || c == u'\uFF5C' || c == u'\u2013'
        || c == u'\u2014';
}

bool IsSuffixPunctuation(QChar c)
{
    return c.isSpace() || c == u'.' || c == u'(' || c == u')' || c == u'\uFF08' || c == u'\uFF09' || c == u'\u00B7'
        || c == u':' || c == u'\uFF1A' || c == u'!' || c == u'\uFF01';
}

// Whether the text is made only of marketplace names, blanks and punctuation, and holds a name.
bool IsMarketplaceSuffix(QStringView text)
{
    // Longer names first, so that a name is never cut by a shorter one it holds.
    static constexpr std::u16string_view kNames[] = {
        u"理想生活上天猫", u"taobao.com", u"tmall.com", u"1688.com", u"天猫国际", u"天猫超市", u"tmall.hk",
        u"阿里巴巴", u"淘宝网", u"taobao", u"tmall", u"天猫", u"淘宝",
    };
    QString rest = text.toString().toLower();
    bool named = false;
    for (const std::u16string_view name : kNames) {
        const QString word = QString::fromUtf16(name.data(), qsizetype(name.size()));
        if (rest.contains(word)) {
            named = true;
            rest.replace(word, QStringLiteral(" "));
        }
    }
    if (!named)
        return false;
    for (const QChar c : rest) {
        if (!IsSuffixPunctuation(c))
            return false;
    }
    return true;
}

} // namespace

QString ItemTitleOfPageTitle(const QString& pageTitle)
{
    QString title = pageTitle.simplified();
    // A few suffixes at most: "-天猫Tmall.com-理想生活上天猫" is two.
    for (int round = 0; round < 4; ++round) {
        qsizetype separator = title.size() - 1;
        while (separator >= 0 && !IsSeparator(title[separator]))
            --separator;
        if (separator < 0 || !IsMarketplaceSuffix(QStringView(title).sliced(separator + 1)))
            break;
        title = QStringView(title).first(separator).trimmed().toString();
    }
    return title;
}
