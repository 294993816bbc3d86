/*
 * Builds made-up shop pages for two kinds of site as text: an item page with its description
 * script, and an offer page with its own. Everything follows from the address prefix and the item
 * number, so the same input gives the same page. The pictures of an item share one row of indexes,
 * main pictures first, then colours, then the description, and the page and script builders have
 * to use the same offsets to stay in step.
 */
#include "item_pages.h"

#include <QStringEncoder>
#include <QStringList>

namespace {

// The last name holds a slash on purpose of the data's variety: in the offer page JsonString turns
// it into \/, while the item page carries it plain.
const char* const kColourNames[] = {"黑色", "白色", "杏色", "军绿色", "雾霾蓝", "酒红色/加绒"};

// An offer's picture as its page or description names it: the original, or one of its reduced copies.
QString OfferPicture(const QString& prefix, int item, int index)
{
    // The prefix carries no scheme, so http: is put in front to make a full address.
    const QString original = QStringLiteral("http:") + prefix + ItemPicturePath(ItemPageKind::Offer1688, item, index);
    const QString stem = original.chopped(4);
    // Indexes 0 and 2 stay the original, 1 and 5 become .310x310.jpg, 3 becomes .220x220.jpg and 7
    // becomes .jpg_.webp; the pattern repeats every 8. The stem is the address without its four
    // characters .jpg, so ItemPicturePath has to keep that ending for offers.
    switch (index % 4) {
    case 1: return stem + QStringLiteral(".310x310.jpg");
    case 3: return stem + (index % 8 == 3 ? QStringLiteral(".220x220.jpg") : QStringLiteral(".jpg_.webp"));
    default: return original;
    }
}

// A JSON string of the text, slashes escaped as 1688 writes them.
QString JsonString(QString text)
{
    // Backslashes go first; done later, they would double the ones added for quotes and slashes.
    // Control characters are not escaped, so the text must not hold line breaks.
    text.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")).replace(u'/', QStringLiteral("\\/"));
    return u'"' + text + u'"';
}

QString Picture(const QString& prefix, int item, int index)
{
    // Each item owns a block of kItemPictures numbers, so items do not share pictures as long as
    // the index stays below that.
    return QStringLiteral("%1pic/shop/%2.jpg").arg(prefix).arg(item * kItemPictures + index);
}

} // namespace

QString ItemId(int item)
{
    // The LL is needed because the base does not fit in 32 bits. Item 7 gets 600000000007.
    return QString::number(600000000000LL + item);
}

QString ItemPageHtml(const QString& prefix, int item)
{
    QString page = QStringLiteral(
                       "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>基准宝贝 %1 秋冬新款加绒卫衣-淘宝网</title>\n"
                       "<script>\nvar g_config = {\n    itemId: '%2',\n"
                       "    descUrl: location.protocol==='http:' ? '%3desc/%1.js' : '%3desc/%1.js'\n};\n</script>\n"
                       "</head><body>\n<div class=\"tb-gallery\"><ul id=\"J_UlThumb\" class=\"tb-thumb tb-clearfix\">\n")
                       .arg(item).arg(ItemId(item), prefix);
    for (int i = 0; i < kItemMainPictures; ++i) {
        const QString picture = Picture(prefix, item, i);
        // The size is added after the full name, as in 0.jpg_50x50.jpg, so the original address is
        // what remains once the suffix is cut off.
        page += QStringLiteral("<li data-index=\"%1\"><div class=\"tb-pic tb-s50\"><a href=\"#\"><img data-src=\"%2_50x50.jpg\" "
                               "src=\"%2_50x50.jpg_.webp\"></a></div></li>\n")
                    .arg(i).arg(picture);
    }
    page += QStringLiteral("</ul></div>\n<div id=\"J_isku\"><dl class=\"J_Prop tb-prop tb-clear J_Prop_Color\">"
                           "<dt class=\"tb-property-type\">颜色分类</dt>\n<dd><ul data-property=\"颜色分类\" class=\"J_TSaleProp tb-img\">\n");
    for (int i = 0; i < kItemColourPictures; ++i) {
        // The names start over when there are more colours than names: with six names, index 7 is
        // 白色 again.
        const QString name = QString::fromUtf8(kColourNames[i % std::size(kColourNames)]);
        // A colour's picture stands only in the style's background, not in an img, and its index
        // starts after the main pictures.
        page += QStringLiteral("<li data-value=\"1627207:%1\" title=\"%2\"><a href=\"javascript:;\" "
                               "style=\"background:url(%3_30x30.jpg) center no-repeat;\"><span>%2</span></a></li>\n")
                    .arg(28300 + i).arg(name, Picture(prefix, item, kItemMainPictures + i));
    }
    page += QStringLiteral("</ul></dd></dl></div>\n<div id=\"J_DivItemDesc\" class=\"content\">描述加载中</div>\n</body></html>\n");
    return page;
}

