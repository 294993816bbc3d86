// dudeda --collect-items stopped by Ctrl-C (SIGINT) or SIGTERM in the middle of a batch, as a user
// or a service manager stops it: the program ends by itself, keeps the item that ended whole, and
// leaves no picture store behind, in the temporary folder or in its cache.

#include "item_site.h"
#include "item_files.h"

#include <QDateTime>
#include <QDirIterator>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <signal.h>

namespace {


QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the program leaves in a folder, Chromium's own shared-memory files aside.
QStringList LeftIn(const QString& folder)
{
    QStringList left;
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (!name.startsWith(QStringLiteral(".org.chromium.")))
            left.append(name);
    }
    return left;
}

} // namespace

class TestCollectItemsStop final : public QObject {
    Q_OBJECT

private slots:
    void stopSignalEndsTheRunCleanly_data();
    void stopSignalEndsTheRunCleanly();
    void killedBatchRunAgainCompletes();
};

namespace {

// The environment of a run with no display and a home of the test's own.
QProcessEnvironment RunEnvironment(const QTemporaryDir& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    environment.insert(QStringLiteral("no_proxy"), QStringLiteral("*"));
    environment.insert(QStringLiteral("NO_PROXY"), QStringLiteral("*"));
    return environment;
}

// Whether every file under the folder is one the site served whole: the picture, then its file name.
bool EveryPictureWhole(const QString& folder, QString* bad)
{
    for (const QString& file : FilesUnder(folder)) {
        if (file.endsWith(QStringLiteral(".csv")))
            continue;
        const QByteArray expected = file.endsWith(QStringLiteral(".png")) ? pictures::Png(30, 40) : pictures::Jpeg(40, 30);
        const QByteArray saved = ReadAll(QDir(folder).filePath(file));
        const bool video = file.endsWith(QStringLiteral(".mp4")) && saved.mid(4, 4) == "ftyp";
        const QByteArray name = saved.mid(expected.size());
        if (!video && !(saved.startsWith(expected) && (name.endsWith(".jpg") || name.endsWith(".png")))) {
            *bad = file;
            return false;
        }
    }
    return true;
}

} // namespace

void TestCollectItemsStop::stopSignalEndsTheRunCleanly_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("Ctrl-C") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

