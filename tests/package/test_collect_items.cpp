// dudeda --collect-items run as a user runs it, with no display, against the item fixtures served
// on 127.0.0.1: the folders it writes, its lines, and its exit status for good items, for a login
// page among them, for a page that builds its item with script (read in the offscreen browser
// page), and for bad usage; and how every line it prints is made safe for the terminal.

#include "command_line.h"
#include "item_files.h"
#include "item_site.h"
#include "terminal_text.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Starts the built program as a child process through run(), which hands back exit status, output
// lines and error text as one Finished for the test to compare. Each such test has its own
// temporary folder, and those that collect items put an ItemSite on their stack first, so it is
// still alive while the child asks it for pages. The expected status is 0 when nothing failed, 1
// when at least one item failed and 2 when the arguments were refused. Three tests skip the
// process and call UnknownOption, TerminalLine and TerminalText directly. The home folder is the
// one state shared between runs.
struct Finished {
    // Stays -1 when the program did not start, crashed or ran out of time, so a comparison with 0,
    // 1 or 2 fails for such a run.
    int exitCode = -1;
    QStringList lines;  // standard output, line by line
    // Standard error as one text, unsplit. It is empty after a crash or a timeout, so the failure
    // messages that append it show nothing then.
    QString err;
};

// Qt Test runs initTestCase first and then the other slots in the order declared here. A slot
// whose name ends in _data fills the table for the slot of the same name without the ending, which
// then runs once for each row.
class TestCollectItems final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void goodItemsWithoutDisplay();
    void loginPageAmongGoodItems();
    void galleryVideoRepeatsAndLazyDescription();
    void offer1688();
    void badUsage_data();
    void badUsage();
    void helpNamesIt();
    void unknownOptionRefused_data();
    void unknownOptionRefused();
    void unknownOption_data();
    void unknownOption();
    void folderMadeOnlyForAnItem();
    void addressesFromAFileAndTheStandardInput();
    void terminalLine_data();
    void terminalLine();
    void terminalText();
    void hostileTitleReachesNoTerminal();

private:
    // The wait is in milliseconds and reaches the program through its environment. The input
    // becomes the whole standard input; with the default the program meets the end of input at
    // once.
    Finished run(const QStringList& arguments, int pageWaitMs = 4000, const QByteArray& input = {});
    // One home for the whole test object, so the profile, cache and settings of one run are there
    // for the next. It is removed with the object.
    QTemporaryDir home_;
};


// Builds paths such as 'X_1/主图/01.jpg' from the folder 'X_1' and the file '主图/01.jpg'. The order
// of the files is kept, so callers sort before they compare with a sorted listing.
QStringList Prefixed(const QString& folder, const QStringList& files)
{
    QStringList all;
    for (const QString& file : files)
        all.append(folder + QLatin1Char('/') + file);
    return all;
}

} // namespace

// A failure here makes Qt Test skip all the other tests, which could not give the program a home
// of its own.
void TestCollectItems::initTestCase()
{
    QVERIFY(home_.isValid());
}

