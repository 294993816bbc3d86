#include "transfer.h"

#include "data_url.h"
#include "network.h"
#include "wait.h"

#include <QEventLoop>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

namespace {

constexpr int kMaxRedirects = 20;

bool IsWebUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

} // namespace

QList<FetchResult> FetchAll(Network& network, const QStringList& addresses, const FetchOptions& options,
                            const FetchProgress& progress)
{
    const int total = int(addresses.size());
    QList<FetchResult> results(total);
    QHash<QString, QList<int>> waiting;  // address -> positions that take its result
    int done = 0;
    int pending = 0;
    QEventLoop loop;

    const auto finish = [&](const QList<int>& positions, const FetchResult& result) {
        for (int position : positions)
            results[position] = result;
        done += int(positions.size());
        if (progress)
            progress(done, total);
    };

    // One request for the address, or for the place that a redirect sent it to. Redirects are
    // followed here, each with a request of its own: Qt 6.4's own following can lose the body of
    // a page reached through two redirects, and crash on it when it comes compressed.
    std::function<void(const QString&, const QUrl&, int)> get;
    get = [&](const QString& address, const QUrl& url, int redirects) {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::UserAgentHeader, options.userAgent);
        if (const QUrl referer(options.referer, QUrl::StrictMode);
            IsWebUrl(referer) && referer.userInfo().isEmpty())
            request.setRawHeader("Referer", referer.adjusted(QUrl::RemoveFragment).toEncoded());
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(network.transferTimeoutMs());

        QNetworkReply* reply = network.manager()->get(request);
        // Taken as it arrives: a transfer given up (stalled) drops whatever it still holds.
        auto body = std::make_shared<QByteArray>();
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body] { *body += reply->readAll(); });
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply, address, url, redirects, body] {
            reply->deleteLater();
            if (reply->isOpen())
                *body += reply->readAll();
            const QNetworkReply::NetworkError error = reply->error();
            const QVariant target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
            if (error == QNetworkReply::NoError && target.isValid()) {
                const QUrl next = url.resolved(target.toUrl());
                // A page must not steer a download to a local file or another scheme.
                if (IsWebUrl(next) && redirects < kMaxRedirects) {
                    get(address, next, redirects + 1);
                    return;
                }
                finish(waiting.take(address), FetchResult{});
            } else {
                const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
                const bool ok = error == QNetworkReply::NoError
                    || (!options.errorStatusFails && answered && error >= QNetworkReply::ContentAccessDenied
                        && error <= QNetworkReply::UnknownServerError);
                finish(waiting.take(address),
                       FetchResult{ok, *body, reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()});
            }
            if (--pending == 0)
                loop.quit();
        });
    };

    for (int i = 0; i < total; ++i) {
        const QString& address = addresses[i];
        if (auto it = waiting.find(address); it != waiting.end()) {
            it->append(i);
            continue;
        }
        if (address.startsWith(QStringLiteral("data:"), Qt::CaseInsensitive)) {
            const auto bytes = DecodeDataUrl(address);
            finish({i}, FetchResult{bytes.has_value(), bytes.value_or(QByteArray()), {}});
            continue;
        }
        const QUrl url(address, QUrl::TolerantMode);
        if (!IsWebUrl(url)) {
            finish({i}, FetchResult{});
            continue;
        }

        waiting.insert(address, {i});
        ++pending;
        get(address, url, 0);
    }

    if (pending > 0)
        loop.exec(WaitFlags());
    return results;
}
