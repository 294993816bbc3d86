#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

// The transfers of a batch that wait for room at their host, so that none waits inside curl
// while its stall clock runs. A host takes six at once while its protocol is unknown or HTTP/1.1,
// as many as it gets connections; once one of its answers came over HTTP/2, a hundred, as streams
// of one connection.
class HostQueue final {
public:
    static constexpr int kHttp1Transfers = 6;
    static constexpr int kHttp2Transfers = 100;

    // The host an address's transfer counts against: scheme, name and port.
    static QString KeyOf(const QUrl& url)
    {
        return url.scheme().toLower() + u'/' + url.host() + u':' + QString::number(url.port(-1));
    }

    void append(const QString& host, qsizetype index) { hosts_[host].waiting.append(index); }

    // The next transfer of the host that may start now, counted as running; -1 when none may.
    qsizetype take(const QString& host)
    {
        Host& h = hosts_[host];
        if (h.waiting.isEmpty() || h.running >= (h.http2 ? kHttp2Transfers : kHttp1Transfers))
            return -1;
        ++h.running;
        return h.waiting.takeFirst();
    }

    void ended(const QString& host) { --hosts_[host].running; }
    void sawHttp2(const QString& host) { hosts_[host].http2 = true; }

private:
    struct Host {
        int running = 0;
        bool http2 = false;
        QList<qsizetype> waiting;
    };
    QHash<QString, Host> hosts_;
};
