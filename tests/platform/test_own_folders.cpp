// Tests of the folders the program makes and removes itself: a new folder that no other save
// shares, and the removal of its own folders, which never follows a symbolic link out of them.

#include "folder_removal.h"
#include "new_folder.h"
#include "scratch_folder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Something of the user's outside the program's folders: a folder with a file in it.
struct Outside {
    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("photo.jpg")); }
    bool whole() const { return ReadAll(file()) == "the user's photo"; }
    Outside() { WriteFile(file(), "the user's photo"); }
};

} // namespace

class TestOwnFolders final : public QObject {
    Q_OBJECT

private slots:
    void makeNewFolder_data();
    void makeNewFolder();
    void makeNewFolderTwiceGivesTwo();

    void removeFolderTreeLeavesLinkTargets();
    void removeFolderTreeOfAnotherFolder();
    void removeFolderContentsSparesOne();

    void runFolderSwappedForLink();
    void runFolderLinkSwappedInIsReplacedOnEnsure();
    void staleRunFolderWithLinksInside();
};

// ---- A new folder ----

void TestOwnFolders::makeNewFolder_data()
{
    QTest::addColumn<QStringList>("standing");  // names that stand already: "d:" folders, "f:" files, "l:" dangling links
    QTest::addColumn<QString>("made");

    QTest::newRow("a free name is taken") << QStringList() << "KmImg20240101120000";
    QTest::newRow("a folder of the name: the second save takes -2")
        << QStringList{"d:KmImg20240101120000"} << "KmImg20240101120000-2";
    QTest::newRow("-2 taken too: -3") << QStringList{"d:KmImg20240101120000", "d:KmImg20240101120000-2"}
                                      << "KmImg20240101120000-3";
    QTest::newRow("a file of the name") << QStringList{"f:KmImg20240101120000"} << "KmImg20240101120000-2";
    QTest::newRow("a link to nothing counts as taken") << QStringList{"l:KmImg20240101120000"} << "KmImg20240101120000-2";
}