void TestCollectItemsStop::stopSignalEndsTheRunCleanly()
{
    QFETCH(int, signal);
    // A picture of the second item answers only once the test lets it, or after a minute: the
    // signal comes while the item is under way, its other pictures in the store. Declared before
    // the site, whose threads wait on it.
    std::atomic<bool> released = false;
    std::atomic<int> held = 0;
    ItemSite site;
    site.onRequest = [&released, &held](const std::string& path, const std::string&) {
        if (path.find("O1CN01chair") == std::string::npos || held++ > 0)
            return;
        for (int wait = 0; !released && wait < 6000; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    struct Release {
        std::atomic<bool>& flag;
        ~Release() { flag = true; }
    } release{released};

    QTemporaryDir home;
    QTemporaryDir temporary;
    QTemporaryDir target;
    QVERIFY(home.isValid() && temporary.isValid() && target.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("TMPDIR"), temporary.path());
    // Qt's runtime folder, which it would make in the temporary folder otherwise.
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkdir(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    environment.insert(QStringLiteral("no_proxy"), QStringLiteral("*"));
    environment.insert(QStringLiteral("NO_PROXY"), QStringLiteral("*"));

    // The run folder that a run killed outright left, its lock held by nobody for an hour: it goes
    // at this start, as the window's stale run folders do.
    const QString cache = home.filePath(QStringLiteral("cache/Vantiro/dudeda"));
    const QString stale = cache + QStringLiteral("/run-4000011");
    QVERIFY(QDir().mkpath(stale + QStringLiteral("/pictures")));
    {
        QFile stored(stale + QStringLiteral("/pictures/0123456789abcdef0123456789abcdef01234567"));
        QVERIFY(stored.open(QIODevice::WriteOnly) && stored.write(pictures::Jpeg(40, 30)) > 0);
    }
    {
        // A QLockFile's own contents, which no process holds any more, an hour old.
        QTemporaryDir elsewhere;
        const QString taken = elsewhere.filePath(QStringLiteral("taken.lock"));
        QByteArray contents;
        {
            QLockFile lock(taken);
            QVERIFY(lock.tryLock(0));
            contents = ReadAll(taken);
        }
        QFile left(stale + QStringLiteral("/run.lock"));
        QVERIFY(left.open(QIODevice::WriteOnly) && left.write(contents) == contents.size() && left.flush());
        QVERIFY(left.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }

    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(DUDEDA_BINARY),
                  {QStringLiteral("--collect-items"), target.path(), site.taobao2019(), site.tmall2018()});
    QVERIFY(process.waitForStarted());

    // The first item ends; the second's pictures are on their way.
    QByteArray out;
    while (!out.contains('\n') && process.waitForReadyRead(120'000))
        out += process.readAllStandardOutput();
    const QString hoodie = QStringLiteral("2019秋冬新款加绒卫衣女宽松连帽外套_598765432101");
    QVERIFY2(QString::fromUtf8(out).startsWith(QStringLiteral("完成\t2019秋冬新款加绒卫衣女宽松连帽外套")),
             out.constData());
    QVERIFY(!QFileInfo::exists(stale));
    QVERIFY2(!LeftIn(cache).filter(QStringLiteral("run-")).isEmpty(), "the run works in a run folder of its cache");

    QCOMPARE(::kill(pid_t(process.processId()), signal), 0);
    QVERIFY2(process.waitForFinished(60'000), "the program ends by itself");
    released = true;
    out += process.readAllStandardOutput();
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 128 + signal);
    const QStringList lines = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.last().startsWith(QStringLiteral("共 2 个宝贝，完成 1 个")), qPrintable(lines.join(u'\n')));

    // No store and no run folder is left, in the temporary folder or the cache.
    QVERIFY2(LeftIn(temporary.path()).isEmpty(), qPrintable(LeftIn(temporary.path()).join(u' ')));
    QCOMPARE(LeftIn(cache).filter(QStringLiteral("run-")), QStringList());

    // The item that ended is whole: every file, each the server's picture.
    const QStringList files = FilesUnder(target.filePath(hoodie));
    QCOMPARE(files.size(), 11);
    // The site gives each picture its own bytes: the picture, then the file name it was asked for.
    for (const QString& file : files) {
        const QByteArray expected = file.endsWith(QStringLiteral(".png")) ? pictures::Png(30, 40) : pictures::Jpeg(40, 30);
        const QByteArray saved = ReadAll(target.filePath(hoodie + u'/' + file));
        const QByteArray name = saved.mid(expected.size());
        QVERIFY2(saved.startsWith(expected) && (name.endsWith(".jpg") || name.endsWith(".png")), qPrintable(file));
    }
    // Nothing of the second item stands but whole files: no part file anywhere.
    for (const QString& file : FilesUnder(target.path()))
        QVERIFY2(!file.endsWith(QStringLiteral(".part")), qPrintable(file));
}

// Before, a batch killed outright (a closed laptop, kill -9) started from nothing when run again,
// into " (2)" folders. Run again, it skips the item that ended, completes the one cut off in its
// own folder, and every file is whole.
void TestCollectItemsStop::killedBatchRunAgainCompletes()
{
    std::atomic<bool> released = false;
    std::atomic<int> held = 0;
    ItemSite site;
    site.onRequest = [&released, &held](const std::string& path, const std::string&) {
        if (path.find("O1CN01chair") == std::string::npos || held++ > 0)
            return;
        for (int wait = 0; !released && wait < 6000; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    struct Release {
        std::atomic<bool>& flag;
        ~Release() { flag = true; }
    } release{released};

    QTemporaryDir home;
    QTemporaryDir target;
    QVERIFY(home.isValid() && target.isValid());
    const QStringList arguments{QStringLiteral("--collect-items"), target.path(), site.taobao2019(), site.tmall2018()};
    QProcess process;
    process.setProcessEnvironment(RunEnvironment(home));
    process.start(QStringLiteral(DUDEDA_BINARY), arguments);
    QVERIFY(process.waitForStarted());
    QByteArray out;
    while (!out.contains('\n') && process.waitForReadyRead(120'000))
        out += process.readAllStandardOutput();
    QVERIFY2(QString::fromUtf8(out).startsWith(QStringLiteral("完成\t")), out.constData());
    // Some of the second item's files landed; one is held on its way.
    const QString chair = target.filePath(QStringLiteral("北欧简约实木餐椅家用靠背椅_570987654321"));
    QTRY_VERIFY_WITH_TIMEOUT(held > 0 && FilesUnder(chair).size() > 2, 60'000);
    QCOMPARE(::kill(pid_t(process.processId()), SIGKILL), 0);
    QVERIFY(process.waitForFinished(30'000));
    released = true;
    const QByteArray cut = ReadAll(chair + QStringLiteral("/item.json"));
    QVERIFY2(cut.contains("\"state\": \"进行中\""), cut.constData());
    const QStringList folders = QDir(target.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);

    QProcess again;
    again.setProcessEnvironment(RunEnvironment(home));
    again.start(QStringLiteral(DUDEDA_BINARY), arguments);
    QVERIFY(again.waitForFinished(240'000));
    const QStringList lines = QString::fromUtf8(again.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(again.exitCode() == 0, qPrintable(lines.join(u'\n') + QString::fromUtf8(again.readAllStandardError())));
    QVERIFY2(lines.value(0).startsWith(QStringLiteral("已有，跳过\t2019秋冬新款加绒卫衣女宽松连帽外套")), qPrintable(lines.join(u'\n')));
    QVERIFY2(lines.value(1).startsWith(QStringLiteral("完成\t北欧简约实木餐椅家用靠背椅  主图 3  颜色图 4  详情图 3  视频 1")),
             qPrintable(lines.join(u'\n')));
    QCOMPARE(QDir(target.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name), folders);
    QCOMPARE(folders.size(), 2);
    QString bad;
    QVERIFY2(EveryPictureWhole(target.path(), &bad), qPrintable(bad));
    for (const QString& file : FilesUnder(target.path()))
        QVERIFY2(!file.endsWith(QStringLiteral(".part")), qPrintable(file));
    QVERIFY(ReadAll(chair + QStringLiteral("/item.json")).contains("\"state\": \"完成\""));
}

QTEST_MAIN(TestCollectItemsStop)
#include "test_collect_items_stop.moc"