// Blocks until the program ends. The QTest check macros return without a value and so can't be
// used in here; trouble is reported by returning the default Finished, and the caller's check of
// the exit status catches it.
Finished TestCollectItems::run(const QStringList& arguments, int pageWaitMs, const QByteArray& input)
{
    // No display, and a home of the test's own: the program's profile, cache and settings are
    // made there, never in the user's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes along with the display variables: a platform set for the test itself,
    // such as offscreen, would otherwise be inherited and hide a program that can't choose one
    // without a display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home_.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
    // Chromium refuses to run as root with its sandbox on, which is the usual case in a container.
    environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    // The value * exempts every host, so a proxy set in the caller's environment is not asked for
    // the fixtures on 127.0.0.1. Both spellings are set because programs differ in which one they
    // read.
    environment.insert(QStringLiteral("no_proxy"), QStringLiteral("*"));
    environment.insert(QStringLiteral("NO_PROXY"), QStringLiteral("*"));
    // A login page never shows a gallery: a few seconds of waiting for one tell as much as 30.
    environment.insert(QStringLiteral("DUDEDA_ITEM_PAGE_WAIT_MS"), QString::number(pageWaitMs));

    QProcess process;
    process.setProcessEnvironment(environment);
    // The arguments go as a list with no shell between, so spaces, & and ? in addresses and
    // Chinese folder names need no quoting. DUDEDA_BINARY has to be a string literal from the
    // build for QStringLiteral to take it.
    process.start(QStringLiteral(DUDEDA_BINARY), arguments);
    // A failed start is not handled here: waitForFinished below then returns false, and the
    // default Finished goes back.
    if (process.waitForStarted())
        process.write(input);
    // Gives the program its end of input once the bytes written above have gone out. Without it a
    // run with --from - would wait for more lines until the time limit.
    process.closeWriteChannel();
    Finished finished;
    // Four minutes is the limit for one run. A crash also ends the process but its exit code means
    // nothing, hence the check for a normal exit. If the program is still running, the QProcess
    // destructor kills it on return.
    if (!process.waitForFinished(240'000) || process.exitStatus() != QProcess::NormalExit)
        return finished;
    finished.exitCode = process.exitCode();
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    // Drops the empty part after the last line break, and blank lines with it, so the line counts
    // in the tests are counts of lines with text.
    finished.lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    finished.err = QString::fromUtf8(process.readAllStandardError());
    return finished;
}

void TestCollectItems::goodItemsWithoutDisplay()
{
    ItemSite site;
    QTemporaryDir target;
    // This folder does not exist yet; the program has to make it, with a name that is not ASCII.
    const QString folder = target.filePath(QStringLiteral("新建文件夹"));
    const Finished finished =
        run({QStringLiteral("--collect-items"), folder, site.taobao2019(), site.shell()});

    QCOMPARE(finished.exitCode, 0);
    // One line for each of the two items, then the summary. A third kind of line, the addresses of
    // failed items, is absent because nothing failed.
    QCOMPARE(finished.lines.size(), 3);
    // The bracket counts pictures by format: 4 + 3 + 4 = 11, which is 9 jpg and 2 png. The two png
    // files are 主图/04.png and 详情图/03.png in the list below.
    QVERIFY2(finished.lines[0].startsWith(QStringLiteral("完成\t2019秋冬新款加绒卫衣女宽松连帽外套  主图 4  颜色图 3  "
                                                         "详情图 4  视频 0  (jpg 9, png 2)")),
             qPrintable(finished.lines.join(u'\n') + finished.err));
    // 4 + 3 + 2 pictures and 1 video make the ten files listed for this item below.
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
    files.append(QStringLiteral("采集报告.csv"));
    // List comparison minds the order. The names above are grouped by kind for the reader, so they
    // are sorted into the order in which the listing is expected.
    files.sort();
    // Equality of the whole list also catches files too many, such as a leftover of an unfinished
    // download, and not just missing ones.
    QCOMPARE(FilesUnder(folder), files);
    // The report: a row an item, in UTF-8 with its mark, as a spreadsheet opens it.
    QFile report(QDir(folder).filePath(QStringLiteral("采集报告.csv")));
    QVERIFY(report.open(QIODevice::ReadOnly));
    const QByteArray bytes = report.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    // The three bytes of the mark are cut off first; left in, they would become a character before
    // 序号 and the header comparison would fail. Rows end in CR LF.
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("序号,地址,标题,状态,主图,颜色图,详情图,视频,文件夹,原因"));
    // The comma at the end stands before an empty 原因: a finished item has no reason to give. The
    // two-argument form of arg replaces both places in one pass, so a % in the address can't be
    // taken for a place marker.
    QCOMPARE(lines[1], QStringLiteral("1,%1,2019秋冬新款加绒卫衣女宽松连帽外套,完成,4,3,4,0,%2,").arg(site.taobao2019(), hoodie));
    QVERIFY2(lines[2].startsWith(QStringLiteral("2,%1,2024新款法式碎花连衣裙女夏,完成,4,3,2,1,").arg(site.shell())),
             qPrintable(lines[2]));
}

// One failed item must not stop the run: the login page stands in the middle, and the item after
// it is still collected.
void TestCollectItems::loginPageAmongGoodItems()
{
    ItemSite site;
    QTemporaryDir target;
    const Finished finished = run({QStringLiteral("--collect-items"), target.path(), site.tmall2018(), site.login(),
                                   site.scripted()});

    QCOMPARE(finished.exitCode, 1);
    // Three items, the summary and one failed address: 3 + 1 + 1 = 5.
    QCOMPARE(finished.lines.size(), 5);
    QVERIFY2(finished.lines[0].startsWith(QStringLiteral("完成\t北欧简约实木餐椅家用靠背椅  主图 3  颜色图 4  详情图 3  视频 1")),
             qPrintable(finished.lines.join(u'\n') + finished.err));
    // The reason stands between the status and the address; its wording is left open here.
    QVERIFY2(finished.lines[1].startsWith(QStringLiteral("失败\t")) && finished.lines[1].endsWith(site.login()),
             qPrintable(finished.lines[1]));
    // Its answer is an empty page: the item comes from the offscreen browser page, built by its script.
    QVERIFY2(finished.lines[2].startsWith(QStringLiteral("完成\t法式碎花连衣裙女夏季2024新款收腰显瘦长裙  主图 4  颜色图 3  "
                                                         "详情图 3  视频 1")),
             qPrintable(finished.lines[2]));
    QCOMPARE(finished.lines[3], QStringLiteral("共 3 个宝贝，完成 2 个，失败 1 个。"));
    // The failed item's address after the summary, told on the standard error.
    QCOMPARE(finished.lines[4], site.login());
    QVERIFY2(finished.err.contains(QStringLiteral("失败的宝贝：\n")), qPrintable(finished.err));
    // The failed item leaves no folder behind, not even an empty one. The names are asked for in
    // sorted order so that the list can be compared as a whole.
    QCOMPARE(QDir(target.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{QStringLiteral("北欧简约实木餐椅家用靠背椅_570987654321"),
                          QStringLiteral("法式碎花连衣裙女夏季2024新款收腰显瘦长裙_765432109876")}));
    // 4 main, 3 colour and 3 description pictures and 1 video make 11 files, so the counts in the
    // printed line agree with what is on the disk.
    QCOMPARE(FilesUnder(target.filePath(QStringLiteral("法式碎花连衣裙女夏季2024新款收腰显瘦长裙_765432109876"))).size(), 11);
}

// A 2018 Tmall page whose video plays in the gallery (a second encoding in #item-flash), a
// rendered page whose first main picture stands large from another shard, and a page whose
// description fills only as it is scrolled into view (read in the offscreen browser page).
void TestCollectItems::galleryVideoRepeatsAndLazyDescription()
{
    ItemSite site;
    QTemporaryDir target;
    // The lazy page is scrolled to its end: a wait that leaves room for that.
    const Finished finished = run({QStringLiteral("--collect-items"), target.path(), site.galleryVideo(), site.shards(),
                                   site.lazyDescription()},
                                  20'000);
    QCOMPARE(finished.exitCode, 0);
    QCOMPARE(finished.lines.size(), 4);
    // The page offers the video in two encodings, yet 视频 is 1: the second is not taken as another
    // video.
    QVERIFY2(finished.lines[0].startsWith(QStringLiteral("完成\t复古黄铜台灯卧室床头灯  主图 3  颜色图 1  详情图 2  视频 1")),
             qPrintable(finished.lines.join(u'\n') + finished.err));
    QVERIFY2(finished.lines[1].startsWith(QStringLiteral("完成\t实木收纳边柜客厅靠墙储物柜  主图 5  颜色图 2  详情图 2  视频 0")),
             qPrintable(finished.lines[1]));
    // The four description pictures depend on the scrolling; a page read before it would give
    // fewer.
    QVERIFY2(finished.lines[2].startsWith(QStringLiteral("完成\t北欧实木床头柜卧室简约小柜子  主图 2  颜色图 0  详情图 4  视频 0")),
             qPrintable(finished.lines[2]));
    QCOMPARE(finished.lines[3], QStringLiteral("共 3 个宝贝，完成 3 个，失败 0 个。"));
    // 2 + 4 = 6 files. With no colour pictures there is no file under 颜色图 either.
    QCOMPARE(FilesUnder(target.filePath(QStringLiteral("北欧实木床头柜卧室简约小柜子_781234567890"))),
             (QStringList{QStringLiteral("主图/01.jpg"), QStringLiteral("主图/02.jpg"), QStringLiteral("详情图/01.jpg"),
                          QStringLiteral("详情图/02.jpg"), QStringLiteral("详情图/03.jpg"), QStringLiteral("详情图/04.jpg")}));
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
    // 4 + 3 + 3 = 10 pictures, 7 jpg and 3 png. The video is counted under 视频 and not in the
    // bracket.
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
    files.append(QStringLiteral("采集报告.csv"));
    files.sort();
    // The listing starts at the target itself and not at the item's folder, because the report
    // lies beside the item folders.
    QCOMPARE(FilesUnder(target.path()), files);
    QFile video(target.filePath(folder + QStringLiteral("/视频/01.mp4")));
    QVERIFY(video.open(QIODevice::ReadOnly));
    // An MP4 file opens with a box: four bytes of length, then its four-letter type. Skipping the
    // length and finding ftyp shows that the saved file holds a video and not, say, an error page
    // under an .mp4 name.
    QCOMPARE(video.read(8).mid(4), QByteArray("ftyp"));
    // The description was asked for with the offer as Referer.
    bool described = false;
    // A failed comparison inside the loop ends the test. The flag covers the other case: with no
    // matching request the loop would check nothing and pass, so the test demands at least one.
    for (const ItemSite::Request& request : site.requests()) {
        if (request.path.find("/itemcdn.tmall.com/1688offer/") == 0) {
            described = true;
            QCOMPARE(QString::fromStdString(request.referer), site.offer1688());
        }
    }
    QVERIFY(described);
}

// Each row holds the arguments without the program's name, as QProcess takes them. Folder names
// are relative, so a run that wrongly made one would leave it in the working folder that badUsage
// inspects.
void TestCollectItems::badUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no folder") << QStringList{QStringLiteral("--collect-items")};
    QTest::newRow("no address") << QStringList{QStringLiteral("--collect-items"), QStringLiteral("items")};
    // The first address is good: one bad address has to refuse the whole run, not just be left
    // out.
    QTest::newRow("an address that is no web address")
        << QStringList{QStringLiteral("--collect-items"), QStringLiteral("items"),
                       QStringLiteral("https://item.taobao.com/item.htm?id=1"), QStringLiteral("item.taobao.com/x")};
    QTest::newRow("two folders")
        << QStringList{QStringLiteral("--collect-items"), QStringLiteral("a"), QStringLiteral("--collect-items"),
                       QStringLiteral("b"), QStringLiteral("https://item.taobao.com/item.htm?id=1")};
    const QString item = QStringLiteral("https://item.taobao.com/item.htm?id=1");
    // Seven and the zero of the next row lie outside the range at its two ends. The two rows also
    // differ in form, a separate value here and one after = there, so both ways of writing a value
    // are read and checked.
    QTest::newRow("seven items at once") << QStringList{QStringLiteral("--collect-items"), QStringLiteral("items"),
                                                        QStringLiteral("--items-at-once"), QStringLiteral("7"), item};
    QTest::newRow("no item at once") << QStringList{QStringLiteral("--collect-items"), QStringLiteral("items"),
                                                    QStringLiteral("--items-at-once=0"), item};
    // A number with a unit is refused as a whole and not read as 2.
    QTest::newRow("a pause that is no number") << QStringList{QStringLiteral("--collect-items"), QStringLiteral("items"),
                                                              QStringLiteral("--pause"), QStringLiteral("2s"), item};
    // One second past the longest pause that is taken.
    QTest::newRow("a pause over a minute") << QStringList{QStringLiteral("--collect-items"), QStringLiteral("items"),
                                                          QStringLiteral("--pause=61"), item};
    QTest::newRow("--from without --collect-items") << QStringList{QStringLiteral("--from"), QStringLiteral("-")};
    QTest::newRow("--from without its file") << QStringList{QStringLiteral("--collect-items"), QStringLiteral("items"),
                                                            QStringLiteral("--from")};
    // The repeat is refused even though both name the same source.
    QTest::newRow("--from twice") << QStringList{QStringLiteral("--collect-items"), QStringLiteral("items"),
                                                 QStringLiteral("--from"), QStringLiteral("-"), QStringLiteral("--from"),
                                                 QStringLiteral("-")};
    QTest::newRow("--from a file that is not there")
        << QStringList{QStringLiteral("--collect-items"), QStringLiteral("items"), QStringLiteral("--from"),
                       QStringLiteral("/nonexistent/addresses.txt")};
    // badUsage passes no input to run, so the standard input ends at once and gives no address.
    QTest::newRow("--from the standard input with nothing in it")
        << QStringList{QStringLiteral("--collect-items"), QStringLiteral("items"), QStringLiteral("--from"), QStringLiteral("-")};
}

void TestCollectItems::badUsage()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir work;
    // The child inherits the working folder, so it is moved to an empty one for the run. The
    // lambda moves it back before any check: a failed check returns from the test at once and
    // would leave the later tests in a folder that has been removed.
    const Finished finished = [&] {
        const QString before = QDir::currentPath();
        QDir::setCurrent(work.path());
        Finished result = run(arguments);
        QDir::setCurrent(before);
        return result;
    }();
    QCOMPARE(finished.exitCode, 2);
    // Nothing goes to standard output, so a script that reads the item lines gets none from a
    // refused run; the usage goes to standard error.
    QCOMPARE(finished.lines, QStringList{});
    QVERIFY2(finished.err.contains(QStringLiteral("Usage: dudeda --collect-items FOLDER ADDRESS...")),
             qPrintable(finished.err));
    QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
}

