/*
 * Callers' steps go through one queue to a single thread, which alone touches the disk cache and
 * carries them out in the order posted. mutex_ guards the queue, its byte count and the flags, and
 * is released while a step does its file work. drained_ serves two kinds of waiter: post(), held
 * back by the byte limit, and flush(), which needs the queue empty and the thread at rest.
 */
#include "cache_writer.h"

#include <QIODevice>
#include <QNetworkDiskCache>

#include <unordered_map>

namespace {

// Handed over and not yet written: beyond this, write() waits for the thread.
constexpr qint64 kMaxQueuedBytes = 16 * 1024 * 1024;

} // namespace

// thread_ is declared last in the class, so the queue, mutex and flags exist before run() starts
// using them.
CacheWriter::CacheWriter(const QString& folder, qint64 maximumBytes)
    : thread_([this, folder, maximumBytes] { run(folder, maximumBytes); })
{
}

CacheWriter::~CacheWriter()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, or the thread could test its condition, miss the wake and sleep on
        // while join() waits.
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

CacheWriter::Entry CacheWriter::begin(const QNetworkCacheMetaData& metaData)
{
    Entry entry = 0;
    {
        std::lock_guard lock(mutex_);
        entry = nextEntry_++;
    }
    post(Step{Step::Kind::Begin, entry, metaData, {}, false});
    return entry;
}

void CacheWriter::write(Entry entry, QByteArrayView bytes)
{
    if (!bytes.isEmpty())
        post(Step{Step::Kind::Write, entry, {}, bytes.toByteArray(), false});
}

void CacheWriter::end(Entry entry, bool keep)
{
    post(Step{Step::Kind::End, entry, {}, {}, keep});
}

void CacheWriter::flush()
{
    std::unique_lock lock(mutex_);
    // An empty queue is not enough: the last step leaves it before its work is done, and busy_
    // covers that gap.
    drained_.wait(lock, [this] { return steps_.empty() && !busy_; });
}

void CacheWriter::post(Step step)
{
    {
        std::unique_lock lock(mutex_);
        // The limit is tested before the step's size is added, so a piece of any size gets
        // through: with one byte less than 16 MiB queued, a 1 MiB piece still goes in.
        drained_.wait(lock, [this] { return queuedBytes_ < kMaxQueuedBytes; });
        queuedBytes_ += step.bytes.size();
        steps_.push_back(std::move(step));
    }
    wake_.notify_one();
}

void CacheWriter::run(QString folder, qint64 maximumBytes)
{
    QNetworkDiskCache cache;
    cache.setCacheDirectory(folder);
    cache.setMaximumCacheSize(maximumBytes);
    struct Open {
        QIODevice* device = nullptr;  // the cache's, until insert or remove
        QUrl url;
    };
    std::unordered_map<Entry, Open> open;

    for (;;) {
        Step step;
        {
            std::unique_lock lock(mutex_);
            busy_ = false;
            drained_.notify_all();
            wake_.wait(lock, [this] { return stopping_ || !steps_.empty(); });
            if (steps_.empty())
                break;  // stopping, and all is done
            step = std::move(steps_.front());
            steps_.pop_front();
            queuedBytes_ -= step.bytes.size();
            busy_ = true;
        }
        switch (step.kind) {
        case Step::Kind::Begin: {
            QIODevice* device = cache.prepare(step.metaData);
            // An entry without a usable device is still recorded, so that its writes are skipped
            // and its end removes the address.
            if (device && !device->isOpen())
                device = nullptr;
            open[step.entry] = Open{device, step.metaData.url()};
            break;
        }
        case Step::Kind::Write: {
            auto it = open.find(step.entry);
            if (it != open.end() && it->second.device
                && it->second.device->write(step.bytes.constData(), step.bytes.size()) != step.bytes.size()) {
                // Removing also discards the unfinished device, so the pointer is cleared; a later
                // end() with keep set then removes instead of inserting.
                cache.remove(it->second.url);
                it->second.device = nullptr;
            }
            break;
        }
        case Step::Kind::End: {
            auto it = open.find(step.entry);
            if (it == open.end())
                break;
            if (step.keep && it->second.device)
                cache.insert(it->second.device);
            else
                cache.remove(it->second.url);
            open.erase(it);
            break;
        }
        }
    }
    // Entries never ended are dropped with the cache.
}
