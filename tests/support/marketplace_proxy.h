#pragma once

// A proxy on 127.0.0.1 that stands for the marketplaces in tests: requests for their host names
// (item.taobao.com, shop123.taobao.com, detail.tmall.com, detail.1688.com, img.alicdn.com, ...)
// are answered by pages that the test registers, from servers on 127.0.0.1, and nothing goes
// beyond this machine. It takes plain proxy requests (absolute-form "GET http://host/path") and,
// when made with the test authority's folder, "CONNECT host:443": TLS is then ended with a
// certificate for the marketplaces' names signed by the test authority (make_marketplace_cert.sh),
// which a client trusts through its ca.pem. A host that is no marketplace's is refused (403).
//
// Use it with QNetworkProxy::setApplicationProxy(proxy.proxy()) in the test's own process (the
// program's transfers and WebEngine both follow the application proxy), or http_proxy /
// https_proxy = proxy.address() for a program the test starts.

#include "test_server.h"

#include <QNetworkProxy>
#include <QString>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class MarketplaceProxy {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // keysFolder: make_test_ca.sh's folder, to which make_marketplace_cert.sh has added its
    // certificate; empty: only plain http is answered.
    explicit MarketplaceProxy(const QString& keysFolder = {})
    {
        const auto route = [this](const httplib::Request& request, httplib::Response& response) {
            answer(request, response);
        };
        plain_.Get(".*", route);
        plainRunning_ = std::make_unique<ServerThread>(plain_);
        if (!keysFolder.isEmpty()) {
            secure_ = std::make_unique<httplib::SSLServer>((keysFolder + QStringLiteral("/marketplace.pem")).toLocal8Bit().constData(),
                                                           (keysFolder + QStringLiteral("/marketplace.key")).toLocal8Bit().constData());
            secure_->Get(".*", route);
            secureRunning_ = std::make_unique<ServerThread>(*secure_);
        }
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at);
        ::listen(listener_, 64);
        socklen_t size = sizeof at;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size);
        port_ = ntohs(at.sin_port);
        if (::pipe2(wake_.data(), O_CLOEXEC) != 0)
            wake_ = {-1, -1};
        acceptor_ = std::thread([this] { acceptConnections(); });
    }
    ~MarketplaceProxy()
    {
        stopping_ = true;
        if (wake_[1] >= 0)
            (void)!::write(wake_[1], "x", 1);
        acceptor_.join();
        for (std::thread& connection : connections_)
            connection.join();
        ::close(listener_);
        for (int end : wake_)
            if (end >= 0)
                ::close(end);
        if (secureRunning_)
            secureRunning_->stop();
        plainRunning_->stop();
    }
    MarketplaceProxy(const MarketplaceProxy&) = delete;
    MarketplaceProxy& operator=(const MarketplaceProxy&) = delete;

    int port() const { return port_; }
    QNetworkProxy proxy() const { return {QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), quint16(port_)}; }
    // For http_proxy and https_proxy.
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

    // Serves the body at the path (query left out) of the host, over http and https alike.
    void page(const std::string& host, const std::string& path, std::string body,
              const std::string& type = "text/html; charset=utf-8")
    {
        handle(host, path, [body = std::move(body), type](const httplib::Request&, httplib::Response& response) {
            response.set_content(body, type);
        });
    }
    void handle(const std::string& host, const std::string& path, Handler handler)
    {
        std::lock_guard lock(mutex_);
        handlers_[host + path] = std::move(handler);
    }
    // How many requests reached the host's path so far.
    int hits(const std::string& host, const std::string& path)
    {
        std::lock_guard lock(mutex_);
        return hits_[host + path];
    }
    // The hosts that were asked for and refused, as no marketplace's.
    std::vector<std::string> refused()
    {
        std::lock_guard lock(mutex_);
        return refused_;
    }

    // Whether the proxy answers for the host: a marketplace's name.
    static bool IsMarketplaceHost(const std::string& host)
    {
        static const std::array<std::string, 5> domains{"taobao.com", "tmall.com", "tmall.hk", "1688.com", "alicdn.com"};
        for (const std::string& domain : domains) {
            if (host == domain || (host.size() > domain.size() && host.ends_with("." + domain)))
                return true;
        }
        return false;
    }