// --from FILE and --from -: one address a line, comments, blank lines, a byte-order mark and CR LF
// taken; repeats of the command line's addresses dropped; a line that is no address refused with its
// number; the failed addresses that the run prints after its summary taken by a run of --from -.
void TestCollectItems::addressesFromAFileAndTheStandardInput()
{
    ItemSite site;
    QTemporaryDir target;
    QTemporaryDir lists;
    const QString list = lists.filePath(QStringLiteral("宝贝.txt"));
    {
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Three addresses stand in the file, and with the one on the command line four are given.
        // taobao2019 occurs three times, so two distinct items are left, as the summary below
        // says.
        file.write("\xEF\xBB\xBF# 秋冬\r\n" + site.taobao2019().toUtf8() + "\r\n\r\n" + site.login().toUtf8() + "\r\n"
                   + site.taobao2019().toUtf8() + "\r\n");
    }
    const Finished first = run({QStringLiteral("--collect-items"), target.path(), site.taobao2019(), QStringLiteral("--from"), list});
    QCOMPARE(first.exitCode, 1);
    // Two items, the summary and one failed address.
    QVERIFY2(first.lines.size() == 4, qPrintable(first.lines.join(u'\n') + first.err));
    QVERIFY(first.lines[0].startsWith(QStringLiteral("完成\t2019秋冬新款加绒卫衣女宽松连帽外套")));
    QVERIFY(first.lines[1].startsWith(QStringLiteral("失败\t")));
    QCOMPARE(first.lines[2], QStringLiteral("共 2 个宝贝，完成 1 个，失败 1 个。"));
    // Item lines start with their status and the summary with 共, so the pattern picks out just the
    // failed address. That is what lets the output of one run be filtered into the input of the
    // next.
    QCOMPARE(first.lines.filter(QRegularExpression(QStringLiteral("^http"))), QStringList{site.login()});

    // The failed addresses, as `grep '^http'` takes them, on the standard input of the next run;
    // with them the item the folder holds whole, skipped.
    const QByteArray input = (first.lines.filter(QRegularExpression(QStringLiteral("^http"))).join(u'\n') + u'\n'
                              + site.taobao2019() + u'\n').toUtf8();
    // The wait repeats the default; it is given only because the input comes after it in the
    // parameter list.
    const Finished again = run({QStringLiteral("--collect-items"), target.path(), QStringLiteral("--from"), QStringLiteral("-")},
                               4000, input);
    // The login page fails again, and the skipped item doesn't change that.
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.lines.size() == 4, qPrintable(again.lines.join(u'\n') + again.err));
    QVERIFY2(again.lines[0].startsWith(QStringLiteral("失败\t")), qPrintable(again.lines[0]));
    // A skipped item is still reported with its counts, 4, 3 and 4, the same as when it was
    // collected.
    QVERIFY2(again.lines[1].startsWith(QStringLiteral("已有，跳过\t2019秋冬新款加绒卫衣女宽松连帽外套  主图 4  颜色图 3  详情图 4")),
             qPrintable(again.lines[1]));
    // The skipped item is counted among the finished ones: 1 finished, of which 1 skipped, and 1
    // failed make the 2 items.
    QCOMPARE(again.lines[2], QStringLiteral("共 2 个宝贝，完成 1 个（其中已有，跳过 1 个），失败 1 个。"));
    QCOMPARE(again.lines[3], site.login());
    // Still a single folder: the second run did not put another copy of the item beside the first.
    QCOMPARE(QDir(target.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("2019秋冬新款加绒卫衣女宽松连帽外套_598765432101")});
    QFile report(QDir(target.path()).filePath(QStringLiteral("采集报告.csv")));
    QVERIFY(report.open(QIODevice::ReadOnly));
    // The comma inside 已有，跳过 is the full-width one, which does not separate CSV fields, so the
    // status stays one column without quotes.
    QVERIFY(QString::fromUtf8(report.readAll()).contains(QStringLiteral(",2019秋冬新款加绒卫衣女宽松连帽外套,已有，跳过,4,3,4,0,")));

    // A line that is no address: the run refuses the file, naming the line, and collects nothing.
    {
        QFile file(list);
        // Opening for writing empties the file, so the addresses of the first part are gone.
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first line is a good address and the second is none, which gives the :2: in the
        // message expected below.
        file.write(site.tmall2018().toUtf8() + "\n宝贝\n");
    }
    const QString fresh = target.filePath(QStringLiteral("新"));
    const Finished refused = run({QStringLiteral("--collect-items"), fresh, QStringLiteral("--from"), list});
    QCOMPARE(refused.exitCode, 2);
    QCOMPARE(refused.lines, QStringList{});
    QVERIFY2(refused.err.contains(list + QStringLiteral(":2: not an http or https address")), qPrintable(refused.err));
    QVERIFY(!QFileInfo::exists(fresh));
}

