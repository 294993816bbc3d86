#pragma once

#include <QString>

// Whether the browsing pane, showing the address shown, holds the item page of the address the
// user typed: the same host (letter case aside) and path, and the same item number (the query's
// "id"), for http and https alike. Item pages of a marketplace share one path and differ by that
// number alone, so the path would tell two items apart no better than the host.
bool ShowsSameItemPage(const QString& shown, const QString& typed);
