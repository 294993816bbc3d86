// Tests of what a save leaves on disk: which bodies count as pictures, files of their own (never
// links into the run's picture store), and the store letting the pictures of ended work go.
// Against a local HTTP server only.

#include "download.h"
#include "network.h"
#include "picture_type.h"

#include "test_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <string>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Picture-like bytes after a type's first bytes: every byte value occurs.
QByteArray Body(int seed, int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((seed * 37 + i * 11 + i / 256) & 0xFF);
    return bytes;
}

QByteArray Bytes(const char* data, int size)
{
    return QByteArray(data, size);
}

const QByteArray kJpeg = Bytes("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) + Body(1, 4000);
const QByteArray kAvif = Bytes("\x00\x00\x00\x1C" "ftypavif\x00\x00\x00\x00" "avifmif1miaf", 28) + Body(2, 3000);
const QByteArray kAvifByCompatibleBrand = Bytes("\x00\x00\x00\x18" "ftypmif1\x00\x00\x00\x00" "mif1avif", 24) + Body(3, 900);
const QByteArray kHeic = Bytes("\x00\x00\x00\x18" "ftypheic\x00\x00\x00\x00" "mif1heic", 24) + Body(4, 3000);
const QByteArray kTiff = Bytes("II*\x00\x08\x00\x00\x00", 8) + Body(5, 2000);
const QByteArray kTiffBigEndian = Bytes("MM\x00*\x00\x00\x00\x08", 8) + Body(6, 2000);
const QByteArray kIco = Bytes("\x00\x00\x01\x00\x01\x00\x10\x10\x00\x00", 10) + Body(7, 1000);
const QByteArray kSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><rect width=\"8\" height=\"8\"/></svg>";
const QByteArray kSvgWithProlog =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
    "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
    "<!-- drawn by hand -->\n"
    "<svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>\n";
const QByteArray kHtml = "\xEF\xBB\xBF \r\n\t<!DOCTYPE html>\n<html><head><title>404</title></head>"
                         "<body><svg width=\"8\" height=\"8\"></svg>not found</body></html>";
const QByteArray kJson = "{\"code\":404,\"message\":\"no such picture\"}";

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The pictures in the store's folder, part files aside.
QStringList StoredFiles(const QString& store)
{
    return QDir(store).entryList(QDir::Files);
}

#ifdef Q_OS_UNIX
struct Inode {
    dev_t device = 0;
    ino_t inode = 0;
    gid_t group = 0;
    friend bool operator==(const Inode& a, const Inode& b) { return a.device == b.device && a.inode == b.inode; }
};

Inode InodeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {info.st_dev, info.st_ino, info.st_gid};
}
#endif

} // namespace

class TestSavedFiles final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void pictureType_data();
    void pictureType();

    void saveKeepsEveryPicture_data();
    void saveKeepsEveryPicture();

    void savedFilesAreTheirOwn();
    void savedFileTakesItsFolderGroup();
    void droppedPicturesGoOnceNoWorkHoldsThem();

private:
    std::unique_ptr<TestServer> server_;
};

void TestSavedFiles::initTestCase()
{
    server_ = std::make_unique<TestServer>();
    const auto serve = [this](const std::string& path, const QByteArray& bytes, const std::string& type) {
        server_->serveBytes(path, bytes.toStdString(), type);
    };
    // As the marketplaces do, the address names a type that the bytes need not be.
    serve("/kinds/jpeg.jpg", kJpeg, "image/jpeg");
    serve("/kinds/avif.jpg", kAvif, "image/jpeg");
    serve("/kinds/heic.png", kHeic, "image/jpeg");
    serve("/kinds/tiff.gif", kTiff, "image/jpeg");
    serve("/kinds/ico.jpg", kIco, "image/x-icon");
    serve("/kinds/svg.png", kSvg, "image/svg+xml");
    serve("/kinds/svg-prolog.jpg", kSvgWithProlog, "image/svg+xml");
    serve("/kinds/html.jpg", kHtml, "text/html");
    serve("/kinds/json.jpg", kJson, "application/json");
    serve("/kinds/text.jpg", "Not Found", "text/plain");
    serve("/kinds/empty.jpg", QByteArray(), "image/jpeg");
    for (const char* name : {"photo", "x", "y", "z", "kept"})
        serve(std::string("/own/") + name + ".jpg", kJpeg + name, "image/jpeg");
}

// ---- What counts as a picture ----

