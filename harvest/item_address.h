#pragma once

#include <QString>

// An item address as users paste it: copied from the address bar without its scheme
// ("item.taobao.com/item.htm?id=…", "detail.tmall.com/item.htm?id=…",
// "detail.1688.com/offer/….html") or from markup without it ("//item.taobao.com/…"). The address
// with "https://" (or "https:") put before it when it is one of a marketplace's item hosts, with a
// path or a query; every other text as it is, blanks around it trimmed.
QString CompletedItemAddress(const QString& text);