void TestCollectItems::unknownOptionRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("a misspelt --collect-items")
        << QStringList{QStringLiteral("--colect-items"), QStringLiteral("items"), QStringLiteral("https://item.taobao.com/item.htm?id=1")};
    QTest::newRow("an option of no one") << QStringList{QStringLiteral("--frobnicate")};
    // offscreen is the value of -platform and must be passed over, so that the complaint is about
    // --verbos.
    QTest::newRow("a misspelt option after a Qt one")
        << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--verbos")};
}

// Before, an unknown option opened the window (here, with no display, Qt's abort).
void TestCollectItems::unknownOptionRefused()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir work;
    const QString before = QDir::currentPath();
    // Moved for the run and back before the checks, as in badUsage, since a failed check leaves
    // the function at once.
    QDir::setCurrent(work.path());
    const Finished finished = run(arguments);
    QDir::setCurrent(before);
    QCOMPARE(finished.exitCode, 2);
    QCOMPARE(finished.lines, QStringList{});
    // The message has to be the very start of standard error, so a warning printed before it, for
    // instance by Qt, fails the test.
    QVERIFY2(finished.err.startsWith(QStringLiteral("dudeda: 未知选项 / unknown option: ")), qPrintable(finished.err));
    QVERIFY2(finished.err.contains(QStringLiteral("\nUsage: dudeda [options]\n用法：dudeda [选项]\n")), qPrintable(finished.err));
    QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
}

