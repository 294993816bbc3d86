#include "transfer.h"

#include "data_url.h"
#include "network.h"

#include <QEventLoop>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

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

    for (int i = 0; i < total; ++i) {
        const QString& address = addresses[i];
        if (auto it = waiting.find(address); it != waiting.end()) {
            it->append(i);
            continue;
        }
        if (address.startsWith(QStringLiteral("data:"), Qt::CaseInsensitive)) {
            const auto bytes = DecodeDataUrl(address);
            finish({i}, FetchResult{bytes.has_value(), bytes.value_or(QByteArray())});
            continue;
        }
        const QUrl url(address, QUrl::TolerantMode);
        if (!IsWebUrl(url)) {
            finish({i}, FetchResult{});
            continue;
        }

        waiting.insert(address, {i});
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::UserAgentHeader, options.userAgent);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::UserVerifiedRedirectPolicy);
        request.setMaximumRedirectsAllowed(kMaxRedirects);
        request.setTransferTimeout(network.transferTimeoutMs());

        QNetworkReply* reply = network.manager()->get(request);
        ++pending;
        // A page must not steer a download to a local file or another scheme.
        QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
            if (IsWebUrl(target))
                emit reply->redirectAllowed();
            else
                reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply, address] {
            FetchResult result;
            if (reply->isOpen())
                result.body = reply->readAll();
            const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
            const QNetworkReply::NetworkError error = reply->error();
            result.ok = error == QNetworkReply::NoError
                || (!options.errorStatusFails && answered && error >= QNetworkReply::ContentAccessDenied
                    && error <= QNetworkReply::UnknownServerError);
            reply->deleteLater();
            finish(waiting.take(address), result);
            if (--pending == 0)
                loop.quit();
        });
    }

    if (pending > 0)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return results;
}
