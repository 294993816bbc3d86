// Times what the user waits for in the real window: the page harvest of ② 解析图片 from the click
// to the count box and on to the gallery, beside curl fetching the same pictures, over HTTP/1.1
// and over HTTPS + HTTP/2; the window's memory during a harvest and a save of large pictures and
// of many pictures whose header no reader knows; the program's start-up; and the whole-item
// collection of `dudeda --collect-items` beside curl fetching the same pictures.
//
// Runs under a display (xvfb-run); scripts/bench builds it and runs every part.

#include "bench_window.h"
#include "curl_run.h"
#include "figures.h"
#include "https_run.h"
#include "item_run.h"
#include "picture_server.h"
#include "process_stats.h"
#include "scene_backend.h"
#include "startup.h"

#include "main_window.h"

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QScreen>
#include <QWebEngineProfile>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Besides being the number of shop pictures the server is started with, this is the upper limit
// for the pictures of a --cases pair and of the HTTPS case.
constexpr int kShopPictures = 400;
constexpr int kLargeDistinct = 6;   // the 4 MB pictures are these, each under many addresses
constexpr int kSettleMs = 1500;     // the browsing pane's page comes to rest before the click

// The flush makes each line visible while the next run is still going, also when the output goes
// to a pipe or a file.
void Print(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

// Whole units of 1048576 bytes: 157286400 gives "150". Differences from the idle figure pass
// through here too and may come out negative.
QString MB(std::int64_t bytes)
{
    return QString::number(double(bytes) / 1048576.0, 'f', 0);
}

// A number for addresses that no cache has seen in this process.
int NextRun()
{
    // One counter for the whole process: Timing and Memory call this, and ItemTiming and
    // HttpsTiming get it as their nextRun, so no two parts build addresses with the same number.
    // The first number is 1.
    static int run = 0;
    return ++run;
}

// One line of the timing table: how many shop pictures the page shows and how late the server
// sends every answer.
struct Case {
    int pictures = 0;
    int delayMs = 0;
};

// "120:50,120:0" gives {120, 50} and {120, 0}. One bad pair empties the whole list, which main
// reports as an option out of range; nothing is dropped quietly except empty pieces between
// commas. A pair given twice is measured twice.
QList<Case> ParseCases(const QString& text)
{
    QList<Case> cases;
    for (const QString& item : text.split(u',', Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(u':');
        bool a = false;
        bool b = false;
        // value() gives an empty string for a part that is not there, so "120" alone fails at the
        // second toInt rather than reading past the list.
        const Case c{parts.value(0).toInt(&a), parts.value(1).toInt(&b)};
        if (parts.size() != 2 || !a || !b || c.pictures < 1 || c.pictures > kShopPictures || c.delayMs < 0 || c.delayMs > 1000)
            return {};
        cases.append(c);
    }
    return cases;
}

// The prefix ends in a slash and the numbers start at 0: "/r3/d50/pic/shop/" with a count of 2
// gives .../0.jpg and .../1.jpg.
QStringList PictureAddresses(const PictureServer& server, const QString& prefix, int count)
{
    QStringList addresses;
    for (int i = 0; i < count; ++i)
        addresses.append(server.url(QStringLiteral("%1%2.jpg").arg(prefix).arg(i)));
    return addresses;
}

// The harvest at each case, runs times, with curl after each harvest over the same pictures.
int Timing(QWebEngineProfile& profile, const PictureServer& server, const QList<Case>& cases, int runs, bool marks, const QString& screenshot)
{
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty())
        Print(QStringLiteral("curl is not installed (apt-get install curl): no comparison"));
    // The figures of one case, one entry in each vector for each harvest that succeeded. The two
    // curl vectors may be shorter, or empty when curl is missing or fails.
    struct Row {
        Case c;
        std::vector<double> box, gallery, painted, own, engine, ownGallery, engineGallery, curl, curlCpu;
        int rows = 0;
    };
    std::vector<Row> table;
    bool allOk = true;
    for (const Case& c : cases) {
        // The braces follow the order of Row's fields, so a vector added to Row needs one more
        // pair here.
        Row row{c, {}, {}, {}, {}, {}, {}, {}, {}, {}, 0};
        Print(QStringLiteral("\n%1 pictures, every answer %2 ms late").arg(c.pictures).arg(c.delayMs));
        for (int run = 0; run < runs; ++run) {
            // The profile is shared by all windows and keeps a cache; with a new number in the
            // path, the pictures of this run cannot come from an earlier run.
            const QString base = QStringLiteral("/r%1/d%2/").arg(NextRun()).arg(c.delayMs);
            // A new window for each run, gone at the end of the loop's body, so no harvest starts
            // with the gallery of the one before.
            BenchWindow bench(&profile, {server.pid()});
            if (!bench.ready() || !bench.loadPage(server.url(base + QStringLiteral("page/shop/%1.html").arg(c.pictures)), kSettleMs)) {
                Print(QStringLiteral("  run %1: the page did not load").arg(run + 1));
                allOk = false;
                // Gives up the remaining runs of this case only. The runs already measured still
                // enter the table, the next case goes on, and the result becomes 1.
                break;
            }
            const HarvestFigures h = bench.harvest();
            if (!h.ok) {
                Print(QStringLiteral("  run %1: %2").arg(run + 1).arg(h.problem));
                allOk = false;
                break;
            }
            // Window id 0 grabs the whole screen. Each run writes to the same file name, so the
            // last harvest's picture is the one that remains.
            if (!screenshot.isEmpty())
                QGuiApplication::primaryScreen()->grabWindow(0).save(screenshot);
            row.box.push_back(h.clickToBox);
            row.gallery.push_back(h.boxToGallery);
            row.painted.push_back(h.boxToPainted);
            row.own.push_back(h.ownCpu);
            row.engine.push_back(h.engineCpu);
            row.ownGallery.push_back(h.ownCpuGallery);
            row.engineGallery.push_back(h.engineCpuGallery);
            row.rows = h.rows;
            QString line = QStringLiteral("  run %1: click→box %2 s (CPU: program %3 s, WebEngine %4 s); box→gallery loaded %5 s, "
                                          "painted %6 s (CPU to loaded: program %7 s, WebEngine %8 s); %9 rows")
                               .arg(run + 1).arg(S(h.clickToBox), S(h.ownCpu), S(h.engineCpu), S(h.boxToGallery),
                                                 S(h.boxToPainted), S(h.ownCpuGallery), S(h.engineCpuGallery)).arg(h.rows);
            // The three moments come from the harvest itself and are printed with milliseconds, so
            // that a profile recorded on the same clock can be cut at them.
            if (marks)
                line += QStringLiteral("; monotonic click %1 box %2 gallery %3")
                            .arg(h.clickMono, 0, 'f', 3).arg(h.boxMono, 0, 'f', 3).arg(h.galleryMono, 0, 'f', 3);
            // curl starts after the harvest has ended, so the two do not compete for the processor
            // or the server. It asks for the harvest's own addresses, which is no advantage: curl
            // does not read WebEngine's cache.
            if (!curl.isEmpty()) {
                QTemporaryDir folder;
                const CurlResult r = RunCurl(curl, PictureAddresses(server, base + QStringLiteral("pic/shop/"), c.pictures), folder.path());
                if (r.ok) {
                    row.curl.push_back(r.seconds);
                    row.curlCpu.push_back(r.cpuSeconds);
                    line += QStringLiteral("; curl %1 s (CPU %2 s)").arg(S(r.seconds), S(r.cpuSeconds));
                } else {
                    // A failed curl run leaves a gap in the comparison but does not change the
                    // result; the harvest's figures count all the same.
                    line += QStringLiteral("; curl: %1").arg(r.problem);
                }
            }
            Print(line);
        }
        // Reached after a break as well, so the row may hold fewer runs than were asked for, or
        // none.
        table.push_back(row);
    }

    Print(QStringLiteral("\nmedians of %1 run(s); CPU is user + system seconds during click → box").arg(runs));
    Print(QStringLiteral("| pictures | delay | click → box | box → gallery loaded | box → gallery painted | curl | harvest/curl | goal | program CPU | WebEngine CPU | curl CPU |"));
    Print(QStringLiteral("|---:|---:|---:|---:|---:|---:|---:|---|---:|---:|---:|"));
    for (const Row& row : table) {
        // No harvest of this case succeeded, so there is nothing to take a median of; its failure
        // has been printed above.
        if (row.box.empty())
            continue;
        const double harvest = Median(row.box);
        const double curlSeconds = Median(row.curl);
        // The goal for harvest/curl depends on the delay: with curl at 2.0 s, 1.2 stands for 2.4 s
        // when answers are late and 1.5 for 3.0 s when they are not.
        const double goal = row.c.delayMs > 0 ? 1.2 : 1.5;
        const auto [ratio, verdict] = RatioAgainst(harvest, curlSeconds, goal);
        // The picture count and the delay fill %1 and %2; the nine strings then fill %3 to %11 in
        // a single call, so their order must match the header's columns.
        Print(QStringLiteral("| %1 | %2 ms | %3 s | %4 s | %5 s | %6 s | %7 | %8 | %9 s | %10 s | %11 s |")
                  .arg(row.c.pictures).arg(row.c.delayMs)
                  .arg(S(harvest), S(Median(row.gallery)), S(Median(row.painted)), curlSeconds > 0 ? S(curlSeconds) : QStringLiteral("–"),
                       ratio, verdict, S(Median(row.own)), S(Median(row.engine)),
                       row.curlCpu.empty() ? QStringLiteral("–") : S(Median(row.curlCpu))));
    }
    return allOk ? 0 : 1;
}

// The pictures of a memory run: the server's set and what its pictures are, for the table.
struct MemorySet {
    // Becomes a part of the page's path, page/<name>/<count>.html, so it must be a set the server
    // knows.
    QString name;
    // Follows the number of pictures in the table's headings, hence its wording in the plural.
    QString description;
};

// Peak resident memory of the program's process during a harvest and a save of the set's pictures.
int Memory(QWebEngineProfile& profile, const PictureServer& server, int pictures, const MemorySet& set)
{
    // No delay: this part measures memory, and the waiting would only make it longer.
    const QString base = QStringLiteral("/r%1/d0/").arg(NextRun());
    BenchWindow bench(&profile, {server.pid()});
    if (!bench.ready() || !bench.loadPage(server.url(base + QStringLiteral("page/%1/%2.html").arg(set.name).arg(pictures)), 3000)) {
        Print(QStringLiteral("the page did not load"));
        return 1;
    }
    // The baseline of every "above idle" figure. It is taken with the page loaded and at rest, so
    // the browser's own start and the page do not count as the harvest's.
    const std::int64_t idle = ResidentBytes();
    // Must be read before the reset below, which wipes the peak reached so far.
    const std::int64_t idlePeak = PeakResidentBytes();
    // The kernel's peak only ever rises by itself. Without the reset, a higher peak from the
    // start-up would be reported as the harvest's, so a system that refuses it ends the part here.
    if (!ResetPeakResident()) {
        Print(QStringLiteral("the peak of resident memory cannot be reset here (/proc/self/clear_refs)"));
        return 1;
    }
    const HarvestFigures h = bench.harvest(true);
    // The harvest reports its two stretches, click to box and box to gallery, one by one; the peak
    // of the whole is the larger of them.
    const std::int64_t harvestPeak = std::max(h.peakToBox, h.peakToGallery);
    const std::int64_t afterHarvest = ResidentBytes();
    // Starts the peak anew, or the save would inherit the harvest's.
    ResetPeakResident();
    QTemporaryDir folder;
    const SaveFigures s = bench.save(folder.path());
    // Read right after the save and before any table is built, so only the save lies between the
    // reset and this figure.
    const std::int64_t savePeak = PeakResidentBytes();

    // 150 × 1024 × 1024 = 157286400 bytes, allowed on top of the idle figure and not in total.
    constexpr std::int64_t bound = 150LL * 1024 * 1024;
    // With 300 MB idle, a peak of 450 MB is "met" and one of 451 MB is not.
    const auto verdict = [&](std::int64_t peak) {
        return peak - idle <= bound ? QStringLiteral("met") : QStringLiteral("NOT MET");
    };
    Print(QStringLiteral("\n%1 %2, no delay; resident memory of the program's process (VmRSS / VmHWM)").arg(pictures).arg(set.description));
    Print(QStringLiteral("| %1 %2 | MB | above idle | bound |").arg(pictures).arg(set.description));
    Print(QStringLiteral("|---|---:|---:|---|"));
    Print(QStringLiteral("| idle window, page loaded (VmRSS) | %1 | | |").arg(MB(idle)));
    Print(QStringLiteral("| peak since start, before the harvest | %1 | | |").arg(MB(idlePeak)));
    Print(QStringLiteral("| peak during the harvest (click → gallery) | %1 | %2 | ≤ 150 %3 |")
              .arg(MB(harvestPeak), MB(harvestPeak - idle), verdict(harvestPeak)));
    Print(QStringLiteral("| … of which click → count box | %1 | %2 | |").arg(MB(h.peakToBox), MB(h.peakToBox - idle)));
    Print(QStringLiteral("| … of which count box → gallery (WebEngine's network service runs in this process) | %1 | %2 | |")
              .arg(MB(h.peakToGallery), MB(h.peakToGallery - idle)));
    Print(QStringLiteral("| after the harvest (VmRSS) | %1 | %2 | |").arg(MB(afterHarvest), MB(afterHarvest - idle)));
    Print(QStringLiteral("| peak during the save | %1 | %2 | ≤ 150 %3 |").arg(MB(savePeak), MB(savePeak - idle), verdict(savePeak)));
    Print(QStringLiteral("harvest: %1 (click→box %2 s, box→gallery %3 s, %4 rows); save: %5 (%6 s, %7 files: %8)")
              .arg(h.ok ? QStringLiteral("ok") : h.problem, S(h.clickToBox), S(h.boxToGallery)).arg(h.rows)
              .arg(s.ok ? QStringLiteral("ok") : s.problem, S(s.seconds)).arg(s.files).arg(s.message));
    // Both the harvest and the save must have worked. The memory bound is reported in the table
    // only and does not make the result 1.
    return h.ok && s.ok ? 0 : 1;
}

// main passes the value of --screenshot as referencePath, so that one option serves both the
// harvest and the start-up.
int Startup(const QString& program, int launches, const QString& referencePath)
{
    const StartupFigures figures = MeasureStartup(program, launches, referencePath);
    // Copied into the std::vector that Median is given throughout this program.
    std::vector<double> values(figures.seconds.cbegin(), figures.seconds.cend());
    QString runs;
    for (double value : values)
        runs += S(value) + u' ';
    QString firsts;
    for (double value : figures.firstPaint)
        firsts += S(value) + u' ';
    // Printed before the check for a problem, so launches that were measured before something
    // failed are still shown.
    Print(QStringLiteral("\nstart-up of %1 to its painted window with the home page: %2s (first pixels of the window: %3s)")
              .arg(program, runs.trimmed(), firsts.trimmed()));
    // Ends without the table: a median over an incomplete set of launches would look like a
    // result.
    if (!figures.problem.isEmpty()) {
        Print(QStringLiteral("start-up: %1").arg(figures.problem));
        return 1;
    }
    const double median = Median(values);
    std::vector<double> firstValues(figures.firstPaint.cbegin(), figures.firstPaint.cend());
    Print(QStringLiteral("| start-up, median of %1 launches | s | goal |").arg(values.size()));
    Print(QStringLiteral("|---|---:|---|"));
    // The 1.5 s goal only picks the word in the table; a slow start-up still returns 0.
    Print(QStringLiteral("| process start → window painted with the home page | %1 | ≤ 1.5 %2 |")
              .arg(S(median), median <= 1.5 ? QStringLiteral("met") : QStringLiteral("NOT MET")));
    Print(QStringLiteral("| process start → first pixels of the window | %1 | |").arg(S(Median(firstValues))));
    std::vector<double> cpuValues(figures.cpuSeconds.cbegin(), figures.cpuSeconds.cend());
    Print(QStringLiteral("| CPU seconds of the program and WebEngine's processes until painted | %1 | |").arg(S(Median(cpuValues))));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // Every transfer here goes to 127.0.0.1 directly, whatever proxy the environment names.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
    // curl and other children inherit this environment, so the setting reaches them as well as
    // this process.
    qputenv("no_proxy", "*");

    // Searched by hand because the display platform has to be chosen before QApplication exists,
    // while the command line parser runs only after it.
    const bool serving = std::any_of(argv + 1, argv + argc, [](const char* a) { return QByteArrayView(a) == "--serve"; });
    if (serving) {
        // The server only paints pictures, the first time: no display needed.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The benchmark's own profile, settings and caches stay out of the user's folders.
    QTemporaryDir home;
    // Set before QApplication and the profile look up their folders, and inherited by the programs
    // that --items and --startup launch. The folder is declared ahead of the application and the
    // profile, so it is removed only after both are gone.
    if (!serving) {
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
    }
    // Qt WebEngine needs shared OpenGL contexts, and Qt takes this attribute only before the
    // application object is made.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("bench_window"));
    // The web panes drawn as the program draws them on this machine.
    if (!serving)
        ChooseSceneBackend();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the real window's harvest, memory and start-up."));
    parser.addHelpOption();
    const QCommandLineOption serve(QStringLiteral("serve"), QStringLiteral("Be the picture server (used by the benchmark itself)."));
    // The default is worked out here, while the current folder is still the one the benchmark was
    // started in.
    const QCommandLineOption folder(QStringLiteral("pictures-dir"), QStringLiteral("Where the generated pictures are kept."),
                                    QStringLiteral("DIR"), QDir::current().filePath(QStringLiteral("bench-pictures")));
    // This count and the next are read only with --serve; the benchmark itself starts its server
    // with the two constants.
    const QCommandLineOption shop(QStringLiteral("shop-pictures"), QStringLiteral("Distinct shop pictures."),
                                  QStringLiteral("N"), QString::number(kShopPictures));
    const QCommandLineOption large(QStringLiteral("large-pictures"), QStringLiteral("Distinct 4 MB pictures."),
                                   QStringLiteral("N"), QString::number(kLargeDistinct));
    const QCommandLineOption timing(QStringLiteral("timing"), QStringLiteral("Time the harvest at each case."));
    // The default crosses two page sizes with a delay of 50 ms and none, which brings both goals
    // of the timing table into play.
    const QCommandLineOption cases(QStringLiteral("cases"), QStringLiteral("pictures:delay-ms pairs, comma-separated."),
                                   QStringLiteral("LIST"), QStringLiteral("120:50,120:0,400:50,400:0"));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Runs of each case; the median counts (1 to 9)."),
                                  QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption memory(QStringLiteral("memory"), QStringLiteral("Peak memory of a harvest and a save of N 4 MB pictures."),
                                    QStringLiteral("N"));
    const QCommandLineOption startup(QStringLiteral("startup"), QStringLiteral("Time the start-up of that program executable."),
                                     QStringLiteral("PROGRAM"));
    const QCommandLineOption launches(QStringLiteral("launches"), QStringLiteral("Measured launches for the start-up (1 to 15)."),
                                      QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption marksOption(QStringLiteral("marks"),
                                         QStringLiteral("Print the moments of each harvest on the monotonic clock (to cut a profile)."));
    // Together with --startup this names the reference file given to MeasureStartup instead.
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
                                              QStringLiteral("Save the screen after each harvest to that file (to see the panes)."),
                                              QStringLiteral("FILE"));
    const QCommandLineOption memoryUnknown(
        QStringLiteral("memory-unknown"),
        QStringLiteral("Peak memory of a harvest and a save of N pictures of 300 KB whose header no image reader knows."),
        QStringLiteral("N"));
    const QCommandLineOption https(QStringLiteral("https"),
                                   QStringLiteral("Time the harvest over HTTPS + HTTP/2 beside curl --http2 (node and openssl needed)."));
    const QCommandLineOption httpsPictures(QStringLiteral("https-pictures"), QStringLiteral("Pictures of the HTTPS case (1 to 400)."),
                                           QStringLiteral("N"), QStringLiteral("400"));
    const QCommandLineOption httpsDelay(QStringLiteral("https-delay"), QStringLiteral("Delay of every answer of the HTTPS case, ms."),
                                        QStringLiteral("MS"), QStringLiteral("100"));
    const QCommandLineOption httpsStreams(QStringLiteral("https-streams"),
                                          QStringLiteral("The HTTPS server's stream limit a connection."), QStringLiteral("N"),
                                          QStringLiteral("128"));
    // The default is a string literal that the build must define as DUDEDA_TEST_SUPPORT_DIR.
    const QCommandLineOption support(QStringLiteral("support-dir"),
                                     QStringLiteral("The folder of make_test_ca.sh and h2_server.js (the sources' tests/support)."),
                                     QStringLiteral("DIR"), QString::fromUtf8(DUDEDA_TEST_SUPPORT_DIR));
    const QCommandLineOption items(QStringLiteral("items"),
                                   QStringLiteral("Time the whole-item collection of that program executable (--collect-items) beside curl."),
                                   QStringLiteral("PROGRAM"));
    // With the default of 20 and both kinds of page, each kind collects 20 × 26 = 520 pictures a
    // run.
    const QCommandLineOption itemCount(QStringLiteral("item-count"), QStringLiteral("Items of the whole-item collection (1 to 1000)."),
                                       QStringLiteral("N"), QStringLiteral("20"));
    const QCommandLineOption itemDelay(QStringLiteral("item-delay"), QStringLiteral("Delay of every answer of the whole-item collection, ms."),
                                       QStringLiteral("MS"), QStringLiteral("50"));
    const QCommandLineOption itemPages(QStringLiteral("item-pages"),
                                       QStringLiteral("The item pages of the whole-item collection: taobao, 1688 or both (one batch each)."),
                                       QStringLiteral("KIND"), QStringLiteral("both"));
    // An option left out of this list would be refused as unknown by process(), and asking the
    // parser for its value would find nothing.
    parser.addOptions({serve, folder, shop, large, timing, cases, runs, memory, startup, launches, marksOption, screenshotOption,
                       items, itemCount, itemDelay, itemPages, memoryUnknown, https, httpsPictures, httpsDelay, httpsStreams, support});
    // Ends the program by itself on --help or on an option it does not know, so the code below
    // sees only known ones.
    parser.process(app);

    // Made absolute before the current folder changes further down; a relative name would then
    // point into the temporary folder.
    const QString pictureFolder = QDir(parser.value(folder)).absolutePath();
    // In this role the process is the picture server and nothing else. It must leave here, before
    // the code below would start a server of its own.
    if (parser.isSet(serve))
        return ServeMain(pictureFolder, parser.value(shop).toInt(), parser.value(large).toInt());

    // Runs alone: it returns before the picture server and the profile exist, so other parts named
    // on the same command line are not run.
    if (parser.isSet(startup)) {
        const int count = parser.value(launches).toInt();
        // Text that is not a number becomes 0 and falls below the lower limit.
        if (count < 1 || count > 15) {
            Print(QStringLiteral("bench_window: --launches is out of range"));
            return 2;
        }
        return Startup(QFileInfo(parser.value(startup)).absoluteFilePath(), count, parser.value(screenshotOption));
    }

    const QList<Case> caseList = ParseCases(parser.value(cases));
    const int runCount = parser.value(runs).toInt();
    // 0 stands for "not asked for". The range check below therefore looks at this number, and at
    // unknownPictures, only when its option is set.
    const int memoryPictures = parser.isSet(memory) ? parser.value(memory).toInt() : 0;
    const int itemTotal = parser.value(itemCount).toInt();
    const int itemDelayMs = parser.value(itemDelay).toInt();
    const QString itemKinds = parser.value(itemPages);
    const int unknownPictures = parser.isSet(memoryUnknown) ? parser.value(memoryUnknown).toInt() : 0;
    // Filled by position: pictures, delay, streams.
    const HttpsCase httpsCase{parser.value(httpsPictures).toInt(), parser.value(httpsDelay).toInt(), parser.value(httpsStreams).toInt()};
    // Checks the options of every part, also of parts that will not run; the defaults pass. Status
    // 2 marks a wrong command line, 1 a part that failed.
    if (caseList.isEmpty() || runCount < 1 || runCount > 9 || (parser.isSet(memory) && (memoryPictures < 1 || memoryPictures > 1000))
        || itemTotal < 1 || itemTotal > 1000 || itemDelayMs < 0 || itemDelayMs > 1000
        || (itemKinds != u"taobao" && itemKinds != u"1688" && itemKinds != u"both")
        || (parser.isSet(memoryUnknown) && (unknownPictures < 1 || unknownPictures > 5000))
        || httpsCase.pictures < 1 || httpsCase.pictures > kShopPictures || httpsCase.delayMs < 0 || httpsCase.delayMs > 1000
        || httpsCase.maxStreams < 1 || httpsCase.maxStreams > 1000) {
        Print(QStringLiteral("bench_window: an option is out of range; see --help"));
        return 2;
    }

    // Named from the folder the benchmark was started in.
    const QString itemProgram = parser.isSet(items) ? QFileInfo(parser.value(items)).absoluteFilePath() : QString();

    // The window works in a folder of its own: its probe file and gallery page go there.
    QTemporaryDir work;
    // From here on relative names point into this temporary folder, which is why the picture
    // folder and the item program were made absolute first.
    QDir::setCurrent(work.path());
    // Gets this very executable's path to run as the server, along with the picture folder and the
    // numbers of distinct pictures.
    PictureServer server(QCoreApplication::applicationFilePath(), pictureFolder, kShopPictures, kLargeDistinct);
    // A port of 0 or less is how the server object tells that no server came up; every address
    // below needs the port.
    if (server.port() <= 0) {
        Print(QStringLiteral("bench_window: the picture server did not start"));
        return 1;
    }
    // As the program does: a named profile on disk, so the gallery finds the pictures in its cache.
    QWebEngineProfile profile(QStringLiteral("bench"));
    // Inside the temporary home, so the profile starts empty each time the benchmark is started.
    profile.setPersistentStoragePath(home.filePath(QStringLiteral("browser")));

    // The parts run one after another, each whether or not an earlier one failed, and std::max
    // keeps the worst status.
    int status = 0;
    // Tested against the other kind, so that "taobao" and "both" pass here, and "1688" and "both"
    // at the next check.
    if (parser.isSet(items) && itemKinds != u"1688")
        status = ItemTiming(server, itemProgram, ItemPageKind::Taobao, itemTotal, itemDelayMs, runCount, NextRun);
    if (parser.isSet(items) && itemKinds != u"taobao")
        status = std::max(status, ItemTiming(server, itemProgram, ItemPageKind::Offer1688, itemTotal, itemDelayMs, runCount, NextRun));
    if (parser.isSet(memory))
        status = std::max(status, Memory(profile, server, memoryPictures, {QStringLiteral("large"), QStringLiteral("pictures of about 4 MB")}));
    if (parser.isSet(memoryUnknown))
        status = std::max(status, Memory(profile, server, unknownPictures,
                                         {QStringLiteral("unknown"), QStringLiteral("pictures of 300 KB whose header no reader knows")}));
    if (parser.isSet(https))
        status = std::max(status, HttpsTiming(profile, server, parser.value(support), pictureFolder, httpsCase, runCount, NextRun));
    // The timing is also the default: it runs when asked for or when no other part is named.
    // "--memory 200" alone leaves it out; "--memory 200 --timing" measures the memory first and
    // then the times.
    if (parser.isSet(timing) || (!parser.isSet(memory) && !parser.isSet(memoryUnknown) && !parser.isSet(items) && !parser.isSet(https)))
        status = std::max(status, Timing(profile, server, caseList, runCount, parser.isSet(marksOption), parser.value(screenshotOption)));
    return status;
}