void TestOwnFolders::makeNewFolder()
{
    QFETCH(QStringList, standing);
    QFETCH(QString, made);
    QTemporaryDir parent;
    QVERIFY(parent.isValid());
    for (const QString& entry : standing) {
        const QString path = parent.filePath(entry.mid(2));
        if (entry.startsWith(u"d:"))
            QVERIFY(QDir().mkdir(path) && WriteFile(path + QStringLiteral("/1.jpg"), "earlier save"));
        else if (entry.startsWith(u"f:"))
            QVERIFY(WriteFile(path, "a file"));
        else
            QVERIFY(QFile::link(parent.filePath(QStringLiteral("gone")), path));
    }
    QCOMPARE(MakeNewFolder(parent.filePath(QStringLiteral("KmImg20240101120000"))), parent.filePath(made));
    QVERIFY(QFileInfo(parent.filePath(made)).isDir());
    QCOMPARE(QDir(parent.filePath(made)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    // What stood there stays as it was.
    for (const QString& entry : standing) {
        if (entry.startsWith(u"d:"))
            QCOMPARE(ReadAll(parent.filePath(entry.mid(2)) + QStringLiteral("/1.jpg")), QByteArray("earlier save"));
    }
}

// Two saves in one second asked for one name and shared the folder, the second replacing the
// first's files.
void TestOwnFolders::makeNewFolderTwiceGivesTwo()
{
    QTemporaryDir parent;
    const QString wanted = parent.filePath(QStringLiteral("chosen/KmImg20240101120000"));
    const QString first = MakeNewFolder(wanted);
    const QString second = MakeNewFolder(wanted);
    QCOMPARE(first, wanted);
    QCOMPARE(second, wanted + QStringLiteral("-2"));
    QCOMPARE(MakeNewFolder(parent.filePath(QStringLiteral("no-such/")) + QString(300, u'x')), QString());
}

// ---- Removal ----

void TestOwnFolders::removeFolderTreeLeavesLinkTargets()
{
    Outside outside;
    QTemporaryDir parent;
    const QString tree = parent.filePath(QStringLiteral("run-1"));
    QVERIFY(QDir().mkpath(tree + QStringLiteral("/pictures/deeper")));
    QVERIFY(WriteFile(tree + QStringLiteral("/pictures/deeper/1"), "stored"));
    QVERIFY(WriteFile(tree + QStringLiteral("/Preview.html"), "page"));
    QVERIFY(QFile::link(outside.dir.path(), tree + QStringLiteral("/linked-folder")));
    QVERIFY(QFile::link(outside.file(), tree + QStringLiteral("/pictures/linked-file")));
    const std::optional<FolderIdentity> identity = OwnRealFolder(tree);
    QVERIFY(identity);

    QVERIFY(RemoveFolderTree(tree, *identity));
    QVERIFY(!QFileInfo(tree).exists() && !QFileInfo(tree).isSymLink());
    QVERIFY(outside.whole());
}

void TestOwnFolders::removeFolderTreeOfAnotherFolder()
{
    Outside outside;
    QTemporaryDir parent;
    const QString tree = parent.filePath(QStringLiteral("run-1"));
    QVERIFY(QDir().mkdir(tree));
    const std::optional<FolderIdentity> identity = OwnRealFolder(tree);
    QVERIFY(identity);
    // The folder is moved away, and a link to the user's folder takes its name.
    QVERIFY(QDir().rename(tree, parent.filePath(QStringLiteral("moved"))));
    QVERIFY(QFile::link(outside.dir.path(), tree));
    QVERIFY(!OwnRealFolder(tree));
    QVERIFY(!RemoveFolderTree(tree, *identity));
    QVERIFY(outside.whole());
    QVERIFY(QFileInfo(tree).isSymLink());
    // Another real folder in its place is not the one known either.
    QVERIFY(QFile::remove(tree));
    QVERIFY(QDir().mkdir(tree) && WriteFile(tree + QStringLiteral("/keep"), "another's"));
    QVERIFY(!RemoveFolderTree(tree, *identity));
    QCOMPARE(ReadAll(tree + QStringLiteral("/keep")), QByteArray("another's"));
}

void TestOwnFolders::removeFolderContentsSparesOne()
{
    QTemporaryDir parent;
    const QString tree = parent.filePath(QStringLiteral("run-1"));
    QVERIFY(QDir().mkpath(tree + QStringLiteral("/pictures")));
    QVERIFY(WriteFile(tree + QStringLiteral("/run.lock"), "lock"));
    QVERIFY(WriteFile(tree + QStringLiteral("/pictures/1"), "stored"));
    QVERIFY(RemoveFolderContents(tree, *OwnRealFolder(tree), QStringLiteral("run.lock")));
    QCOMPARE(QDir(tree).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"run.lock"});
}

// ---- Run folders ----

// A symbolic link put in the place of the run folder led the removal at exit into its target.
void TestOwnFolders::runFolderSwappedForLink()
{
    Outside outside;
    QTemporaryDir parent;
    QString run;
    {
        const ScratchFolder scratch(parent.path());
        run = QDir::fromNativeSeparators(scratch.path());
        QVERIFY(WriteFile(run + QStringLiteral("/1.jpg"), "probe"));
        QVERIFY(QDir().rename(run, parent.filePath(QStringLiteral("moved"))));
        QVERIFY(QFile::link(outside.dir.path(), run));
    }
    QVERIFY(outside.whole());
    QVERIFY(QFileInfo(run).isSymLink());
}

// A link in the run folder's place goes when the run needs its folder again, and the scratch
// files go into a new folder of its own, never into the link's target.
void TestOwnFolders::runFolderLinkSwappedInIsReplacedOnEnsure()
{
    Outside outside;
    QTemporaryDir parent;
    QString run;
    {
        const ScratchFolder scratch(parent.path());
        run = QDir::fromNativeSeparators(scratch.path());
        QVERIFY(QDir(run).removeRecursively());
        QVERIFY(QFile::link(outside.dir.path(), run));
        QVERIFY(scratch.ensure());
        QVERIFY(!QFileInfo(run).isSymLink() && QFileInfo(run).isDir());
        QVERIFY(WriteFile(run + QStringLiteral("/photo.jpg"), "probe"));
        QVERIFY(outside.whole());
    }
    QVERIFY(!QFileInfo::exists(run));
    QVERIFY(outside.whole());
}

// A stale run folder goes at a later start; links inside it go as links.
void TestOwnFolders::staleRunFolderWithLinksInside()
{
    Outside outside;
    QTemporaryDir parent;
    const QString stale = parent.filePath(QStringLiteral("run-4000009"));
    QVERIFY(QDir().mkpath(stale + QStringLiteral("/pictures")));
    QVERIFY(WriteFile(stale + QStringLiteral("/pictures/0123"), "stored"));
    QVERIFY(QFile::link(outside.dir.path(), stale + QStringLiteral("/pictures/elsewhere")));
    QVERIFY(QFile::link(outside.file(), stale + QStringLiteral("/1.jpg")));
    {
        // The lock that a killed run leaves, an hour ago: a QLockFile's own, which nobody holds.
        QTemporaryDir elsewhere;
        const QString taken = elsewhere.filePath(QStringLiteral("taken.lock"));
        QByteArray contents;
        {
            QLockFile lock(taken);
            QVERIFY(lock.tryLock(0));
            contents = ReadAll(taken);
        }
        const QString left = stale + u'/' + RunLockName();
        QVERIFY(WriteFile(left, contents));
        const QDateTime anHourAgo = QDateTime::currentDateTime().addSecs(-3600);
        QFile aged(left);
        QVERIFY(aged.open(QIODevice::ReadWrite) && aged.setFileTime(anHourAgo, QFileDevice::FileModificationTime));
    }
    const ScratchFolder scratch(parent.path());
    QVERIFY(!QFileInfo::exists(stale));
    QVERIFY(outside.whole());
}

QTEST_GUILESS_MAIN(TestOwnFolders)

#include "test_own_folders.moc"