// An empty second column means that every argument is accepted; otherwise it holds the argument to
// be complained about, exactly as typed.
void TestCollectItems::unknownOption_data()
{
    QTest::addColumn<QStringList>("arguments");  // after the program's name
    QTest::addColumn<QString>("unknown");
    QTest::newRow("none") << QStringList{} << QString();
    QTest::newRow("the program's own") << QStringList{"-h", "--help", "--help-all", "-v", "--version", "--verbose"} << QString();
    // The folder begins with a dash but stands where --collect-items expects its value, so it is
    // not looked up as an option.
    QTest::newRow("--collect-items with its folder and addresses")
        << QStringList{"--collect-items", "-odd-folder-name", "https://a/1"} << QString();
    QTest::newRow("--collect-items=folder") << QStringList{"--collect-items=items", "https://a/1"} << QString();
    // Both forms are covered: a value of its own that starts with a dash, and one joined with =.
    QTest::newRow("--from with its file, one that looks like an option too")
        << QStringList{"--collect-items", "items", "--from", "-odd-list.txt", "--from=-"} << QString();
    QTest::newRow("Qt's options with their values")
        << QStringList{"-platform", "xcb", "--style", "Fusion", "-stylesheet=a.qss", "-reverse"} << QString();
    QTest::newRow("the engine's common switches")
        << QStringList{"--disable-gpu", "--remote-debugging-port=9222", "--no-sandbox"} << QString();
    QTest::newRow("anything after --webEngineArgs") << QStringList{"--webEngineArgs", "--some-chromium-flag"} << QString();
    QTest::newRow("anything after --") << QStringList{"--", "--not-an-option"} << QString();
    // The known option before it is passed over, and the answer is the misspelt one.
    QTest::newRow("a misspelt option") << QStringList{"--verbose", "--versoin"} << QStringLiteral("--versoin");
    QTest::newRow("a Qt option's value is no option") << QStringList{"-style", "-odd"} << QString();
    QTest::newRow("a short option of no one") << QStringList{"-x"} << QStringLiteral("-x");
    // The same switch with two dashes is accepted in the row of engine switches above; the number
    // of dashes decides.
    QTest::newRow("an engine switch with one dash") << QStringList{"-disable-gpu"} << QStringLiteral("-disable-gpu");
}

