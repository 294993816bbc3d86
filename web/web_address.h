#pragma once

#include <QUrl>

// Whether the address is one of the web: valid, http or https (QUrl keeps schemes in lower case),
// with a host.
bool IsWebUrl(const QUrl& url);
