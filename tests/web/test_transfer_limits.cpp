// The body limits: no answer, compressed or streamed without end, makes a transfer keep more than
// its limit. Past it the transfer fails as too large and leaves no file, part files included.
// Against a local HTTP server only.

#include "download.h"
#include "network.h"
#include "transfer.h"
#include "transfer_limits.h"
#include "web_page.h"

#include "test_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace {

constexpr qint64 kMiB = 1024 * 1024;
// The lowered limit of the rows that need not move 64 MB to show a limit at work.
constexpr qint64 kLowLimit = 1 * kMiB;
// The streamed answer: far past every limit here, finite so that nothing waits on it forever.
constexpr qint64 kStreamBytes = 128 * kMiB;
// What a stream may have sent once its transfer ended at kLowLimit: the limit, Qt's read-ahead
// and what the sockets' buffers on both ends hold.
constexpr qint64 kStreamSlack = 32 * kMiB;

// Text types as a server may spell them. The test server compresses text of the types it spells in
// lower case itself (with brotli at its slowest, when the client takes it); in capitals the bytes
// go out as they are, and no compression, the server's or a check of its ratio, plays a part.
const char* const kPlainText = "Text/Plain";
const char* const kHtml = "Text/HTML; charset=utf-8";

const QByteArray kJpegHead("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10);

quint32 Crc32(const QByteArray& bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> entries{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[i] = c;
        }
        return entries;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void AppendLittleEndian(QByteArray& bytes, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes += char((value >> (8 * i)) & 0xFF);
}

// The bytes as a gzip member (RFC 1952), as Content-Encoding: gzip names it.
QByteArray Gzip(const QByteArray& raw)
{
    // qCompress gives the length, then a zlib stream: a 2-byte header, the deflate data, Adler-32.
    const QByteArray zlib = qCompress(raw, 9);
    QByteArray gzip("\x1F\x8B\x08\x00\x00\x00\x00\x00\x02\xFF", 10);
    gzip += zlib.mid(6, zlib.size() - 10);
    AppendLittleEndian(gzip, Crc32(raw));
    AppendLittleEndian(gzip, quint32(raw.size() & 0xFFFFFFFF));
    return gzip;
}

// Bytes that deflate cannot shrink much: letters from a small generator.
QByteArray Letters(qint64 size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = seed * 2654435761u + 1;
    for (qint64 i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = char('a' + (state >> 24) % 26);
    }
    return bytes;
}

// A JPEG's first bytes, then filler, size bytes in all.
QByteArray Picture(qint64 size, bool zeros)
{
    return kJpegHead + (zeros ? QByteArray(size - kJpegHead.size(), '\0') : Letters(size - kJpegHead.size(), 7));
}

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestTransferLimits final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void limitsByKind();

    void compressedPastLimit_data();
    void compressedPastLimit();

    void streamPastLimit_data();
    void streamPastLimit();

    void pageLimit_data();
    void pageLimit();

    void dataAddressLimit_data();
    void dataAddressLimit();

private:
    // A picture for the kind of transfer: whether it arrived, whether it failed as too large.
    struct Outcome {
        bool ok = false;
        bool tooLarge = false;
    };
    Outcome transfer(Network& network, const QString& kind, const QString& address, const QString& folder);

    std::unique_ptr<TestServer> server_;
    QByteArray bomb_;       // decodes past the picture limit
    QByteArray pastLow_;    // decodes past kLowLimit
    QByteArray atLow_;      // decodes to exactly kLowLimit
    QByteArray page_;       // exactly the page limit
    std::atomic<qint64> streamed_{0};  // the bytes the stream route handed to the server so far
};

void TestTransferLimits::initTestCase()
{
    server_ = std::make_unique<TestServer>();
    httplib::Server& http = server_->http();

    bomb_ = Picture(kPictureBodyLimit + 16 * kMiB, /*zeros=*/true);
    pastLow_ = Picture(3 * kLowLimit, false);
    atLow_ = Picture(kLowLimit, false);
    page_ = "<html><body>" + Letters(kPageBodyLimit - 12, 3);
    QCOMPARE(page_.size(), kPageBodyLimit);

    const auto serveGzip = [&http](const std::string& path, const QByteArray& raw) {
        http.Get(path, [gzip = Gzip(raw).toStdString()](const httplib::Request&, httplib::Response& response) {
            response.set_header("Content-Encoding", "gzip");
            response.set_content(gzip, "image/jpeg");
        });
    };
    serveGzip("/gzip/bomb.jpg", bomb_);
    serveGzip("/gzip/past.jpg", pastLow_);
    serveGzip("/gzip/at.jpg", atLow_);
    // The check must not wait for the end of the body: a chunked answer says no length.
    http.Get("/gzip/chunked.jpg", [gzip = Gzip(pastLow_).toStdString()](const httplib::Request&,
                                                                        httplib::Response& response) {
        response.set_header("Content-Encoding", "gzip");
        response.set_chunked_content_provider("image/jpeg", [gzip](size_t offset, httplib::DataSink& sink) {
            if (offset >= gzip.size()) {
                sink.done();
                return true;
            }
            return sink.write(gzip.data() + offset, std::min<size_t>(4096, gzip.size() - offset));
        });
    });

    // A "picture" of plain text in chunks, far larger than any limit.
    http.Get("/stream/plain.jpg", [this](const httplib::Request&, httplib::Response& response) {
        const auto block = std::make_shared<std::string>(Letters(256 * 1024, 5).toStdString());
        response.set_chunked_content_provider(kPlainText, [this, block](size_t offset, httplib::DataSink& sink) {
            if (qint64(offset) >= kStreamBytes) {
                sink.done();
                return true;
            }
            streamed_ += qint64(block->size());
            return sink.write(block->data(), block->size());
        });
    });

    http.Get("/page/at", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(page_.toStdString(), kHtml);
    });
    http.Get("/page/past", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content((page_ + 'x').toStdString(), kHtml);
    });
}

