/*
 * Builds a network whose cookie jar and curl driver are its child objects, deleted with it, and
 * cancels transfers through a flag and a signal.
 */
#include "network.h"

#include "cookie_jar.h"
#include "curl_multi.h"

#include <QNetworkProxyFactory>

Network::Network(const QString& pictureFolder, QObject* parent)
    : QObject(parent), cookieJar_(new CookieJar(this)), curl_(new CurlMulti(this))
{
    if (!pictureFolder.isEmpty())
        pictureStore_.setFolder(pictureFolder);
    // Once, so that a factory that a test sets later stays.
    static const bool systemProxies = [] {
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        return true;
    }();
    Q_UNUSED(systemProxies);
}

Network::~Network() = default;

void Network::cancelTransfers()
{
    // Set before the signal, so that directly connected slots already see cancelled() as true.
    cancelled_ = true;
    emit transfersCancelled();
}