void TestSavedFiles::pictureType_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("plainlyNoPicture");
    QTest::addColumn<QString>("extension");  // of the type the bytes show; empty for none

    QTest::newRow("JPEG") << kJpeg << false << ".jpg";
    QTest::newRow("AVIF by its major brand") << kAvif << false << ".avif";
    QTest::newRow("AVIF by a compatible brand") << kAvifByCompatibleBrand << false << ".avif";
    QTest::newRow("HEIC") << kHeic << false << ".heic";
    QTest::newRow("HEIF of neither brand")
        << Bytes("\x00\x00\x00\x14" "ftypmif1\x00\x00\x00\x00" "mif1", 20) + Body(8, 100) << false << ".heif";
    QTest::newRow("an MP4 is no picture type, but no text either")
        << Bytes("\x00\x00\x00\x18" "ftypisom\x00\x00\x02\x00" "isomiso2", 24) + Body(9, 100) << false << "";
    QTest::newRow("TIFF, little-endian") << kTiff << false << ".tif";
    QTest::newRow("TIFF, big-endian") << kTiffBigEndian << false << ".tif";
    QTest::newRow("ICO") << kIco << false << ".ico";
    QTest::newRow("an ICO header of no picture is no ICO")
        << Bytes("\x00\x00\x01\x00\x00\x00", 6) + Body(10, 50) << false << "";
    QTest::newRow("SVG without a prolog") << kSvg << false << ".svg";
    QTest::newRow("SVG with BOM, XML prolog, doctype, comment and a prefix") << kSvgWithProlog << false << ".svg";
    QTest::newRow("SVG with an internal subset in its doctype")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE svg [ <!ENTITY a \"<b>\"> ]><svg/>") << false << ".svg";
    QTest::newRow("markup whose root lies beyond the head may be a picture")
        << QByteArray("<!--") + QByteArray(kPictureHeadBytes, 'x') << false << "";
    QTest::newRow("an unknown binary type") << Bytes("\x00\x01\x02\x03" "data", 8) + Body(11, 100) << false << "";
    QTest::newRow("empty") << QByteArray() << true << "";
    QTest::newRow("blanks only") << QByteArray(" \r\n\t") << true << "";
    QTest::newRow("HTML with a BOM and blanks, an SVG inside") << kHtml << true << "";
    QTest::newRow("HTML in capitals") << QByteArray("<HTML><BODY>Forbidden</BODY></HTML>") << true << "";
    QTest::newRow("an XML error answer") << QByteArray("<?xml version=\"1.0\"?>\n<Error><Code>AccessDenied</Code></Error>")
                                         << true << "";
    QTest::newRow("JSON") << kJson << true << "";
    QTest::newRow("a JSON array") << QByteArray("[1, 2, 3]") << true << "";
    QTest::newRow("plain text") << QByteArray("Not Found") << true << "";
    QTest::newRow("text in GBK") << QByteArray("\xD5\xD2\xB2\xBB\xB5\xBD\xCD\xBC\xC6\xAC") << true << "";
    QTest::newRow("two bytes of text") << QByteArray("no") << true << "";
}

void TestSavedFiles::pictureType()
{
    QFETCH(QByteArray, head);
    QFETCH(bool, plainlyNoPicture);
    QFETCH(QString, extension);
    const QByteArray first = head.first(std::min(head.size(), kPictureHeadBytes));
    QCOMPARE(PlainlyNoPicture(first), plainlyNoPicture);
    QCOMPARE(PictureExtensionOfBytes(first).value_or(QString()), extension);
}

// ---- The save keeps every picture ----

