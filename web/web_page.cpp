#include "web_page.h"

#include "page_text.h"
#include "transfer.h"

WebPage FetchWebPage(Network& network, const QString& address)
{
    FetchOptions options{QString::fromUtf16(kPageUserAgent), /*errorStatusFails=*/false, {}};
    // The page as the server gives it now, to the cookies the network holds now: a copy kept
    // from before a login must not stand in for it.
    options.cache = CacheUse::Network;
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
