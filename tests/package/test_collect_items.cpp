// dudeda --collect-items run as a user runs it, with no display, against the item fixtures served
// on 127.0.0.1: the folders it writes, its lines, and its exit status for good items, for a login
// page among them, for a page that builds its item with script (read in the offscreen browser
// page), and for bad usage.

#include "item_site.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Finished {
    int exitCode = -1;
    QStringList lines;  // standard output, line by line
    QString err;
};

class TestCollectItems final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void goodItemsWithoutDisplay();
    void loginPageAmongGoodItems();
    void offer1688();
    void badUsage_data();
    void badUsage();
    void helpNamesIt();

private:
    Finished run(const QStringList& arguments);
    QTemporaryDir home_;
};

// Every file under the folder, as sorted paths relative to it.
QStringList FilesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

QStringList Prefixed(const QString& folder, const QStringList& files)
{
    QStringList all;
    for (const QString& file : files)
        all.append(folder + QLatin1Char('/') + file);
    return all;
}

} // namespace

void TestCollectItems::initTestCase()
{
    QVERIFY(home_.isValid());
}

Finished TestCollectItems::run(const QStringList& arguments)
{
    // No display, and a home of the test's own: the program's profile, cache and settings are
    // made there, never in the user's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home_.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    environment.insert(QStringLiteral("no_proxy"), QStringLiteral("*"));
    environment.insert(QStringLiteral("NO_PROXY"), QStringLiteral("*"));
    // A login page never shows a gallery: a few seconds of waiting for one tell as much as 30.
    environment.insert(QStringLiteral("DUDEDA_ITEM_PAGE_WAIT_MS"), QStringLiteral("4000"));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(DUDEDA_BINARY), arguments);
    Finished finished;
    if (!process.waitForFinished(240'000) || process.exitStatus() != QProcess::NormalExit)
        return finished;
    finished.exitCode = process.exitCode();
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    finished.lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    finished.err = QString::fromUtf8(process.readAllStandardError());
    return finished;
}

void TestCollectItems::goodItemsWithoutDisplay()
{
    ItemSite site;
    QTemporaryDir target;
    const QString folder = target.filePath(QStringLiteral("新建文件夹"));
    const Finished finished =
        run({QStringLiteral("--collect-items"), folder, site.taobao2019(), site.shell()});

    QCOMPARE(finished.exitCode, 0);
    QCOMPARE(finished.lines.size(), 3);
    QVERIFY2(finished.lines[0].startsWith(QStringLiteral("完成\t2019秋冬新款加绒卫衣女宽松连帽外套  主图 4  颜色图 3  "
                                                         "详情图 4  视频 0  (jpg 9, png 2)")),
             qPrintable(finished.lines.join(u'\n') + finished.err));
    QVERIFY2(finished.lines[1].startsWith(QStringLiteral("完成\t2024新款法式碎花连衣裙女夏  主图 4  颜色图 3  详情图 2  视频 1")),
             qPrintable(finished.lines[1]));
    QCOMPARE(finished.lines[2], QStringLiteral("共 2 个宝贝，完成 2 个，失败 0 个。"));
    const QString hoodie = QStringLiteral("2019秋冬新款加绒卫衣女宽松连帽外套_598765432101");
    QStringList files = Prefixed(hoodie, {QStringLiteral("主图/01.jpg"), QStringLiteral("主图/02.jpg"),
                                          QStringLiteral("主图/03.jpg"), QStringLiteral("主图/04.png"),
                                          QStringLiteral("详情图/01.jpg"), QStringLiteral("详情图/02.jpg"),
                                          QStringLiteral("详情图/03.png"), QStringLiteral("详情图/04.jpg"),
                                          QStringLiteral("颜色图/杏色.jpg"), QStringLiteral("颜色图/白色.jpg"),
                                          QStringLiteral("颜色图/黑色_加绒.jpg")});
    files += Prefixed(QStringLiteral("2024新款法式碎花连衣裙女夏_765432109876"),
                      {QStringLiteral("主图/01.jpg"), QStringLiteral("主图/02.jpg"), QStringLiteral("主图/03.png"),
                       QStringLiteral("主图/04.jpg"), QStringLiteral("视频/01.mp4"), QStringLiteral("详情图/01.jpg"),
                       QStringLiteral("详情图/02.png"), QStringLiteral("颜色图/白色_米色.png"),
                       QStringLiteral("颜色图/蓝色碎花.jpg"), QStringLiteral("颜色图/黄色碎花.jpg")});
    files.sort();
    QCOMPARE(FilesUnder(folder), files);
}

void TestCollectItems::loginPageAmongGoodItems()
{
    ItemSite site;
    QTemporaryDir target;
    const Finished finished = run({QStringLiteral("--collect-items"), target.path(), site.tmall2018(), site.login(),
                                   site.scripted()});

    QCOMPARE(finished.exitCode, 1);
    QCOMPARE(finished.lines.size(), 4);
    QVERIFY2(finished.lines[0].startsWith(QStringLiteral("完成\t北欧简约实木餐椅家用靠背椅  主图 3  颜色图 4  详情图 3  视频 1")),
             qPrintable(finished.lines.join(u'\n') + finished.err));
    QVERIFY2(finished.lines[1].startsWith(QStringLiteral("失败\t")) && finished.lines[1].endsWith(site.login()),
             qPrintable(finished.lines[1]));
    // Its answer is an empty page: the item comes from the offscreen browser page, built by its script.
    QVERIFY2(finished.lines[2].startsWith(QStringLiteral("完成\t法式碎花连衣裙女夏季2024新款收腰显瘦长裙  主图 4  颜色图 3  "
                                                         "详情图 3  视频 1")),
             qPrintable(finished.lines[2]));
    QCOMPARE(finished.lines[3], QStringLiteral("共 3 个宝贝，完成 2 个，失败 1 个。"));
    QCOMPARE(QDir(target.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{QStringLiteral("北欧简约实木餐椅家用靠背椅_570987654321"),
                          QStringLiteral("法式碎花连衣裙女夏季2024新款收腰显瘦长裙_765432109876")}));
    QCOMPARE(FilesUnder(target.filePath(QStringLiteral("法式碎花连衣裙女夏季2024新款收腰显瘦长裙_765432109876"))).size(), 11);
}

// A 1688 offer: the item is in the page's script data, its description an offer_details answer in
// GBK that declares nothing, its video an MP4 answer.
void TestCollectItems::offer1688()
{
    ItemSite site;
    QTemporaryDir target;
    const Finished finished = run({QStringLiteral("--collect-items"), target.path(), site.offer1688()});

    QCOMPARE(finished.exitCode, 0);
    QCOMPARE(finished.lines.size(), 2);
    QVERIFY2(finished.lines[0].startsWith(QStringLiteral("完成\t304不锈钢电热水壶家用大容量自动断电烧水壶  主图 4  颜色图 3  "
                                                         "详情图 3  视频 1  (jpg 7, png 3)")),
             qPrintable(finished.lines.join(u'\n') + finished.err));
    QCOMPARE(finished.lines[1], QStringLiteral("共 1 个宝贝，完成 1 个，失败 0 个。"));
    const QString folder = QStringLiteral("304不锈钢电热水壶家用大容量自动断电烧水壶_712345678901");
    QStringList files = Prefixed(folder, {QStringLiteral("主图/01.jpg"), QStringLiteral("主图/02.jpg"),
                                          QStringLiteral("主图/03.png"), QStringLiteral("主图/04.jpg"),
                                          QStringLiteral("视频/01.mp4"), QStringLiteral("详情图/01.jpg"),
                                          QStringLiteral("详情图/02.png"), QStringLiteral("详情图/03.jpg"),
                                          QStringLiteral("颜色图/亮黑.jpg"), QStringLiteral("颜色图/薄荷绿_限定.jpg"),
                                          QStringLiteral("颜色图/象牙白.png")});
    files.sort();
    QCOMPARE(FilesUnder(target.path()), files);
    QFile video(target.filePath(folder + QStringLiteral("/视频/01.mp4")));
    QVERIFY(video.open(QIODevice::ReadOnly));
    QCOMPARE(video.read(8).mid(4), QByteArray("ftyp"));
    // The description was asked for with the offer as Referer.
    bool described = false;
    for (const ItemSite::Request& request : site.requests()) {
        if (request.path.find("/itemcdn.tmall.com/1688offer/") == 0) {
            described = true;
            QCOMPARE(QString::fromStdString(request.referer), site.offer1688());
        }
    }
    QVERIFY(described);
}

void TestCollectItems::badUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no folder") << QStringList{QStringLiteral("--collect-items")};
    QTest::newRow("no address") << QStringList{QStringLiteral("--collect-items"), QStringLiteral("items")};
    QTest::newRow("an address that is no web address")
        << QStringList{QStringLiteral("--collect-items"), QStringLiteral("items"),
                       QStringLiteral("https://item.taobao.com/item.htm?id=1"), QStringLiteral("item.taobao.com/x")};
    QTest::newRow("two folders")
        << QStringList{QStringLiteral("--collect-items"), QStringLiteral("a"), QStringLiteral("--collect-items"),
                       QStringLiteral("b"), QStringLiteral("https://item.taobao.com/item.htm?id=1")};
}

void TestCollectItems::badUsage()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir work;
    const Finished finished = [&] {
        const QString before = QDir::currentPath();
        QDir::setCurrent(work.path());
        Finished result = run(arguments);
        QDir::setCurrent(before);
        return result;
    }();
    QCOMPARE(finished.exitCode, 2);
    QCOMPARE(finished.lines, QStringList{});
    QVERIFY2(finished.err.contains(QStringLiteral("Usage: dudeda --collect-items FOLDER ADDRESS...")),
             qPrintable(finished.err));
    QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
}

void TestCollectItems::helpNamesIt()
{
    const Finished finished = run({QStringLiteral("--help")});
    QCOMPARE(finished.exitCode, 0);
    QVERIFY(finished.lines.join(u'\n').contains(QStringLiteral("--collect-items <folder>")));
}

QTEST_MAIN(TestCollectItems)
#include "test_collect_items.moc"
