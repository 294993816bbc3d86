// dudeda --item-links run as a user runs it, with no display: the shop list fixture, built by its
// script, opened through the marketplace proxy (the program follows the system's proxy settings,
// here http_proxy), printed as canonical item links one a line; a page without links, a page that
// cannot be opened, and bad usage.

#include "command_line.h"
#include "item_list_site.h"
#include "marketplace_proxy.h"
#include "test_server.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Checks the link-listing command end to end and its argument reader on its own. Most tests start
// the built program through run(), which sets the environment, waits for the exit and hands back a
// Finished to compare. The Ctrl-C test drives its own QProcess, because it must signal the program
// while it still runs. The command line table instead calls ReadCommandLine inside the test
// process, with no child and no network. The child processes share one home folder, so
// initTestCase checks that it could be made before anything starts.
struct Finished {
    // Stays -1 when the program did not start, ran out of time or crashed, so a test that expects
    // 0, 1 or 2 fails on such a run.
    int exitCode = -1;
    QStringList lines;  // standard output, line by line
    QString err;
};

} // namespace

class TestItemLinksCommand final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void printsTheLinksOfAListBuiltByScript();
    void pageWithoutLinks();
    void pageThatCannotBeOpened();
    void stoppedByCtrlC();
    void readCommandLine_data();
    void readCommandLine();
    void badUsageOfTheProgram();

private:
    QProcessEnvironment environment(const QString& proxy) const;
    Finished run(const QStringList& arguments, const QString& proxy = {});
    // Lives as long as the test object, so data, cache and settings that one run of the program
    // leaves there are present for the next.
    QTemporaryDir home_;
};

void TestItemLinksCommand::initTestCase()
{
    QVERIFY(home_.isValid());
}

// No display, a home of the test's own, and the marketplace proxy as the system's proxy.
QProcessEnvironment TestItemLinksCommand::environment(const QString& proxy) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Names of environment variables are case-sensitive on Unix, so both spellings of the proxy
    // variables go; one left over from the caller could send the requests elsewhere. The desktop
    // names go too, because Chromium chooses where to read the system's proxy settings by the
    // desktop it finds.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "no_proxy", "NO_PROXY", "http_proxy",
                             "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home_.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
    // Lets the browser engine start where Chromium's sandbox cannot, for example as root in a
    // container.
    environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    if (proxy.isEmpty()) {
        environment.insert(QStringLiteral("no_proxy"), QStringLiteral("*"));
    } else {
        environment.insert(QStringLiteral("http_proxy"), proxy);
        environment.insert(QStringLiteral("https_proxy"), proxy);
    }
    environment.insert(QStringLiteral("DUDEDA_ITEM_PAGE_WAIT_MS"), QStringLiteral("20000"));
    return environment;
}

Finished TestItemLinksCommand::run(const QStringList& arguments, const QString& proxy)
{
    QProcess process;
    process.setProcessEnvironment(environment(proxy));
    process.start(QStringLiteral(DUDEDA_BINARY), arguments);
    Finished finished;
    // waitForFinished also returns false when the program could not be started. On this path the
    // output is dropped and the default Finished goes back; a process that still runs is killed
    // when the QProcess is destroyed.
    if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit)
        return finished;
    finished.exitCode = process.exitCode();
    // The last newline would leave an empty piece after it: "a\nb\n" gives two lines, not three.
    // No output at all gives an empty list, which the tests compare with QStringList{}.
    finished.lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    finished.err = QString::fromUtf8(process.readAllStandardError());
    return finished;
}