void TestCollectItems::unknownOption()
{
    QFETCH(QStringList, arguments);
    // The function takes the list as QCoreApplication::arguments() gives it, with the program's
    // name first, so a name is put in front of the row's arguments.
    QTEST(UnknownOption(QStringList{QStringLiteral("dudeda")} + arguments), "unknown");
}

// A run whose only item fails writes nothing and makes no folder; the browser page it waits for
// is told on the standard error, and the engine's start-up block is not.
void TestCollectItems::folderMadeOnlyForAnItem()
{
    ItemSite site;
    QTemporaryDir target;
    // Two levels, and neither exists. The check below looks for the outer one, so a parent made
    // too early is caught as well.
    const QString folder = target.filePath(QStringLiteral("新/建"));
    const Finished finished = run({QStringLiteral("--collect-items"), folder, site.login()});
    QCOMPARE(finished.exitCode, 1);
    QCOMPARE(finished.lines.size(), 3);  // the item's line, the summary and its address as failed
    QCOMPARE(finished.lines[2], site.login());
    QVERIFY(!QFileInfo::exists(target.filePath(QStringLiteral("新"))));
    // The line break right after the address makes sure that nothing is appended to it and that
    // the notice is a line of its own.
    QVERIFY2(finished.err.contains(QStringLiteral("正在用浏览器读取 ") + site.login() + u'\n'), qPrintable(finished.err));
    QVERIFY2(!finished.err.contains(QStringLiteral("webenginecontext")), qPrintable(finished.err));
}

