/*
 * Turns an answer's status and raw headers into the metadata Qt Network would store for it, and
 * passes the body on to a CacheWriter under that metadata. CacheMetaDataFor joins repeated headers
 * first, then filters them, and derives expiry, storage permission and redirect target from what
 * is left. CacheEntryWriter builds on it: begin opens an entry, write adds bytes to it, and end
 * closes it as kept or dropped. Its state lasts from begin to end; outside that span write and end
 * do nothing.
 */
#include "cache_entry.h"

#include "cache_writer.h"

#include <QDateTime>
#include <QHash>
#include <QNetworkRequest>

#include <algorithm>

namespace {

// Compares exactly, so the caller must pass the name already lower-cased.
bool IsHopByHop(const QByteArray& lowerName)
{
    static const QByteArrayView names[] = {"connection", "keep-alive", "proxy-authenticate", "proxy-authorization",
                                           "te", "trailers", "transfer-encoding", "upgrade"};
    for (QByteArrayView name : names) {
        if (lowerName == name)
            return true;
    }
    return false;
}

bool IsInformationalWarning(const QByteArray& value)
{
    return value.size() == 3 && value[0] == '1' && value[1] >= '0' && value[1] <= '9' && value[2] >= '0'
        && value[2] <= '9';
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// These characters end an unquoted directive value: max-age=60, public gives 60.
bool IsSeparator(char c)
{
    return IsSpace(c) || QByteArrayView("()<>@,;:\\\"/[]?={}").contains(c);
}

qsizetype SkipSpaces(const QByteArray& text, qsizetype pos)
{
    while (pos < text.size() && IsSpace(text[pos]))
        ++pos;
    return pos;
}

// Cache-Control's directives, lower-cased, with their values: as Qt Network reads them, stopping
// at a broken directive.
QHash<QByteArray, QByteArray> CacheDirectives(const QByteArray& header)
{
    QHash<QByteArray, QByteArray> result;
    qsizetype pos = 0;
    for (;;) {
        pos = SkipSpaces(header, pos);
        if (pos >= header.size())
            return result;
        // The name ends at the nearer of comma and equals sign. In "no-store, max-age=60" the
        // comma at 8 comes before the equals sign at 17, so no-store is stored without a value;
        // the next round starts behind the comma and ends the name max-age at 17.
        qsizetype comma = header.indexOf(',', pos);
        const qsizetype equal = header.indexOf('=', pos);
        // An empty name counts as broken: reading stops, and the directives found so far are
        // returned.
        if (comma == pos || equal == pos)
            return result;
        qsizetype end = comma == -1 ? header.size() : comma;
        if (equal != -1 && end > equal)
            end = equal;
        const QByteArray key = header.mid(pos, end - pos).trimmed().toLower();
        pos = end + 1;
        if (equal != -1 && (comma == -1 || equal < comma)) {
            pos = SkipSpaces(header, pos);
            if (pos >= header.size())
                return result;
            QByteArray value;
            // Inside quotes a comma belongs to the value, and a backslash takes the next character
            // literally. A backslash as the last byte ends the reading without storing this
            // directive.
            if (header[pos] == '"') {
                for (++pos; pos < header.size() && header[pos] != '"'; ++pos) {
                    if (header[pos] == '\\' && ++pos >= header.size())
                        return result;
                    value += header[pos];
                }
            } else {
                for (; pos < header.size() && !IsSeparator(header[pos]); ++pos)
                    value += header[pos];
            }
            // A directive given twice keeps its last value. Whatever stands between the value and
            // the next comma is skipped.
            result.insert(key, value);
            comma = header.indexOf(',', pos);
            if (comma == -1)
                return result;
            pos = comma + 1;
        } else {
            result.insert(key, QByteArray());
        }
    }
}

} // namespace

bool IsRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QUrl RedirectTarget(const QByteArray& location)
{
    // UTF-8 is tried first, and Latin-1 only if that gives no valid URL. An empty location stays
    // invalid both ways.
    QUrl target(QString::fromUtf8(location));
    if (!target.isValid())
        target = QUrl(QString::fromLatin1(location));
    return target;
}

QDateTime HttpDate(const QByteArray& value)
{
    // Qt reads its known date headers with its own HTTP date parser; Last-Modified is one of them.
    QNetworkRequest carrier;
    carrier.setRawHeader("Last-Modified", value);
    return carrier.header(QNetworkRequest::LastModifiedHeader).toDateTime();
}

QNetworkCacheMetaData CacheMetaDataFor(const QUrl& url, int status, const QByteArray& reason, const RawHeaders& headers)
{
    // The headers as Qt's reply holds them: one entry a name, in the order first seen, the values
    // of repeated ones joined; of Location only the last counts.
    RawHeaders joined;
    for (const auto& header : headers) {
        const QByteArray& name = header.first;
        const QByteArray& value = header.second;
        // Names match in any case, and the first spelling stays. "Cache-Control: no-cache"
        // followed by "cache-control: max-age=5" becomes one Cache-Control entry, "no-cache,
        // max-age=5", so directives from both lines are read below.
        auto it = std::find_if(joined.begin(), joined.end(),
                               [&](const auto& entry) { return entry.first.compare(name, Qt::CaseInsensitive) == 0; });
        if (it == joined.end()) {
            joined.append({name, value});
        } else if (name.compare("location", Qt::CaseInsensitive) == 0) {
            it->second = value;
        } else {
            it->second += name.compare("set-cookie", Qt::CaseInsensitive) == 0 ? "\n" : ", ";
            it->second += value;
        }
    }

    QNetworkCacheMetaData metaData;
    metaData.setUrl(url);
    QNetworkCacheMetaData::RawHeaderList kept;
    QHash<QByteArray, QByteArray> byName;  // lower-cased name → value
    for (const auto& [name, value] : joined) {
        const QByteArray lower = name.toLower();
        // What is skipped here is missing from byName too, so the values derived below rest on
        // kept headers only.
        if (IsHopByHop(lower) || lower == "set-cookie" || (lower == "warning" && IsInformationalWarning(value)))
            continue;
        kept.append({name, value});
        byName.insert(lower, value);
    }
    metaData.setRawHeaders(kept);

    const QHash<QByteArray, QByteArray> directives = CacheDirectives(byName.value("cache-control"));
    const QByteArray maxAge = directives.value("max-age");
    // max-age wins over Expires and counts from now: 60 expires a minute after this call. A value
    // that is no number becomes 0, which expires at once.
    if (!maxAge.isEmpty())
        metaData.setExpirationDate(QDateTime::currentDateTimeUtc().addSecs(maxAge.toInt()));
    else if (byName.contains("expires"))
        metaData.setExpirationDate(HttpDate(byName.value("expires")));
    if (byName.contains("last-modified"))
        metaData.setLastModified(HttpDate(byName.value("last-modified")));

    metaData.setSaveToDisk(!directives.contains("no-store"));

    QNetworkCacheMetaData::AttributesMap attributes;
    attributes.insert(QNetworkRequest::HttpStatusCodeAttribute, status);
    attributes.insert(QNetworkRequest::HttpReasonPhraseAttribute, QString::fromLatin1(reason));
    // Inserted even when Location is missing; the target is then an invalid URL.
    if (IsRedirectStatus(status))
        attributes.insert(QNetworkRequest::RedirectionTargetAttribute, RedirectTarget(byName.value("location")));
    metaData.setAttributes(attributes);
    return metaData;
}

void CacheEntryWriter::begin(CacheWriter* writer, const QUrl& url, int status, const QByteArray& reason,
                             const RawHeaders& headers)
{
    // An entry still open from an earlier answer is dropped first. With a null writer nothing is
    // opened, and later calls of write and end have no effect.
    end(false);
    if (!writer)
        return;
    QNetworkCacheMetaData metaData = CacheMetaDataFor(url, status, reason, headers);
    // Any encoding but identity, such as gzip, rules out the disk. The entry is begun all the
    // same; only its metadata carries the refusal.
    for (const auto& [name, value] : headers) {
        if (name.compare("content-encoding", Qt::CaseInsensitive) == 0
            && value.compare("identity", Qt::CaseInsensitive) != 0)
            metaData.setSaveToDisk(false);
    }
    if (status == 206)
        metaData.setSaveToDisk(false);
    // A set writer_ means that an entry is open, and entry_ counts only then. The writer must
    // outlive the open entry, because the destructor still calls it.
    writer_ = writer;
    written_ = false;
    entry_ = writer->begin(metaData);
}

void CacheEntryWriter::write(QByteArrayView bytes)
{
    // Empty chunks are not passed on and do not count as a body, so an answer made of nothing else
    // is dropped at the end.
    if (writer_ && !bytes.isEmpty()) {
        writer_->write(entry_, bytes);
        written_ = true;
    }
}

void CacheEntryWriter::end(bool keep)
{
    if (!writer_)
        return;
    // Qt Network starts an entry with the first byte of the body: an empty answer is not kept.
    writer_->end(entry_, keep && written_);
    // Makes a second end harmless: the destructor or the next begin calls end(false), which must
    // not drop an entry already kept.
    writer_ = nullptr;
}