// The whole list, after both rounds of the page's script, and nothing else on the standard output:
// what --collect-items --from - reads.
void TestItemLinksCommand::printsTheLinksOfAListBuiltByScript()
{
    // Must outlive the run below and have its pages before it, since the program asks for them
    // while run() blocks.
    MarketplaceProxy proxy;
    ServeShopList(proxy);
    const Finished finished = run({QStringLiteral("--item-links"), ShopListAddress()}, proxy.address());
    QCOMPARE(finished.exitCode, 0);
    // Compares order and number as well, so a repeated link or a stray line of log on the standard
    // output fails here.
    QCOMPARE(finished.lines, ShopListLinks());
    QVERIFY2(!finished.err.contains(QStringLiteral("本页没有找到宝贝链接")), qPrintable(finished.err));
    // Shows that the request really came through the proxy, and that the page was loaded once, not
    // again for the second round of its script.
    QCOMPARE(proxy.hits("shop123.taobao.com", "/search.htm"), 1);
}

// A page that opened but lists no item is no failure: nothing on the standard output, a word on
// the standard error.
void TestItemLinksCommand::pageWithoutLinks()
{
    MarketplaceProxy proxy;
    // Both anchors are well-formed links within the marketplace, one to a category and one to a
    // search. The empty result therefore shows that links are sorted out by kind, not just that a
    // page without anchors gives nothing.
    proxy.page("shop123.taobao.com", "/empty.htm",
               "<html><body><a href=\"https://shop123.taobao.com/category-1.htm\">分类</a>"
               "<a href=\"https://s.taobao.com/search?q=x\">搜索</a></body></html>");
    const Finished finished =
        run({QStringLiteral("--item-links"), QStringLiteral("http://shop123.taobao.com/empty.htm")}, proxy.address());
    QCOMPARE(finished.exitCode, 0);
    QCOMPARE(finished.lines, QStringList{});
    QVERIFY2(finished.err.contains(QStringLiteral("本页没有找到宝贝链接")), qPrintable(finished.err));
}

void TestItemLinksCommand::pageThatCannotBeOpened()
{
    const QString address = QStringLiteral("http://127.0.0.1:%1/shop.htm").arg(RefusingPort());
    // Run without a proxy, so the connection itself fails; through a proxy, the program might get
    // an error page as an answer instead.
    const Finished finished = run({QStringLiteral("--item-links"), address});
    // Status 1 keeps a failed page apart from an empty one, which ends with 0, and from bad usage,
    // which ends with 2.
    QCOMPARE(finished.exitCode, 1);
    QCOMPARE(finished.lines, QStringList{});
    QVERIFY2(finished.err.contains(QStringLiteral("页面未能打开")) && finished.err.contains(address), qPrintable(finished.err));
}

