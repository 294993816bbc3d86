/*
 * Hands addresses to QDesktopServices::openUrl and drops the success flag it returns.
 */
#include "shell.h"

#include <QDesktopServices>

void DesktopShell::open(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}
