#pragma once

#include <QString>

// An item address as users paste it: copied from the address bar without its scheme
// ("item.taobao.com/item.htm?id=…", "detail.tmall.com/item.htm?id=…",
// "detail.1688.com/offer/….html") or from markup without it ("//item.taobao.com/…"). The address
// with "https://" (or "https:") put before it when it is one of a marketplace's item hosts, with a
// path or a query; every other text as it is, blanks around it trimmed.
QString CompletedItemAddress(const QString& text);

// What the batch dialog's address list starts with: what the user typed there before it was closed
// in this run (draft), and the address box's item address (CanonicalItemAddress) on a line of its
// own when the draft does not hold it already. Empty when there is neither.
QString BatchStartText(const QString& draft, const QString& addressBox);