QString ItemDescriptionScript(const QString& prefix, int item)
{
    // The markup sits in a single-quoted script string, so the tags use double quotes and the
    // prefix must not hold a single quote.
    QString desc = QStringLiteral("var desc='<p>");
    for (int i = 0; i < kItemDescriptionPictures; ++i) {
        const QString picture = Picture(prefix, item, kItemMainPictures + kItemColourPictures + i);
        // Some as the description writes them at its width, the rest as they are.
        desc += i % 3 == 1 ? QStringLiteral("<img align=\"absmiddle\" src=\"%1_790x10000.jpg\">").arg(picture)
                           : QStringLiteral("<img align=\"absmiddle\" src=\"%1\">").arg(picture);
    }
    desc += QStringLiteral("</p>';");
    return desc;
}

QString ItemPagePath(ItemPageKind kind, int item)
{
    // Item 3 gives item/3.htm?id=600000000003 or offer/600000000003.html; the offer's path carries
    // the long number alone.
    return kind == ItemPageKind::Taobao ? QStringLiteral("item/%1.htm?id=%2").arg(item).arg(ItemId(item))
                                        : QStringLiteral("offer/%1.html").arg(ItemId(item));
}

QString ItemPicturePath(ItemPageKind kind, int item, int index)
{
    // The same numbering as in Picture, which writes the Taobao form of this path itself, so the
    // two have to change together.
    const int number = item * kItemPictures + index;
    return kind == ItemPageKind::Taobao ? QStringLiteral("pic/shop/%1.jpg").arg(number)
                                        : QStringLiteral("pic/offer/%1_!!2212345678-0-cib.jpg").arg(number);
}

QString OfferPageHtml(const QString& prefix, int item)
{
    QStringList images;
    for (int i = 0; i < kItemMainPictures; ++i)
        images.append(JsonString(OfferPicture(prefix, item, i)));
    QStringList values;
    for (int i = 0; i < kItemColourPictures; ++i) {
        const QString name = QString::fromUtf8(kColourNames[i % std::size(kColourNames)]);
        values.append(QStringLiteral("{\"name\":%1,\"imageUrl\":%2}")
                          .arg(JsonString(name), JsonString(OfferPicture(prefix, item, kItemMainPictures + i))));
    }
    const QString subject = QStringLiteral("基准货品 %1 304不锈钢电热水壶").arg(item);
    // The data is the second argument of a function that returns it, so window.context becomes
    // that object when the script runs. All five texts go in with one arg call, so a percent sign
    // in one of them is not taken for a marker.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1 - 阿里巴巴</title></head>\n"
                          "<body><div id=\"root\"></div>\n<script>window.contextPath = \"/offer\";</script>\n<script>\n"
                          "window.context = (function (b, a) { return a; })(window.contextPath, {\"result\":{\"success\":true,"
                          "\"data\":{\"gallery\":{\"fields\":{\"subject\":%2,\"offerImgList\":[%3]}},"
                          "\"skuModel\":{\"skuProps\":[{\"prop\":\"颜色\",\"value\":[%4]},"
                          "{\"prop\":\"尺码\",\"value\":[{\"name\":\"1.5L\"},{\"name\":\"1.7L\"}]}],"
                          "\"skuInfoMap\":{\"黑色&gt;1.5L\":{\"skuId\":1}}},"
                          "\"description\":{\"fields\":{\"detailUrl\":%5}}}}});\n</script>\n</body></html>\n")
        .arg(subject, JsonString(subject), images.join(u','), values.join(u','),
             JsonString(QStringLiteral("http:") + prefix + QStringLiteral("offerdesc/%1.js").arg(item)));
}

QByteArray OfferDetailsScript(const QString& prefix, int item)
{
    QString markup = QStringLiteral("<div><p>产品参数：容量1.7升</p><p>");
    for (int i = 0; i < kItemDescriptionPictures; ++i)
        markup += QStringLiteral("<img src=\"%1\" />").arg(OfferPicture(prefix, item, kItemMainPictures + kItemColourPictures + i));
    markup += QStringLiteral("</p></div>");
    const QString answer = QStringLiteral("var offer_details={\"content\":%1};").arg(JsonString(markup));
    QStringEncoder gbk("GB18030");
    // The answer is bytes because it is not UTF-8 when the GB18030 encoder is available; where it
    // is not, the same text goes out as UTF-8.
    return gbk.isValid() ? QByteArray(gbk.encode(answer)) : answer.toUtf8();
}
