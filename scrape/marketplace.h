#pragma once

#include <QString>

// A marketplace's item page: the name its titles carry and the markers around the item's
// thumbnail strip and colour-option block, as fixed texts and as the tokens that the tolerant
// reader looks for.
struct Marketplace {
    QString nameInTitle;
    QString stripStart;
    QString stripEnd;
    QString colourStart;
    QString colourEnd;

    QString host;               // the registered domain of its pages: "taobao.com", "tmall.com"
    QString colourClass;        // the class name of the colour block's <dl>
    bool stripEndsAtScript;     // the strip also ends at the first <script> after its start tag
    QString mainPicturesKey;    // the script array of the main pictures; empty: propertyPics' "default"
};

const Marketplace& Taobao();
const Marketplace& Tmall();
// 1688's offer pages (detail.1688.com/offer/<id>.html, titles ending " - 阿里巴巴"): the item is in
// their script data, so they have no markers; only the reading of a page's real structure knows them.
const Marketplace& Alibaba1688();

// The marketplace a page title names, of those whose fixed markers the item command reads: Taobao
// first, so a title naming both is Taobao's; nothing for a title of neither.
const Marketplace* MarketplaceOfTitle(const QString& title);
