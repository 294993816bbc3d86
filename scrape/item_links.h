#pragma once

#include <QString>
#include <QStringList>

// The canonical address of the item that a link names: https://item.taobao.com/item.htm?id=<n>,
// https://detail.tmall.com/item.htm?id=<n> (also for detail.tmall.hk and chaoshi.detail.tmall.com)
// or https://detail.1688.com/offer/<n>.html. Tracking parameters (spm, scm, skuId, ali_trackid…) and
// fragments go; a link without a scheme takes https. Empty when the link names no item: a shop, a
// category, a search, an item page without an item number, another host.
QString CanonicalItemAddress(const QString& link);

// Every item that the page's markup links to, each once, in the order of its first mention, in
// canonical form: links of <a> elements, data-href and data-url attributes and script data alike,
// also where script escapes their slashes (\/, \u002F), markup escapes their ampersands (&amp;) or
// another address carries them percent-encoded.
QStringList ItemLinksOfPage(const QString& markup);
