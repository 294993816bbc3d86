#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

class QSocketNotifier;

// libcurl's multi interface driven by this thread's event loop: sockets watched by
// QSocketNotifier, curl's time-outs by a QTimer. It runs easy handles that the caller set up and
// owns, and says when each is over. Connections are closed as soon as none runs, so that none
// keeps a place at a server that another client (the browsing pane, another network) needs.
class CurlMulti final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CurlMulti)

public:
    // A CURLcode: how the easy handle's request ended.
    using Done = std::function<void(int code)>;

    explicit CurlMulti(QObject* parent = nullptr);
    ~CurlMulti() override;

    // Runs the handle; done follows once, from the event loop, never inside this call.
    void add(void* easy, Done done);
    // Ends the handle's request now, or as soon as curl returns when called from a callback of
    // curl's; its done is then called with the code. Nothing happens for a handle not running.
    void stop(void* easy, int code);
    // Sends the requests added while the ends of others are told, now, rather than once every end
    // has been told: what the ends' handlers do with their answers keeps no request back.
    void sendAdded();

private:
    friend struct CurlMultiCallbacks;

    void open();
    void drive(qintptr socket, int events);
    void afterCurl();
    void end(void* easy, int code);
    void closeWhenIdle();

    void* multi_ = nullptr;  // a CURLM
    QHash<void*, Done> running_;
    QHash<qintptr, QList<QSocketNotifier*>> watches_;  // read, write: by socket
    QList<std::pair<void*, Done>> toAdd_;  // added from inside curl
    QList<std::pair<void*, int>> toStop_;  // stopped from inside curl
    int depth_ = 0;  // inside curl: nothing may be added or removed now
    bool ending_ = false;  // telling the ends of requests: what they add is started before curl waits again
    bool added_ = false;   // a request was added while ending_
    QTimer timer_;   // the time-out curl asks for
    QTimer idle_;    // nothing runs: close the connections
};