// Ctrl-C while the page is still being waited for ends the run at once, as a shell tells it.
void TestItemLinksCommand::stoppedByCtrlC()
{
    // Declared before the process, so it is destroyed after it: if a check returns early, the
    // program is killed first and its connection drops, which lets the handler below end.
    TestServer server;
    // A page that never finishes its answer.
    server.http().Get("/slow.htm", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/html", [](size_t offset, httplib::DataSink& sink) {
            // The offset counts the bytes sent so far, so it is 0 only on the first call. That
            // call writes the 12 bytes of the two tags; later calls find offset 12 and send
            // nothing, and the answer stays open.
            if (offset == 0)
                sink.write("<html><body>", 12);
            // Keeps the handler from spinning, and bounds to about 100 ms the time until it sees
            // that the client has gone and ends the answer.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return sink.is_writable();
        });
    });
    QProcess process;
    process.setProcessEnvironment(environment({}));
    process.start(QStringLiteral(DUDEDA_BINARY), {QStringLiteral("--item-links"), server.url(QStringLiteral("/slow.htm"))});
    QVERIFY(process.waitForStarted());
    // The signal must wait for the request to arrive. Sent earlier, it could hit the program while
    // it is still starting, and the test would not show what happens during the wait for a page.
    QTRY_VERIFY_WITH_TIMEOUT(server.hits("/slow.htm") > 0, 60'000);
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(30'000));
    // QProcess reports a process that a signal killed as CrashExit, so NormalExit shows that the
    // program took the signal itself and left by its own exit.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // SIGINT is 2, so the status is 130.
    QCOMPARE(process.exitCode(), 128 + SIGINT);
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
}

void TestItemLinksCommand::readCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");  // after the program's name
    QTest::addColumn<int>("exitCode");           // -1: --item-links runs
    QTest::addColumn<QString>("told");           // the start of the standard error
    // Holds percent escapes and an ampersand, so a row with it also shows that the address is not
    // decoded or cut on its way through the parser.
    const QString https = QStringLiteral("https://shop123.taobao.com/search.htm?q=%E8%BF%9E&spm=a1z10");
    QTest::newRow("one https address") << QStringList{"--item-links", https} << -1 << QString();
    QTest::newRow("one http address, after --verbose") << QStringList{"--verbose", "--item-links", "http://a.example/x"} << -1 << QString();
    QTest::newRow("the address after an equals sign") << QStringList{"--item-links=https://a.example/x"} << -1 << QString();
    QTest::newRow("no address") << QStringList{"--item-links"} << 2 << QStringLiteral("dudeda: no address given\n");
    QTest::newRow("an empty address") << QStringList{"--item-links="} << 2 << QStringLiteral("dudeda: no address given\n");
    QTest::newRow("a file address") << QStringList{"--item-links", "file:///etc/passwd"} << 2
                                    << QStringLiteral("dudeda: not an http or https address: file:///etc/passwd\n");
    QTest::newRow("a local path") << QStringList{"--item-links", "shop.html"} << 2
                                  << QStringLiteral("dudeda: not an http or https address: shop.html\n");
    QTest::newRow("two addresses") << QStringList{"--item-links", https, "https://b.example/y"} << 2
                                   << QStringLiteral("dudeda: --item-links takes one address\n");
    QTest::newRow("twice") << QStringList{"--item-links", https, "--item-links", https} << 2
                           << QStringLiteral("dudeda: --item-links takes one address\n");
    // The refusal comes from the --item-links side, and the test also requires collectItems to
    // stay false, so neither command runs.
    QTest::newRow("with --collect-items") << QStringList{"--item-links", https, "--collect-items", "items"} << 2
                                          << QStringLiteral("dudeda: --item-links takes one address\n");
}

void TestItemLinksCommand::readCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, told);
    const QStringList all = QStringList{QStringLiteral("dudeda")} + arguments;
    // Each row uses known options only, also the rows of bad usage, so their refusal must come
    // from ReadCommandLine and not from the check for unknown options.
    QCOMPARE(UnknownOption(all), QString());
    const CommandLineOutcome outcome = ReadCommandLine(all, QStringLiteral("dudeda"), QStringLiteral("1"));
    QCOMPARE(outcome.startWindow, false);
    QCOMPARE(outcome.collectItems, false);
    // A real exit status is not negative, so -1 can mark the rows that are accepted. They return
    // early, since the checks below are for refusals.
    if (exitCode < 0) {
        QCOMPARE(outcome.itemLinks, true);
        QVERIFY(arguments.last().endsWith(outcome.itemLinksAddress));
        QCOMPARE(outcome.standardError, QString());
        return;
    }
    QCOMPARE(outcome.itemLinks, false);
    QCOMPARE(outcome.exitCode, exitCode);
    // An exact match: the reason comes first, then the usage line, and nothing else.
    QCOMPARE(outcome.standardError, told + QStringLiteral("Usage: dudeda --item-links ADDRESS\n"));
}

// Bad usage ends the program before anything opens, with status 2.
void TestItemLinksCommand::badUsageOfTheProgram()
{
    // A complete address with a scheme, so it is the scheme that gets it refused, here by the
    // whole program and not only by the parser.
    const Finished finished = run({QStringLiteral("--item-links"), QStringLiteral("ftp://shop123.taobao.com/")});
    QCOMPARE(finished.exitCode, 2);
    QCOMPARE(finished.lines, QStringList{});
    QVERIFY2(finished.err.contains(QStringLiteral("Usage: dudeda --item-links ADDRESS")), qPrintable(finished.err));
}

QTEST_MAIN(TestItemLinksCommand)
#include "test_item_links_command.moc"
