#pragma once

#include <QString>

// A marketplace's item page: the name its titles carry and the markers around the item's
// thumbnail strip and colour-option block.
struct Marketplace {
    QString nameInTitle;
    QString stripStart;
    QString stripEnd;
    QString colourStart;
    QString colourEnd;
};

const Marketplace& Taobao();
const Marketplace& Tmall();

// The marketplace a page title names: Taobao first, so a title naming both is Taobao's;
// nothing for a title of neither.
const Marketplace* MarketplaceOfTitle(const QString& title);
