/*
 * Keeps a running count and a waiting line for each host key, and calls start callbacks while the
 * count is below the host's limit. Adding a transfer, ending one and learning of HTTP/2 all lead
 * to pump, the one place that starts anything. Each start needs one later ended() with the same
 * key, or its slot stays taken.
 */
#include "host_queue.h"

#include <algorithm>

QString HostQueue::KeyOf(const QUrl& url)
{
    // Without a port in the address the key ends in -1, as in "https/a:-1".
    return url.scheme().toLower() + u'/' + url.host() + u':' + QString::number(url.port(-1));
}

HostQueue::Ticket HostQueue::enqueue(const QString& host, Start start, bool urgent)
{
    const Ticket ticket = next_++;
    auto& waiting = hosts_[host].waiting;
    // After the urgent ones that wait already, before every other.
    const auto at = urgent ? std::find_if(waiting.begin(), waiting.end(), [](const Waiting& w) { return !w.urgent; })
                           : waiting.end();
    waiting.insert(at, {ticket, std::move(start), urgent});
    hostOfTicket_.insert(ticket, host);
    pump(host);
    return ticket;
}

bool HostQueue::withdraw(Ticket ticket)
{
    const auto found = hostOfTicket_.constFind(ticket);
    if (found == hostOfTicket_.cend())
        return false;
    auto& waiting = hosts_[*found].waiting;
    // The search finds its entry: pump drops a ticket from the line and from hostOfTicket_
    // together, before its start runs.
    waiting.erase(std::find_if(waiting.begin(), waiting.end(), [ticket](const Waiting& w) { return w.ticket == ticket; }));
    hostOfTicket_.erase(found);
    return true;
}

void HostQueue::ended(const QString& host)
{
    Host& h = hosts_[host];
    h.running = std::max(0, h.running - 1);
    pump(host);
}

void HostQueue::sawHttp2(const QString& host)
{
    Host& h = hosts_[host];
    if (h.http2)
        return;
    h.http2 = true;
    pump(host);
}

void HostQueue::pump(const QString& host)
{
    if (pumping_) {
        again_.insert(host);
        return;
    }
    pumping_ = true;
    again_.insert(host);
    while (!again_.isEmpty()) {
        const QString next = *again_.cbegin();
        again_.erase(again_.cbegin());
        for (;;) {
            Host& h = hosts_[next];
            if (h.waiting.empty() || h.running >= (h.http2 ? kHttp2Transfers : kHttp1Transfers))
                break;
            Waiting w = std::move(h.waiting.front());
            h.waiting.pop_front();
            hostOfTicket_.remove(w.ticket);
            // Counted before the start: an ended() from inside it then takes 1 back to 0, where a
            // later count would stay at 1.
            ++h.running;
            w.start();  // may add, withdraw or end transfers: h is looked up again
        }
    }
    pumping_ = false;
}