// With the setting off, a file takes its address's extension (the job's own) and refuses only
// bodies that are plainly no picture; by real type, it takes the type its bytes show, of every
// type known. Before, both refused whatever was not JPEG, PNG, GIF, WebP or BMP as "不是图片".
void TestSavedFiles::saveKeepsEveryPicture_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extension");  // the job's own; empty: by real type
    QTest::addColumn<int>("status");         // SaveStatus
    QTest::addColumn<QString>("file");       // the file saved, when saved
    QTest::addColumn<QByteArray>("bytes");

    const int saved = int(SaveStatus::Saved);
    const int notPicture = int(SaveStatus::NotPicture);
    QTest::newRow("by address: JPEG") << "/kinds/jpeg.jpg" << ".jpg" << saved << "1.jpg" << kJpeg;
    QTest::newRow("by address: AVIF behind .jpg") << "/kinds/avif.jpg" << ".jpg" << saved << "1.jpg" << kAvif;
    QTest::newRow("by address: HEIC behind .png") << "/kinds/heic.png" << ".png" << saved << "1.png" << kHeic;
    QTest::newRow("by address: TIFF behind .gif") << "/kinds/tiff.gif" << ".gif" << saved << "1.gif" << kTiff;
    QTest::newRow("by address: ICO behind .jpg") << "/kinds/ico.jpg" << ".jpg" << saved << "1.jpg" << kIco;
    QTest::newRow("by address: SVG behind .png") << "/kinds/svg.png" << ".png" << saved << "1.png" << kSvg;
    QTest::newRow("by address: SVG with a prolog behind .jpg")
        << "/kinds/svg-prolog.jpg" << ".jpg" << saved << "1.jpg" << kSvgWithProlog;
    QTest::newRow("by address: an HTML page") << "/kinds/html.jpg" << ".jpg" << notPicture << "" << QByteArray();
    QTest::newRow("by address: JSON") << "/kinds/json.jpg" << ".jpg" << notPicture << "" << QByteArray();
    QTest::newRow("by address: plain text") << "/kinds/text.jpg" << ".jpg" << notPicture << "" << QByteArray();
    QTest::newRow("by address: an empty body") << "/kinds/empty.jpg" << ".jpg" << notPicture << "" << QByteArray();
    QTest::newRow("by type: AVIF") << "/kinds/avif.jpg" << "" << saved << "1.avif" << kAvif;
    QTest::newRow("by type: HEIC") << "/kinds/heic.png" << "" << saved << "1.heic" << kHeic;
    QTest::newRow("by type: SVG") << "/kinds/svg.png" << "" << saved << "1.svg" << kSvg;
    QTest::newRow("by type: TIFF") << "/kinds/tiff.gif" << "" << saved << "1.tif" << kTiff;
    QTest::newRow("by type: an HTML page") << "/kinds/html.jpg" << "" << notPicture << "" << QByteArray();
}

void TestSavedFiles::saveKeepsEveryPicture()
{
    QFETCH(QString, path);
    QFETCH(QString, extension);
    QFETCH(int, status);
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);

    QTemporaryDir store;
    QTemporaryDir dir;
    QVERIFY(store.isValid() && dir.isValid());
    Network network(store.path());
    const QList<SavedPicture> result = SavePictures(network, {{server_->url(path), dir.filePath(QStringLiteral("1")), extension}}, {});
    QCOMPARE(result.size(), 1);
    QCOMPARE(int(result.front().status), status);
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    if (file.isEmpty()) {
        QCOMPARE(files, QStringList());
        return;
    }
    QCOMPARE(files, QStringList{file});
    QCOMPARE(result.front().path, dir.filePath(file));
    QCOMPARE(ReadAll(dir.filePath(file)), bytes);
}

// ---- Files of their own ----

