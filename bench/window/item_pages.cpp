#include "item_pages.h"

namespace {

QString Picture(const QString& prefix, int item, int index)
{
    return QStringLiteral("%1pic/shop/%2.jpg").arg(prefix).arg(item * kItemPictures + index);
}

} // namespace

QString ItemId(int item)
{
    return QString::number(600000000000LL + item);
}

QString ItemPageHtml(const QString& prefix, int item)
{
    static const char* const kColours[] = {"黑色", "白色", "杏色", "军绿色", "雾霾蓝", "酒红色/加绒"};
    QString page = QStringLiteral(
                       "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>基准宝贝 %1 秋冬新款加绒卫衣-淘宝网</title>\n"
                       "<script>\nvar g_config = {\n    itemId: '%2',\n"
                       "    descUrl: location.protocol==='http:' ? '%3desc/%1.js' : '%3desc/%1.js'\n};\n</script>\n"
                       "</head><body>\n<div class=\"tb-gallery\"><ul id=\"J_UlThumb\" class=\"tb-thumb tb-clearfix\">\n")
                       .arg(item).arg(ItemId(item), prefix);
    for (int i = 0; i < kItemMainPictures; ++i) {
        const QString picture = Picture(prefix, item, i);
        page += QStringLiteral("<li data-index=\"%1\"><div class=\"tb-pic tb-s50\"><a href=\"#\"><img data-src=\"%2_50x50.jpg\" "
                               "src=\"%2_50x50.jpg_.webp\"></a></div></li>\n")
                    .arg(i).arg(picture);
    }
    page += QStringLiteral("</ul></div>\n<div id=\"J_isku\"><dl class=\"J_Prop tb-prop tb-clear J_Prop_Color\">"
                           "<dt class=\"tb-property-type\">颜色分类</dt>\n<dd><ul data-property=\"颜色分类\" class=\"J_TSaleProp tb-img\">\n");
    for (int i = 0; i < kItemColourPictures; ++i) {
        const QString name = QString::fromUtf8(kColours[i % std::size(kColours)]);
        page += QStringLiteral("<li data-value=\"1627207:%1\" title=\"%2\"><a href=\"javascript:;\" "
                               "style=\"background:url(%3_30x30.jpg) center no-repeat;\"><span>%2</span></a></li>\n")
                    .arg(28300 + i).arg(name, Picture(prefix, item, kItemMainPictures + i));
    }
    page += QStringLiteral("</ul></dd></dl></div>\n<div id=\"J_DivItemDesc\" class=\"content\">描述加载中</div>\n</body></html>\n");
    return page;
}

QString ItemDescriptionScript(const QString& prefix, int item)
{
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
