// The page harvest and the item command as the window runs them: started, then on the event loop
// till they end, over a fake browsing pane and real HTTP on 127.0.0.1, with the window's controls
// stood in for by what the calls receive.

#include "command_texts.h"
#include "fake_browser.h"
#include "item_picture_command.h"
#include "network.h"
#include "page_harvest_command.h"
#include "test_server.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

// QtTest carries column values as meta types, so CommandEnd is declared as one for addColumn and
// QFETCH in the data tables below.
Q_DECLARE_METATYPE(CommandEnd)

namespace {

// What the window would have shown of a command: every call it received, in order.
struct Shown {
    // The same scope goes to the command's constructor, so a cancel made here from inside a
    // callback reaches the command while it runs.
    CancelScope cancel;  // the command's
    // Compared whole at the end of a test: an extra, missing or misplaced call fails it. Progress
    // calls leave no entry.
    QStringList calls;
    ListRows rows;
    QString sourcePage;
    QStringList messages;
    bool cancelWhileReading = false;  // the user cancels once the retained pictures are being read
    bool cancelGallery = false;       // the user cancels once the gallery measures
};

// Gallery calls that note the gallery shown, or cancel while it measures.
GalleryCalls GalleryCallsInto(Shown& shown)
{
    GalleryCalls calls;
    calls.progress = [&shown](int, int) {
        if (shown.cancelGallery)
            shown.cancel.cancel();
    };
    // Noted as "writeGallery", not under the member's name; the tables of expected calls use that
    // word.
    calls.show = [&shown](const QStringList&, const QList<PictureProbe>&) { shown.calls.append(QStringLiteral("writeGallery")); };
    return calls;
}

// Starts the command and runs the event loop till it ends; an error it ends with is noted as a message.
CommandEnd RunToEnd(AsyncCommand& command, const std::function<void()>& start)
{
    std::optional<CommandEnd> ended;
    // Connected before the start, so a command that ends inside start() is caught too.
    QObject::connect(&command, &AsyncCommand::ended, [&ended](CommandEnd end) { ended = end; });
    start();
    // Runs the event loop until the value is set; for a command that has already ended it returns
    // at once. On a timeout qFatal aborts the program, since the empty optional must not be read
    // below.
    if (!QTest::qWaitFor([&ended] { return ended.has_value(); }, 20'000))
        qFatal("the command never ended");
    return *ended;
}

// Only the fact of an error is noted, as the call "fail"; the exception itself is dropped.
AsyncCommand::Fail FailInto(Shown& shown)
{
    return [&shown](std::exception_ptr) { shown.calls.append(QStringLiteral("fail")); };
}

// The callbacks hold a reference to shown, so it has to outlive the command that gets them; the
// tests declare it first.
PageHarvestCalls HarvestCallsInto(Shown& shown)
{
    PageHarvestCalls calls;
    calls.showList = [&shown] { shown.calls.append(QStringLiteral("showList")); };
    calls.resetGauges = [&shown] { shown.calls.append(QStringLiteral("resetGauges")); };
    calls.probeProgress = [](int, int) {};
    // Reports the reading of the retained pictures, which comes before the list is filled: a
    // cancel from here leaves no "fillList" behind.
    calls.downloadProgress = [&shown](int, int) {
        if (shown.cancelWhileReading)
            shown.cancel.cancel();
    };
    calls.fillList = [&shown](const ListRows& rows, const PictureSource& source) {
        shown.calls.append(QStringLiteral("fillList"));
        shown.rows = rows;
        shown.sourcePage = source.page;
    };
    calls.showCount = [&shown](const QString& text) {
        shown.calls.append(QStringLiteral("showCount"));
        shown.messages.append(text);
    };
    calls.gallery = GalleryCallsInto(shown);
    return calls;
}

// Works as the harvest's calls do, but keeps the text of tell alone: the hint's wording is dropped
// and just its place in the order is checked.
ItemPictureCalls ItemCallsInto(Shown& shown)
{
    ItemPictureCalls calls;
    calls.showHint = [&shown](const QString&) { shown.calls.append(QStringLiteral("showHint")); };
    calls.fillList = [&shown](const ListRows& rows, const PictureSource& source) {
        shown.calls.append(QStringLiteral("fillList"));
        shown.rows = rows;
        shown.sourcePage = source.page;
    };
    calls.gallery = GalleryCallsInto(shown);
    calls.showList = [&shown] { shown.calls.append(QStringLiteral("showList")); };
    calls.tell = [&shown](const QString& text) {
        shown.calls.append(QStringLiteral("tell"));
        shown.messages.append(text);
    };
    return calls;
}

// What the fake pane holds: None leaves its document untouched, NoPictures and Busy give it an
// empty one, and Busy also sets the busy flag.
enum class Page { None, NoPictures, TwoPictures, Busy };

} // namespace

// QtTest runs initTestCase once and init and cleanup around every data row, so each row gets its
// own server, network and folder.
class TestCommands final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void harvestEnds_data();
    void harvestEnds();
    void harvestListsThePicturesAboveTheThreshold();

    void itemEnds_data();
    void itemEnds();

private:
    QTemporaryDir settingsFolder_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<TestServer> server_;
    std::unique_ptr<Network> network_;
};

void TestCommands::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // Makes INI the format of settings opened without one, so that those too follow the path set
    // next.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder_.path());
}

