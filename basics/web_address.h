#pragma once

#include <QString>
#include <QUrl>

// Whether the address is one of the web: valid, http or https (QUrl keeps schemes in lower case),
// with a host.
bool IsWebUrl(const QUrl& url);

// The same for an address as written (by the user, on a command line, in a list): it must be a
// valid address as it stands, without QUrl's corrections of stray blanks or percent signs.
bool IsWebAddress(const QString& address);
