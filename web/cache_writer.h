#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QNetworkCacheMetaData>
#include <QString>
#include <QUrl>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Writes answers into the program's disk cache on a thread of its own, so that the thread that
// receives them spends no time on the cache's files. It keeps its own QNetworkDiskCache on the
// same folder: Qt Network's cache reads each entry from its files, so an entry written here reads
// back there once it is in place. flush() waits until everything handed over is in place.
class CacheWriter final {
public:
    using Entry = quint64;

    CacheWriter(const QString& folder, qint64 maximumBytes);
    ~CacheWriter();  // puts in place what was handed over, then stops
    CacheWriter(const CacheWriter&) = delete;
    CacheWriter& operator=(const CacheWriter&) = delete;

    // Starts an entry. A metaData the cache will not keep on disk drops the entry, and what the
    // cache held for its address.
    Entry begin(const QNetworkCacheMetaData& metaData);
    // The next bytes of the entry. Waits while much is handed over and not yet written.
    void write(Entry entry, QByteArrayView bytes);
    // Puts the entry in place, or drops it and whatever the cache held for its address.
    void end(Entry entry, bool keep);
    // Waits until every entry ended so far is in place or dropped.
    void flush();

private:
    struct Step {
        enum class Kind { Begin, Write, End } kind;
        Entry entry = 0;
        QNetworkCacheMetaData metaData;  // Begin
        QByteArray bytes;                // Write
        bool keep = false;               // End
    };

    void post(Step step);
    void run(QString folder, qint64 maximumBytes);

    std::mutex mutex_;
    std::condition_variable wake_;     // a step was posted, or stop
    std::condition_variable drained_;  // a step was done
    std::deque<Step> steps_;
    qint64 queuedBytes_ = 0;
    bool busy_ = false;  // the thread works on a step taken off the queue
    bool stopping_ = false;
    Entry nextEntry_ = 1;
    std::thread thread_;
};
