#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QUrl>

#include <deque>
#include <functional>

// Every transfer of a network waits here for room at its host, whichever command or batch asked
// for it, so that none waits inside curl while its stall clock runs. A host takes six at once
// while its protocol is unknown or HTTP/1.1, as many as curl gives it connections; once one of its
// answers came over HTTP/2, a hundred, as streams of one connection.
class HostQueue final {
public:
    static constexpr int kHttp1Transfers = 6;
    static constexpr int kHttp2Transfers = 100;

    using Ticket = quint64;
    using Start = std::function<void()>;

    // The host an address's transfer counts against: scheme, name and port.
    static QString KeyOf(const QUrl& url);

    // Adds a transfer that waits for room at the host. Its start is called, and the transfer then
    // counts as running until ended(host), as soon as the host has room: before this returns when
    // it has room now. Transfers of a host start in the order they were added, except that a page's
    // (urgent: a small answer that the next pictures of a command wait for) goes before every
    // picture that waits.
    Ticket enqueue(const QString& host, Start start, bool urgent = false);

    // Takes a waiting transfer out of the queue; false when it has started already (or is unknown).
    bool withdraw(Ticket ticket);

    // A transfer of the host that had started is over: the next waiting one may start.
    void ended(const QString& host);

    // The host speaks HTTP/2 (its TLS handshake or an answer told): it takes many streams at once
    // from now on.
    void sawHttp2(const QString& host);

    // Whether the host is known to speak HTTP/2.
    bool http2(const QString& host) const { return hosts_.value(host).http2; }
    int running(const QString& host) const { return hosts_.value(host).running; }
    qsizetype waiting(const QString& host) const { return qsizetype(hosts_.value(host).waiting.size()); }

private:
    struct Waiting {
        Ticket ticket;
        Start start;
        bool urgent = false;
    };
    struct Host {
        int running = 0;
        bool http2 = false;
        std::deque<Waiting> waiting;
    };

    // Starts the waiting transfers of the host while it has room. A start may end its transfer at
    // once (ended() from within): the host is then looked at again by the outer call.
    void pump(const QString& host);

    QHash<QString, Host> hosts_;
    QHash<Ticket, QString> hostOfTicket_;  // the waiting transfers
    Ticket next_ = 1;
    bool pumping_ = false;
    QSet<QString> again_;  // hosts to look at again once the start that runs now returns
};