// Runs without a display like the others, so the help has to be printed and the program ended
// without opening a window. The lines are joined because the place of the option in the text
// doesn't matter.
void TestCollectItems::helpNamesIt()
{
    const Finished finished = run({QStringLiteral("--help")});
    QCOMPARE(finished.exitCode, 0);
    QVERIFY(finished.lines.join(u'\n').contains(QStringLiteral("--collect-items <folder>")));
}

// Each unwanted character becomes one U+FFFD, so the text keeps its length and the place of the
// character stays visible. The tab is let through, since it separates the status from the title.
void TestCollectItems::terminalLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("printed");
    const QString r = QStringLiteral("\uFFFD");
    QTest::newRow("plain text as it is") << QStringLiteral("完成\t连衣裙  主图 4") << QStringLiteral("完成\t连衣裙  主图 4");
    // Only the escape character is replaced. The rest of the sequence, [2J, stays as ordinary
    // text, because without its introducer a terminal does not act on it.
    QTest::newRow("an escape sequence") << QStringLiteral("a\x1b[2Jb") << (u'a' + r + QStringLiteral("[2Jb"));
    QTest::newRow("a window title (OSC ended by BEL)")
        << QStringLiteral("\x1b]0;pwned\x07x") << (r + QStringLiteral("]0;pwned") + r + u'x');
    QTest::newRow("a line break and a carriage return keep it one line")
        << QStringLiteral("a\nb\rc") << (u'a' + r + u'b' + r + u'c');
    QTest::newRow("NUL, backspace and DEL") << (QStringLiteral("a") + QChar(0) + QStringLiteral("b\bc\x7f")) << (u'a' + r + u'b' + r + u'c' + r);
    // The literal is in two pieces because a hex escape takes all the hex digits that follow:
    // written as one, \x9b2 would be a single character.
    QTest::newRow("C1 controls: CSI and NEL") << QString::fromUtf16(u"\x9b" u"2J\x85") << (r + QStringLiteral("2J") + r);
    // U+00A0 is the first character after the C1 range, which ends at U+009F, so this catches a
    // range that runs one too far.
    QTest::newRow("the character after C1 stays") << QString::fromUtf16(u"\xa0\xe9") << QString::fromUtf16(u"\xa0\xe9");
    // After U+202E a terminal that follows it shows the text backwards: gpj.exe would read as
    // exe.jpg, hiding the real ending.
    QTest::newRow("a right-to-left override") << QString::fromUtf16(u"a\u202Egpj.exe")
                                              << (u'a' + r + QStringLiteral("gpj.exe"));
    // Twelve characters: U+061C, U+200E and U+200F, the five from U+202A to U+202E and the four
    // from U+2066 to U+2069.
    QTest::newRow("every bidirectional control")
        << QString::fromUtf16(u"\u061C\u200E\u200F\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069")
        << r.repeated(12);
    // These lie directly beside the ranges of the row above: U+200D before U+200E, U+2029 before
    // U+202A, U+202F after U+202E, and U+2065 and U+206A around the last four. A range one too
    // wide on those sides would replace one of them.
    QTest::newRow("neighbours of the bidirectional controls stay")
        << QString::fromUtf16(u"\u200D\u2029\u202F\u2065\u206A") << QString::fromUtf16(u"\u200D\u2029\u202F\u2065\u206A");
}

