#include "web_page.h"

#include "ansi_codepage.h"
#include "transfer.h"

QString GetWebPage(Network& network, const QString& address)
{
    const FetchOptions options{QString::fromUtf16(kPageUserAgent), /*errorStatusFails=*/false};
    const QList<FetchResult> results = FetchAll(network, {address}, options);
    return DecodeAnsi(results.front().body);
}
