#pragma once

// A small HTTP server on 127.0.0.1 for tests: it serves on a thread of its own from the moment
// it is made until it is destroyed, so the test's own thread can wait in Qt's event loop.

#include <httplib.h>

#include <QString>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Serves a server made by the caller (plain or TLS) on 127.0.0.1, on a thread of its own, from
// the moment this is made until it is destroyed or stopped.
class ServerThread {
public:
    explicit ServerThread(httplib::Server& server) : server_(server)
    {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Bounded: the server is listening within moments of its thread starting.
        for (int i = 0; i < 5000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ServerThread() { stop(); }
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    int port() const { return port_; }
    void stop()
    {
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }

private:
    httplib::Server& server_;
    int port_ = 0;
    std::thread thread_;
};

class TestServer {
public:
    // threads: how many connections it serves at once (cpp-httplib's default, 8 here, when 0); a
    // connection kept alive holds one of them.
    explicit TestServer(int threads = 0)
    {
        if (threads > 0)
            server_.new_task_queue = [threads] { return new httplib::ThreadPool(std::size_t(threads)); };
        // Counted as the request arrives, before any answer leaves: once a client holds its
        // answer, the count already includes the request.
        server_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
            std::lock_guard lock(mutex_);
            ++hits_[request.path];
            return httplib::Server::HandlerResponse::Unhandled;
        });
        running_ = std::make_unique<ServerThread>(server_);
    }
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    httplib::Server& http() { return server_; }
    int port() const { return running_->port(); }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
    }
    // How many requests reached the path so far.
    int hits(const std::string& path)
    {
        std::lock_guard lock(mutex_);
        return hits_[path];
    }

    // Serves fixed bytes at the path with the content type, and an optional Cache-Control.
    void serveBytes(const std::string& path, std::string bytes, const std::string& type = "image/jpeg",
                    const std::string& cacheControl = {})
    {
        server_.Get(path, [bytes = std::move(bytes), type, cacheControl](const httplib::Request&, httplib::Response& response) {
            if (!cacheControl.empty())
                response.set_header("Cache-Control", cacheControl);
            response.set_content(bytes, type);
        });
    }

private:
    httplib::Server server_;
    std::mutex mutex_;
    std::map<std::string, int> hits_;
    std::unique_ptr<ServerThread> running_;  // stops first, before the server and its counts go
};

// A port on 127.0.0.1 where nothing listens.
inline int RefusingPort()
{
    // A server closes its socket only when it stops listening, not when it is destroyed: a socket
    // that was merely bound would go on accepting connections that nobody answers.
    httplib::Server probe;
    return ServerThread(probe).port();
}
