#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QNetworkCacheMetaData>
#include <QPair>
#include <QUrl>

class CacheWriter;

using RawHeaders = QList<QPair<QByteArray, QByteArray>>;

// What Qt Network keeps in its cache of an answer to a GET of url: the answer's headers but the
// hop-by-hop ones, Set-Cookie and informational warnings (headers of one name joined as Qt joins
// them), the expiry from Cache-Control's max-age or else Expires, the last modification, the
// status and reason, the redirect's target, and whether it may be kept on disk at all (not with
// Cache-Control: no-store). An answer that came another way and is
// stored with this reads back through Qt Network as if Qt Network had fetched it.
QNetworkCacheMetaData CacheMetaDataFor(const QUrl& url, int status, const QByteArray& reason, const RawHeaders& headers);

// The statuses for which Qt Network names a redirect's target, and the target it reads from the
// (last) Location header, relative or not.
bool IsRedirectStatus(int status);
QUrl RedirectTarget(const QByteArray& location);

// Qt's reading of an HTTP date (RFC 1123, RFC 850 or asctime), in UTC; invalid when it is none.
QDateTime HttpDate(const QByteArray& value);

// Writes one answer into the cache as it arrives, as Qt Network does with its own answers: kept
// when it ends whole, with a body and without an error status, dropped otherwise. A partial answer (206) and
// a body whose encoding was undone on the way (Qt keeps such bodies as sent) are not kept.
class CacheEntryWriter final {
public:
    CacheEntryWriter() = default;
    ~CacheEntryWriter() { end(false); }
    CacheEntryWriter(const CacheEntryWriter&) = delete;
    CacheEntryWriter& operator=(const CacheEntryWriter&) = delete;

    // Starts the entry of the answer; writer may be null (no cache).
    void begin(CacheWriter* writer, const QUrl& url, int status, const QByteArray& reason, const RawHeaders& headers);
    void write(QByteArrayView bytes);
    // Keeps the entry, or drops it and whatever the cache held for the address.
    void end(bool keep);

private:
    CacheWriter* writer_ = nullptr;  // while an entry is open
    quint64 entry_ = 0;
    bool written_ = false;  // a byte of the body
};
