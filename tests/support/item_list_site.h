#pragma once

// The item list fixture (tests/fixtures/item_lists/shop_list.html) served through the marketplace
// proxy at its shop's address, with the item links that it shows once its script has built it.

#include "marketplace_proxy.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#ifndef DUDEDA_ITEM_LISTS
#error "DUDEDA_ITEM_LISTS names the folder of the item list fixtures"
#endif

// The shop's list page as the marketplace serves it; the proxy answers it over http.
inline QString ShopListAddress()
{
    return QStringLiteral("http://shop123.taobao.com/search.htm");
}

// Serves the shop's list page on the proxy.
inline void ServeShopList(MarketplaceProxy& proxy)
{
    QFile page(QStringLiteral(DUDEDA_ITEM_LISTS "/shop_list.html"));
    if (!page.open(QIODevice::ReadOnly))
        qFatal("no item list fixture");
    proxy.page("shop123.taobao.com", "/search.htm", page.readAll().toStdString());
}

// The page's item links once its script has built the list (its README says why each is there).
inline QStringList ShopListLinks()
{
    return {QStringLiteral("https://item.taobao.com/item.htm?id=610000000001"),
            QStringLiteral("https://item.taobao.com/item.htm?id=610000000002"),
            QStringLiteral("https://detail.tmall.com/item.htm?id=620000000001"),
            QStringLiteral("https://detail.tmall.com/item.htm?id=620000000002"),
            QStringLiteral("https://detail.tmall.com/item.htm?id=620000000003"),
            QStringLiteral("https://detail.1688.com/offer/630000000001.html"),
            QStringLiteral("https://item.taobao.com/item.htm?id=610000000004"),
            QStringLiteral("https://detail.1688.com/offer/630000000002.html"),
            QStringLiteral("https://item.taobao.com/item.htm?id=610000000006"),
            QStringLiteral("https://detail.1688.com/offer/630000000003.html")};
}

#ifdef DUDEDA_TEST_SUPPORT_DIR
// Makes the test authority and the marketplaces' certificate in the folder; false without openssl.
inline bool MakeMarketplaceKeys(const QString& folder)
{
    for (const char* script : {"/make_test_ca.sh", "/make_marketplace_cert.sh"}) {
        QProcess make;
        make.start(QStringLiteral("sh"), {QStringLiteral(DUDEDA_TEST_SUPPORT_DIR) + QLatin1String(script), folder});
        if (!make.waitForFinished(120000) || make.exitCode() != 0)
            return false;
    }
    return true;
}
#endif