TestTransferLimits::Outcome TestTransferLimits::transfer(Network& network, const QString& kind,
                                                         const QString& address, const QString& folder)
{
    if (kind == u"probe") {
        const PictureProbe probe =
            ProbePictures(network, {address}, {folder + QStringLiteral("/probe.jpg"), {}}).front();
        return {probe.size >= 0, probe.result.kind == TransferResult::Kind::TooLarge};
    }
    if (kind == u"save") {
        const SavedPicture saved = SavePictures(network, {{address, folder + QStringLiteral("/1")}}, {}).front();
        return {saved.status == SaveStatus::Saved, saved.result.kind == TransferResult::Kind::TooLarge};
    }
    if (kind == u"fetch") {
        FetchOptions options;
        options.userAgent = QStringLiteral("Vantiro-Test-Agent/2.0");
        const FetchResult result = FetchAll(network, {address}, options).front();
        return {result.ok, result.tooLarge && result.body.isEmpty()};
    }
    return {DownloadFile(network, address, folder + QStringLiteral("/a.jpg")), false};
}

void TestTransferLimits::limitsByKind()
{
    Network network(QString{});
    QCOMPARE(network.bodyLimit(BodyKind::Picture), 64 * kMiB);
    QCOMPARE(network.bodyLimit(BodyKind::Page), 16 * kMiB);
    QCOMPARE(network.bodyLimit(BodyKind::Video), 1024 * kMiB);
    network.setBodyLimit(BodyKind::Page, 5);
    QCOMPARE(network.bodyLimit(BodyKind::Page), 5);
    QCOMPARE(network.bodyLimit(BodyKind::Picture), 64 * kMiB);
    QCOMPARE(network.bodyLimit(BodyKind::Video), 1024 * kMiB);
}

void TestTransferLimits::compressedPastLimit_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("limit");  // the picture limit; 0: the default
    QTest::addColumn<bool>("ok");

    for (const char* kind : {"probe", "save", "file", "fetch"}) {
        QTest::addRow("%s: a gzip answer that decodes past the default limit fails", kind)
            << kind << "/gzip/bomb.jpg" << qint64(0) << false;
        QTest::addRow("%s: a gzip answer that decodes past a lowered limit fails", kind)
            << kind << "/gzip/past.jpg" << kLowLimit << false;
        QTest::addRow("%s: the same in chunks, with no length told, fails", kind)
            << kind << "/gzip/chunked.jpg" << kLowLimit << false;
        QTest::addRow("%s: a gzip answer that decodes to the limit exactly arrives", kind)
            << kind << "/gzip/at.jpg" << kLowLimit << true;
    }
}

