#include "network.h"

#ifdef DUDEDA_HAVE_CURL
#include "curl_transfers.h"
#endif

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkProxyFactory>

Network::Network(const QString& cacheFolder, QObject* parent)
    : QObject(parent), manager_(new QNetworkAccessManager(this))
{
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    if (!cacheFolder.isEmpty()) {
        auto* cache = new QNetworkDiskCache(manager_);
        cache->setCacheDirectory(cacheFolder);
        cache->setMaximumCacheSize(kCacheBytes);
        manager_->setCache(cache);
    }
#ifdef DUDEDA_HAVE_CURL
    curl_ = new CurlTransfers(this);
    if (!curl_->isValid()) {
        delete curl_;
        curl_ = nullptr;
    }
#endif
}

void Network::cancelTransfers()
{
    cancelled_ = true;
    emit transfersCancelled();
}