void TestCommands::init()
{
    folder_ = std::make_unique<QTemporaryDir>();
    server_ = std::make_unique<TestServer>();
    // 3000 bytes lie above the 1 KB that the harvest's count names and 100 below it, so of these
    // two just the large one is listed.
    server_->serveBytes("/large.jpg", std::string(3000, 'L'));
    server_->serveBytes("/small.jpg", std::string(100, 's'));
    server_->serveBytes("/page.html", "<html><head><title>Some shop</title></head><body></body></html>", "text/html");
    // Cache and pictures live inside the row's own folder, so nothing fetched for one row can
    // answer the next.
    network_ = std::make_unique<Network>(folder_->filePath(QStringLiteral("cache")));
    network_->pictureStore().setFolder(folder_->filePath(QStringLiteral("pictures")));
    // Well under the 20 seconds of RunToEnd, so a stalled transfer fails by itself before the wait
    // gives up.
    network_->setTransferTimeoutMs(5000);
}

void TestCommands::cleanup()
{
    // The network's idle connections close before the server stops, which would wait for them.
    network_.reset();
    server_.reset();
    // Last, because the network keeps its cache and pictures in it.
    folder_.reset();
}

// The three flags cancel at three moments: before the start, in downloadProgress and in the
// gallery's progress. The expected calls show how far the command came by then.
void TestCommands::harvestEnds_data()
{
    QTest::addColumn<Page>("page");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<bool>("cancelWhileReading");
    QTest::addColumn<bool>("cancelGallery");
    QTest::addColumn<CommandEnd>("end");
    QTest::addColumn<QStringList>("calls");

    const QString list = QStringLiteral("showList");
    const QString reset = QStringLiteral("resetGauges");
    const QString fill = QStringLiteral("fillList");
    const QString count = QStringLiteral("showCount");
    const QString gallery = QStringLiteral("writeGallery");
    QTest::newRow("no page yet: nothing, the list's tab still shown")
        << Page::None << false << false << false << CommandEnd::Nothing << QStringList{list};
    QTest::newRow("a page without pictures: nothing after the gauges reset")
        << Page::NoPictures << false << false << false << CommandEnd::Nothing << QStringList{reset, list};
    QTest::newRow("pictures: listed, counted, the gallery written")
        << Page::TwoPictures << false << false << false << CommandEnd::Done << QStringList{reset, list, fill, count, gallery};
    QTest::newRow("cancelled while measuring: nothing listed, nothing counted")
        << Page::TwoPictures << true << false << false << CommandEnd::Cancelled << QStringList{reset, list};
    QTest::newRow("cancelled while reading the retained pictures: nothing listed")
        << Page::TwoPictures << false << true << false << CommandEnd::Cancelled << QStringList{reset, list};
    QTest::newRow("gallery cancelled: cancelled after the count, no gallery shown")
        << Page::TwoPictures << false << false << true << CommandEnd::Cancelled << QStringList{reset, list, fill, count};
    // The failure comes before the gauges are reset, so no "resetGauges" is expected; the error
    // follows the list's tab.
    QTest::newRow("a page that gives no answer: an error, the list's tab still shown")
        << Page::Busy << false << false << false << CommandEnd::Failed << QStringList{list, QStringLiteral("fail")};
}

void TestCommands::harvestEnds()
{
    QFETCH(Page, page);
    QFETCH(bool, cancelled);
    QFETCH(bool, cancelWhileReading);
    QFETCH(bool, cancelGallery);
    QFETCH(CommandEnd, end);
    QFETCH(QStringList, calls);

    // Declared before the pane, so it is destroyed after it and does not delete a child that
    // stands on the stack.
    QWidget holder;
    FakeBrowser pane(&holder);
    if (page == Page::Busy) {
        pane.document = FakeBrowser::Document::Of({});
        pane.busy = true;
    } else if (page == Page::NoPictures)
        pane.document = FakeBrowser::Document::Of({});
    else if (page == Page::TwoPictures)
        pane.document = FakeBrowser::Document::Of({{{}, server_->url(QStringLiteral("/large.jpg"))},
                                                   {{}, server_->url(QStringLiteral("/small.jpg"))}});
    Shown shown;
    // Cancelled before start(), yet the command still resets the gauges and shows the list, as the
    // row expects.
    if (cancelled)
        shown.cancel.cancel();
    shown.cancelWhileReading = cancelWhileReading;
    shown.cancelGallery = cancelGallery;
    PageHarvestCommand command(*network_, pane, HarvestCallsInto(shown), shown.cancel, FailInto(shown));
    const PageHarvestRequest request{folder_->filePath(QStringLiteral("1.jpg")), QStringLiteral("1"), {}};
    QCOMPARE(RunToEnd(command, [&] { command.start(request); }), end);
    QCOMPARE(shown.calls, calls);
}