void TestTransferLimits::compressedPastLimit()
{
    QFETCH(QString, kind);
    QFETCH(QString, path);
    QFETCH(qint64, limit);
    QFETCH(bool, ok);

    QTemporaryDir cache;
    QTemporaryDir dir;
    QVERIFY(cache.isValid() && dir.isValid());
    Network network(cache.path());
    if (limit > 0)
        network.setBodyLimit(BodyKind::Picture, limit);

    const Outcome outcome = transfer(network, kind, server_->url(path), dir.path());
    QCOMPARE(outcome.ok, ok);
    if (!ok) {
        if (kind != u"file")
            QVERIFY(outcome.tooLarge);
        // Neither the target nor a part file stays.
        QCOMPARE(FilesIn(dir.path()), QStringList());
        return;
    }
    QVERIFY(!outcome.tooLarge);
    if (kind == u"probe")
        QCOMPARE(ReadAll(dir.filePath(QStringLiteral("probe.jpg"))), atLow_);
    else if (kind == u"save")
        QCOMPARE(ReadAll(dir.filePath(QStringLiteral("1.jpg"))), atLow_);
    else if (kind == u"file")
        QCOMPARE(ReadAll(dir.filePath(QStringLiteral("a.jpg"))), atLow_);
}

void TestTransferLimits::streamPastLimit_data()
{
    QTest::addColumn<QString>("kind");

    for (const char* kind : {"probe", "save", "file", "fetch", "page"})
        QTest::addRow("%s", kind) << kind;
}

// A chunked text/plain answer far past the limit: the transfer ends once the limit is passed,
// long before the server is done, and keeps nothing.
void TestTransferLimits::streamPastLimit()
{
    QFETCH(QString, kind);

    QTemporaryDir cache;
    QTemporaryDir dir;
    QVERIFY(cache.isValid() && dir.isValid());
    Network network(cache.path());
    network.setBodyLimit(BodyKind::Picture, kLowLimit);
    network.setBodyLimit(BodyKind::Page, kLowLimit);
    const QString address = server_->url(QStringLiteral("/stream/plain.jpg"));

    streamed_ = 0;
    if (kind == u"page") {
        QCOMPARE(GetWebPage(network, address), QString());
    } else {
        const Outcome outcome = transfer(network, kind, address, dir.path());
        QVERIFY(!outcome.ok);
        if (kind != u"file")
            QVERIFY(outcome.tooLarge);
    }
    QCOMPARE(FilesIn(dir.path()), QStringList());
    QVERIFY2(streamed_ < kLowLimit + kStreamSlack, QByteArray::number(streamed_.load()).constData());
}

void TestTransferLimits::pageLimit_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("whole");

    QTest::newRow("a page of 16 MB exactly comes whole") << "/page/at" << true;
    QTest::newRow("a page one byte past 16 MB fails") << "/page/past" << false;
}

void TestTransferLimits::pageLimit()
{
    QFETCH(QString, path);
    QFETCH(bool, whole);

    Network network(QString{});
    const QString page = GetWebPage(network, server_->url(path));
    if (whole)
        QCOMPARE(page, QString::fromLatin1(page_));
    else
        QCOMPARE(page, QString());
}

void TestTransferLimits::dataAddressLimit_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("ok");

    QTest::newRow("a data address of the limit exactly is saved") << "data:image/jpeg," + QString(16, u'j') << true;
    QTest::newRow("a data address past the limit fails as too large") << "data:image/jpeg," + QString(17, u'j')
                                                                      << false;
}

// A data address carries its bytes itself; they are held to the same limit.
void TestTransferLimits::dataAddressLimit()
{
    QFETCH(QString, address);
    QFETCH(bool, ok);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Network network(QString{});
    network.setBodyLimit(BodyKind::Picture, 16);
    const QList<DownloadJob> jobs{{address, dir.filePath(QStringLiteral("a.jpg"))}};
    QCOMPARE(DownloadFiles(network, jobs), QList<bool>{ok});
    const Outcome outcome = transfer(network, QStringLiteral("probe"), address, dir.path());
    QCOMPARE(outcome.ok, ok);
    QCOMPARE(outcome.tooLarge, !ok);
}

QTEST_GUILESS_MAIN(TestTransferLimits)

#include "test_transfer_limits.moc"