// Every saved copy of a picture was one file with the store's (hard links): an edit of one in place
// changed the others, and the store's, so that the next save wrote the user's edit.
void TestSavedFiles::savedFilesAreTheirOwn()
{
    QTemporaryDir store;
    QTemporaryDir dir;
    QVERIFY(store.isValid() && dir.isValid());
    Network network(store.path());
    const QString address = server_->url(QStringLiteral("/own/photo.jpg"));
    const QByteArray photo = kJpeg + "photo";
    const QString a = dir.filePath(QStringLiteral("a.jpg"));
    const QString b = dir.filePath(QStringLiteral("b.jpg"));
    const QString c = dir.filePath(QStringLiteral("c.jpg"));
    const QString d = dir.filePath(QStringLiteral("d.jpg"));
    const auto save = [&](const QStringList& bases) {
        QList<SaveJob> jobs;
        for (const QString& base : bases)
            jobs.append({address, dir.filePath(base), QStringLiteral(".jpg")});
        for (const SavedPicture& saved : SavePictures(network, jobs, {}))
            QCOMPARE(saved.status, SaveStatus::Saved);
    };
    // Two files of one save, and one of a second save from the store.
    save({QStringLiteral("a"), QStringLiteral("b")});
    save({QStringLiteral("c")});
    QCOMPARE(server_->hits("/own/photo.jpg"), 1);
    const QStringList stored = StoredFiles(store.path());
    QCOMPARE(stored.size(), 1);
    const QString storeFile = QDir(store.path()).filePath(stored.front());

#ifdef Q_OS_UNIX
    const QList<Inode> inodes{InodeOf(a), InodeOf(b), InodeOf(c), InodeOf(storeFile)};
    for (int i = 0; i < inodes.size(); ++i) {
        for (int j = i + 1; j < inodes.size(); ++j)
            QVERIFY2(!(inodes[i] == inodes[j]), qPrintable(QStringLiteral("files %1 and %2 share an inode").arg(i).arg(j)));
    }
#endif

    // The user edits one in place, as a picture editor that writes over its file does.
    {
        QFile edited(a);
        QVERIFY(edited.open(QIODevice::ReadWrite));
        QVERIFY(edited.write("the user's edit") == 15);
    }
    QVERIFY(ReadAll(a).startsWith("the user's edit"));
    QCOMPARE(ReadAll(b), photo);
    QCOMPARE(ReadAll(c), photo);
    QCOMPARE(ReadAll(storeFile), photo);

    // A later save of the run writes the server's bytes, still without a request.
    save({QStringLiteral("d")});
    QCOMPARE(ReadAll(d), photo);
    QCOMPARE(server_->hits("/own/photo.jpg"), 1);
    // No part file is left.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

// A link kept the store's group; a file of its own takes what a setgid team folder gives.
void TestSavedFiles::savedFileTakesItsFolderGroup()
{
#ifdef Q_OS_UNIX
    if (::geteuid() != 0)
        QSKIP("giving a folder to another group takes root");
    QTemporaryDir store;
    QTemporaryDir dir;
    QVERIFY(store.isValid() && dir.isValid());
    const gid_t team = 65534;
    const QByteArray folder = QFile::encodeName(dir.path());
    QVERIFY(::chown(folder.constData(), uid_t(-1), team) == 0);
    QVERIFY(::chmod(folder.constData(), 02775) == 0);
    Network network(store.path());
    const QString address = server_->url(QStringLiteral("/own/photo.jpg"));
    QCOMPARE(SavePictures(network, {{address, dir.filePath(QStringLiteral("1")), QStringLiteral(".jpg")}}, {}).front().status,
             SaveStatus::Saved);
    QVERIFY(InodeOf(QDir(store.path()).filePath(StoredFiles(store.path()).front())).group != team);
    QCOMPARE(InodeOf(dir.filePath(QStringLiteral("1.jpg"))).group, team);
#else
    QSKIP("no setgid folders here");
#endif
}

// ---- The store lets ended work's pictures go ----

// A batch of items kept every picture of every item in the run's store until the run ended; an
// item's pictures now go when it ends, those that another running item shares once that ends too,
// and those that work which keeps its pictures used stay.
void TestSavedFiles::droppedPicturesGoOnceNoWorkHoldsThem()
{
    QTemporaryDir store;
    QTemporaryDir dir;
    QVERIFY(store.isValid() && dir.isValid());
    Network network(store.path());
    const auto url = [this](const char* name) { return server_->url(QStringLiteral("/own/%1.jpg").arg(QLatin1String(name))); };
    const auto job = [&](const char* name, const QString& file) { return SaveJob{url(name), dir.filePath(file), QStringLiteral(".jpg")}; };

    // A save of the window's: its picture stays for the rest of the run.
    QCOMPARE(SavePictures(network, {job("kept", QStringLiteral("k"))}, {}).front().status, SaveStatus::Saved);
    QCOMPARE(StoredFiles(store.path()).size(), 1);

    // Two items under way at once, sharing y; the first used the kept picture too.
    bool firstDone = false;
    bool secondDone = false;
    auto first = SaveStream::Pictures(
        network, {job("x", QStringLiteral("a1")), job("y", QStringLiteral("a2")), job("kept", QStringLiteral("a3"))}, {}, {},
        [&](const QList<SavedPicture>&) { firstDone = true; }, StoreUse::Drop);
    auto second = SaveStream::Pictures(
        network, {job("y", QStringLiteral("b1")), job("z", QStringLiteral("b2"))}, {}, {},
        [&](const QList<SavedPicture>&) { secondDone = true; }, StoreUse::Drop);
    QTRY_VERIFY(firstDone && secondDone);
    QCOMPARE(StoredFiles(store.path()).size(), 4);

    first.reset();
    QCOMPARE(StoredFiles(store.path()).size(), 3);  // x went; y stays for the second item
    second.reset();
    QCOMPARE(StoredFiles(store.path()).size(), 1);  // the kept picture alone
    for (const char* file : {"k.jpg", "a1.jpg", "a2.jpg", "a3.jpg", "b1.jpg", "b2.jpg"})
        QVERIFY2(ReadAll(dir.filePath(QLatin1String(file))).startsWith(kJpeg), file);
}

QTEST_GUILESS_MAIN(TestSavedFiles)

#include "test_saved_files.moc"
