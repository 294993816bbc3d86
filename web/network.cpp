#include "network.h"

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
}

void Network::cancelTransfers()
{
    cancelled_ = true;
    emit transfersCancelled();
}