void TestCollectItems::terminalLine()
{
    QFETCH(QString, line);
    QTEST(TerminalLine(line), "printed");
}

// The program's own text of several lines keeps its line breaks, and only them.
void TestCollectItems::terminalText()
{
    // Both line feeds stay, while the escape and the carriage return become U+FFFD. So CR LF comes
    // out as a replacement character and a line feed, not as a plain line break.
    QCOMPARE(TerminalText(QStringLiteral("Usage:\n  a\x1b[1m\r\n")), QStringLiteral("Usage:\n  a\uFFFD[1m\uFFFD\n"));
}

// A title full of terminal controls, raw and as character references (which the title reader
// decodes), reaches standard output only as visible characters: no escape, no bell, no line of
// its own, no right-to-left override.
void TestCollectItems::hostileTitleReachesNoTerminal()
{
    ItemSite site;
    QTemporaryDir target;
    const Finished finished = run({QStringLiteral("--collect-items"), target.path(), site.hostileTitle()});

    QCOMPARE(finished.exitCode, 0);
    const QString out = finished.lines.join(u'\n');
    // The item's line and the summary. A line break from the title that got through would make a
    // third, which is why the loop at the end need not look for line feeds.
    QCOMPARE(finished.lines.size(), 2);
    // The two replacement characters stand where the escape and the bell were, around the text of
    // the window title sequence.
    QVERIFY2(finished.lines[0].startsWith(QStringLiteral("完成\t\uFFFD]0;pwned\uFFFD")), qPrintable(out));
    QVERIFY2(finished.lines[0].contains(QStringLiteral("\uFFFD[2J\uFFFD[H")), qPrintable(out));
    QCOMPARE(finished.lines[1], QStringLiteral("共 1 个宝贝，完成 1 个，失败 0 个。"));
    // Standard error is searched too, since notices and failures are printed there and may carry
    // text from a page.
    for (const char16_t c : {u'\x1b', u'\x07', u'\r', u'\u202E'})
        QVERIFY2(!out.contains(QChar(c)) && !finished.err.contains(QChar(c)), qPrintable(out));
}

// Supplies main, which runs the slots of the class. The generated moc file has to be included
// below it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestCollectItems)
#include "test_collect_items.moc"