private:
    static std::string HostWithoutPort(const std::string& host)
    {
        return host.substr(0, host.find(':'));
    }

    void answer(const httplib::Request& request, httplib::Response& response)
    {
        const std::string host = HostWithoutPort(request.get_header_value("Host"));
        Handler handler;
        {
            std::lock_guard lock(mutex_);
            ++hits_[host + request.path];
            if (const auto found = handlers_.find(host + request.path); found != handlers_.end())
                handler = found->second;
        }
        if (handler)
            handler(request, response);
        else
            response.status = 404;
    }

    void acceptConnections()
    {
        for (;;) {
            std::array<pollfd, 2> watched{pollfd{listener_, POLLIN, 0}, pollfd{wake_[0], POLLIN, 0}};
            if (::poll(watched.data(), watched.size(), -1) < 0 || stopping_ || (watched[1].revents & POLLIN))
                return;
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            connections_.emplace_back([this, client] { serve(client); });
        }
    }

    static int ConnectToLocal(int port)
    {
        const int to = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        at.sin_port = htons(quint16(port));
        if (::connect(to, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
            ::close(to);
            return -1;
        }
        return to;
    }

    static bool SendAll(int to, const char* bytes, size_t size)
    {
        while (size > 0) {
            const ssize_t sent = ::send(to, bytes, size, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            bytes += sent;
            size -= size_t(sent);
        }
        return true;
    }

    // Moves bytes both ways until either side closes or the proxy stops.
    void pipe(int a, int b)
    {
        std::array<char, 16384> buffer{};
        for (;;) {
            std::array<pollfd, 3> watched{pollfd{a, POLLIN, 0}, pollfd{b, POLLIN, 0}, pollfd{wake_[0], POLLIN, 0}};
            if (::poll(watched.data(), watched.size(), 200) < 0 || stopping_)
                return;
            for (int side = 0; side < 2; ++side) {
                if (!(watched[size_t(side)].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const int from = side == 0 ? a : b;
                const ssize_t got = ::recv(from, buffer.data(), buffer.size(), 0);
                if (got <= 0 || !SendAll(side == 0 ? b : a, buffer.data(), size_t(got)))
                    return;
            }
        }
    }

    void refuse(int client, const std::string& host)
    {
        {
            std::lock_guard lock(mutex_);
            refused_.push_back(host);
        }
        const std::string no = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        SendAll(client, no.data(), no.size());
    }

    // One client connection: its first request's head says where it goes.
    void serve(int client)
    {
        std::string head;
        std::array<char, 4096> buffer{};
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            std::array<pollfd, 2> watched{pollfd{client, POLLIN, 0}, pollfd{wake_[0], POLLIN, 0}};
            if (::poll(watched.data(), watched.size(), 5000) <= 0 || stopping_ || !(watched[0].revents & (POLLIN | POLLHUP)))
                break;
            const ssize_t got = ::recv(client, buffer.data(), buffer.size(), 0);
            if (got <= 0)
                break;
            head.append(buffer.data(), size_t(got));
        }
        const size_t headEnd = head.find("\r\n\r\n");
        const size_t lineEnd = head.find("\r\n");
        if (headEnd == std::string::npos) {
            ::close(client);
            return;
        }
        const std::string line = head.substr(0, lineEnd);
        const size_t space = line.find(' ');
        const size_t secondSpace = line.find(' ', space + 1);
        const std::string method = line.substr(0, space);
        const std::string target = line.substr(space + 1, secondSpace - space - 1);
        if (method == "CONNECT") {
            const std::string host = target.substr(0, target.rfind(':'));
            if (!IsMarketplaceHost(host) || !secure_) {
                refuse(client, host);
            } else if (const int server = ConnectToLocal(secureRunning_->port()); server >= 0) {
                const std::string yes = "HTTP/1.1 200 Connection established\r\n\r\n";
                if (SendAll(client, yes.data(), yes.size())) {
                    const std::string early = head.substr(headEnd + 4);  // the client's hello, when it did not wait
                    if (SendAll(server, early.data(), early.size()))
                        pipe(client, server);
                }
                ::close(server);
            }
            ::close(client);
            return;
        }
        // "GET http://host[:port]/path HTTP/1.1": the origin server gets "GET /path HTTP/1.1" and
        // the connection closes after its answer, so that every request's head passes here.
        const std::string scheme = "http://";
        const size_t pathAt = target.find('/', scheme.size());
        const std::string authority = target.substr(scheme.size(), pathAt - scheme.size());
        const std::string host = HostWithoutPort(authority);
        if (target.rfind(scheme, 0) != 0 || !IsMarketplaceHost(host)) {
            refuse(client, host);
            ::close(client);
            return;
        }
        std::string request = method + ' ' + (pathAt == std::string::npos ? "/" : target.substr(pathAt))
            + line.substr(secondSpace) + "\r\nConnection: close";
        // The other header lines, without those about the connection.
        size_t at = lineEnd + 2;
        while (at < headEnd) {
            const size_t end = head.find("\r\n", at);
            const std::string header = head.substr(at, end - at);
            std::string name = header.substr(0, header.find(':'));
            for (char& c : name)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            if (name != "connection" && name != "proxy-connection" && name != "keep-alive")
                request += "\r\n" + header;
            at = end + 2;
        }
        request += "\r\n\r\n" + head.substr(headEnd + 4);
        if (const int server = ConnectToLocal(plainRunning_->port()); server >= 0) {
            if (SendAll(server, request.data(), request.size()))
                pipe(client, server);
            ::close(server);
        }
        ::close(client);
    }

    httplib::Server plain_;
    std::unique_ptr<httplib::SSLServer> secure_;
    std::unique_ptr<ServerThread> plainRunning_;
    std::unique_ptr<ServerThread> secureRunning_;
    std::mutex mutex_;
    std::map<std::string, Handler> handlers_;
    std::map<std::string, int> hits_;
    std::vector<std::string> refused_;
    int listener_ = -1;
    int port_ = 0;
    std::array<int, 2> wake_{-1, -1};
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::vector<std::thread> connections_;  // touched by the acceptor's thread only, joined after it
};
