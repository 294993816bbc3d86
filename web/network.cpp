#include "network.h"

#include "cache_writer.h"
#include "cookie_jar.h"

#ifdef DUDEDA_HAVE_CURL
#include "curl_transfers.h"
#endif

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkProxyFactory>

Network::Network(const QString& cacheFolder, QObject* parent)
    : QObject(parent), manager_(new QNetworkAccessManager(this))
{
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    manager_->setCookieJar(new CookieJar(manager_));
    if (!cacheFolder.isEmpty()) {
        auto* cache = new QNetworkDiskCache(manager_);
        cache->setCacheDirectory(cacheFolder);
        cache->setMaximumCacheSize(kCacheBytes);
        manager_->setCache(cache);
    }
#ifdef DUDEDA_HAVE_CURL
    // DUDEDA_NO_CURL=1 sends every transfer through Qt Network, as a build without libcurl does.
    curlUsed_ = qEnvironmentVariableIntValue("DUDEDA_NO_CURL") == 0;
    curl_ = new CurlTransfers(this);
    if (!curl_->isValid()) {
        delete curl_;
        curl_ = nullptr;
    } else if (!cacheFolder.isEmpty()) {
        cacheWriter_ = std::make_unique<CacheWriter>(cacheFolder, kCacheBytes);
    }
#endif
}

Network::~Network()
{
    // Transfers still running end before the writer their answers go to.
    delete curl_;
}

void Network::cancelTransfers()
{
    cancelled_ = true;
    emit transfersCancelled();
}

void Network::setCaFileForTesting(const QString& pemPath)
{
    caFile_ = pemPath;
#ifdef DUDEDA_HAVE_CURL
    if (curl_)
        curl_->setCaFile(QFile::encodeName(pemPath));
#endif
}