void TestCommands::harvestListsThePicturesAboveTheThreshold()
{
    QWidget holder;
    FakeBrowser pane(&holder);
    pane.document = FakeBrowser::Document::Of({{{}, server_->url(QStringLiteral("/large.jpg"))},
                                               {{}, server_->url(QStringLiteral("/small.jpg"))},
                                               {{}, server_->url(QStringLiteral("/missing.jpg"))}});
    pane.document->address = server_->url(QStringLiteral("/page.html"));
    Shown shown;
    PageHarvestCommand command(*network_, pane, HarvestCallsInto(shown), shown.cancel, FailInto(shown));
    const PageHarvestRequest request{folder_->filePath(QStringLiteral("1.jpg")), QStringLiteral("1"), {}};
    QCOMPARE(RunToEnd(command, [&] { command.start(request); }), CommandEnd::Done);
    QCOMPARE(shown.rows.addresses, QStringList{server_->url(QStringLiteral("/large.jpg"))});
    QCOMPARE(shown.rows.captions, QStringList{QStringLiteral("第 01 张")});
    QCOMPARE(shown.sourcePage, server_->url(QStringLiteral("/page.html")));
    // Of three pictures one is above 1 KB, one is below and one is not served. The last counts as
    // a failed download with its 404; the small one is not mentioned.
    QCOMPARE(shown.messages, QStringList{QStringLiteral("成功解析大于 1 KB, 的图片为 1 张！\n有 1 张图片下载失败（1 张 404）。")});
}

void TestCommands::itemEnds_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<CommandEnd>("end");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("pageKept");

    const QString hint = QStringLiteral("showHint");
    const QString fill = QStringLiteral("fillList");
    const QString gallery = QStringLiteral("writeGallery");
    const QString list = QStringLiteral("showList");
    const QString tell = QStringLiteral("tell");
    // The expected text comes from ItemMessage itself, for an outcome with status 200 and nothing
    // else set, so a change of wording does not break the row.
    ItemOutcome otherPage;
    otherPage.status = 200;
    QTest::newRow("no web address: told what to type, nothing fetched")
        << QStringLiteral("shop.example.com/item.htm?id=1") << false << CommandEnd::Nothing << QStringList{tell}
        << NotWebAddressMessage() << false;
    QTest::newRow("cancelled fetch: nothing read, nothing told")
        << QStringLiteral("/page.html") << true << CommandEnd::Cancelled << QStringList{} << QString() << false;
    QTest::newRow("a page of no marketplace: an empty list and the reason")
        << QStringLiteral("/page.html") << false << CommandEnd::Done << QStringList{hint, fill, gallery, list, tell}
        << ItemMessage(otherPage) << true;
}

void TestCommands::itemEnds()
{
    QFETCH(QString, address);
    QFETCH(bool, cancelled);
    QFETCH(CommandEnd, end);
    QFETCH(QStringList, calls);
    QFETCH(QString, message);
    QFETCH(bool, pageKept);

    QWidget holder;
    FakeBrowser pane(&holder);
    Shown shown;
    if (cancelled)
        shown.cancel.cancel();
    ItemPageTexts texts;
    ItemPictureCommand command(*network_, pane, texts, ItemCallsInto(shown), shown.cancel, FailInto(shown));
    // The table cannot know the test server's address, so a path starting with a slash is
    // completed here; other text is passed as typed.
    const QString typed = address.startsWith(u'/') ? server_->url(address) : address;
    QCOMPARE(RunToEnd(command, [&] { command.start(typed, folder_->filePath(QStringLiteral("1.jpg"))); }), end);
    QCOMPARE(shown.calls, calls);
    QCOMPARE(shown.messages, message.isEmpty() ? QStringList{} : QStringList{message});
    // The title served in page.html tells whether the fetched page reached the texts.
    QCOMPARE(texts.page.contains(QStringLiteral("Some shop")), pageKept);
    QCOMPARE(shown.rows.addresses, QStringList{});
}

// Builds the application object that the widgets need and runs the slots.
QTEST_MAIN(TestCommands)
#include "test_commands.moc"
