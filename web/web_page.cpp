#include "web_page.h"

#include "page_text.h"
#include "transfer.h"

QString GetWebPage(Network& network, const QString& address)
{
    const FetchOptions options{QString::fromUtf16(kPageUserAgent), /*errorStatusFails=*/false, {}};
    const QList<FetchResult> results = FetchAll(network, {address}, options);
    return DecodePageText(results.front().body, results.front().contentType);
}
