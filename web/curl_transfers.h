#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

// HTTP GET transfers made with libcurl's multi interface on the thread's own event loop: the
// sockets are watched with QSocketNotifier and the bytes go to the handlers as curl reads them,
// with no other thread and no queue in between. Redirects are not followed, no proxy is used, no
// cookie is kept and nothing is cached: the caller does all of that. Only http and https are
// spoken. Connections are reused while transfers follow one another, and closed once none runs.
class CurlTransfers final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CurlTransfers)

public:
    using Id = quint64;

    struct Request {
        QUrl url;
        QByteArray userAgent;
        QByteArray referer;   // sent as Referer when not empty
        QByteArray cookies;   // sent as Cookie when not empty
        QByteArray acceptEncoding = "gzip, deflate";  // offered, and the answer decoded
        int stallMs = 0;      // a transfer that moves no byte for this long ends; 0: never
        qint64 limitMs = -1;  // a transfer still running after this long ends; negative: never
    };

    // The status line and headers of an answer.
    struct Answer {
        int status = 0;
        QByteArray reason;
        QList<QPair<QByteArray, QByteArray>> headers;  // in the order received, values trimmed
        // The values of the headers of that name (any case) joined by separator, or an empty value.
        QByteArray header(QByteArrayView name, QByteArrayView separator = ", ") const;
        // The value of the last header of that name, or an empty value.
        QByteArray last(QByteArrayView name) const;
    };

    struct Handlers {
        // The headers of the final answer (never those of an informational 1xx one). Returning
        // false ends the transfer.
        std::function<bool(const Answer&)> answer;
        // The body's bytes as they arrive, decoded. Returning false ends the transfer.
        std::function<bool(QByteArrayView)> data;
        // Once, when the transfer is over; complete when the whole answer arrived and no handler
        // ended it, else error holds curl's words for why (empty when a handler or abort() ended
        // it). Never called from inside start().
        std::function<void(bool complete, const QString& error)> end;
    };

    explicit CurlTransfers(QObject* parent = nullptr);
    ~CurlTransfers() override;

    // Whether libcurl could be set up; start() must not be called otherwise.
    bool isValid() const { return multi_ != nullptr; }

    // Starts a GET of an http or https address.
    Id start(const Request& request, Handlers handlers);
    // Ends the transfer now, calling its end(false), unless it has ended already. From inside a
    // handler it ends as soon as curl returns.
    void abort(Id id);
    // How many transfers run now.
    int running() const { return int(transfers_.size()); }

    // Later transfers verify servers against the authorities of that PEM file instead of the
    // system's (tests only; see Network::setCaFileForTesting).
    void setCaFile(const QByteArray& pemPath) { caFile_ = pemPath; }

private:
    struct Transfer;
    struct Watch;

    friend struct CurlCallbacks;  // libcurl's callbacks, in the source file

    void drive(qintptr socket, int events);
    void takeFinished();
    void finish(Transfer* transfer, bool complete, const QString& error = {});
    void checkStalls();
    void scheduleStallCheck();
    void* openMulti();
    void closeConnections();

    void* multi_ = nullptr;
    QHash<Id, Transfer*> transfers_;
    QHash<qintptr, Watch*> watches_;  // by socket
    Id nextId_ = 1;
    int depth_ = 0;         // inside curl: no handle may be removed now
    QList<Id> toAbort_;     // aborted from inside curl
    QTimer curlTimer_;      // the time-out curl asks for
    QTimer stallTimer_;     // the next stall check
    QTimer idleTimer_;      // no transfer runs: close the connections
    QElapsedTimer clock_;   // milliseconds since construction, for stall checks
    qint64 now_ = 0;        // clock_ at the last drive
    QByteArray caFile_;     // empty: the system's authorities
};
