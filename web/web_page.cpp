#include "web_page.h"

#include "page_text.h"
#include "transfer.h"

WebPage FetchWebPage(Network& network, const QString& address)
{
    FetchOptions options{QString::fromUtf16(kPageUserAgent), /*errorStatusFails=*/false, {}};
    options.body = BodyKind::Page;
    const FetchResult result = FetchAll(network, {address}, options).front();
    if (result.tooLarge)
        return {{}, {}, result.status, result.error, /*tooLarge=*/true};
    return {DecodePageText(result.body, result.contentType), result.referrerPolicy, result.status, result.error};
}

QString GetWebPage(Network& network, const QString& address)
{
    return FetchWebPage(network, address).text;
}
