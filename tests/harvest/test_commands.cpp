// The page harvest and the item command as the window runs them: over a fake browsing pane and
// real HTTP on 127.0.0.1, with the window's controls stood in for by what the calls receive.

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

Q_DECLARE_METATYPE(CommandEnd)

namespace {

// What the window would have shown of a command: every call it received, in order.
struct Shown {
    QStringList calls;
    ListRows rows;
    QString sourcePage;
    QStringList messages;
    bool cancelled = false;
    bool cancelWhileReading = false;  // the user cancels once the retained pictures are being read
    bool galleryWritten = true;  // what writeGallery answers
};

PageHarvestCalls HarvestCallsInto(Shown& shown, const QString& probePath, const QString& threshold)
{
    PageHarvestCalls calls;
    calls.showList = [&shown] { shown.calls.append(QStringLiteral("showList")); };
    calls.resetGauges = [&shown] { shown.calls.append(QStringLiteral("resetGauges")); };
    calls.probeProgress = [](int, int) {};
    calls.downloadProgress = [&shown](int, int) { shown.cancelled = shown.cancelled || shown.cancelWhileReading; };
    calls.cancelled = [&shown] { return shown.cancelled; };
    calls.probePath = [probePath] { return probePath; };
    calls.minimumSizeText = [threshold] { return threshold; };
    calls.fillList = [&shown](const ListRows& rows, const PictureSource& source) {
        shown.calls.append(QStringLiteral("fillList"));
        shown.rows = rows;
        shown.sourcePage = source.page;
    };
    calls.showCount = [&shown](const QString& text) {
        shown.calls.append(QStringLiteral("showCount"));
        shown.messages.append(text);
    };
    calls.writeGallery = [&shown] {
        shown.calls.append(QStringLiteral("writeGallery"));
        return shown.galleryWritten;
    };
    return calls;
}

ItemPictureCalls ItemCallsInto(Shown& shown)
{
    ItemPictureCalls calls;
    calls.cancelled = [&shown] { return shown.cancelled; };
    calls.showHint = [&shown](const QString&) { shown.calls.append(QStringLiteral("showHint")); };
    calls.fillList = [&shown](const ListRows& rows, const PictureSource& source) {
        shown.calls.append(QStringLiteral("fillList"));
        shown.rows = rows;
        shown.sourcePage = source.page;
    };
    calls.writeGallery = [&shown]() -> std::optional<QList<PictureProbe>> {
        shown.calls.append(QStringLiteral("writeGallery"));
        if (!shown.galleryWritten)
            return std::nullopt;
        // Every listed picture came, with a size that tells nothing of its pixels.
        QList<PictureProbe> probes(shown.rows.addresses.size());
        for (PictureProbe& probe : probes)
            probe.size = 1;
        return probes;
    };
    calls.showList = [&shown] { shown.calls.append(QStringLiteral("showList")); };
    calls.tell = [&shown](const QString& text) {
        shown.calls.append(QStringLiteral("tell"));
        shown.messages.append(text);
    };
    return calls;
}

enum class Page { None, NoPictures, TwoPictures };

} // namespace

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
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder_.path());
}

void TestCommands::init()
{
    folder_ = std::make_unique<QTemporaryDir>();
    server_ = std::make_unique<TestServer>();
    server_->serveBytes("/large.jpg", std::string(3000, 'L'));
    server_->serveBytes("/small.jpg", std::string(100, 's'));
    server_->serveBytes("/page.html", "<html><head><title>Some shop</title></head><body></body></html>", "text/html");
    network_ = std::make_unique<Network>(folder_->filePath(QStringLiteral("cache")));
    network_->pictureStore().setFolder(folder_->filePath(QStringLiteral("pictures")));
    network_->setTransferTimeoutMs(5000);
}

void TestCommands::cleanup()
{
    // The network's idle connections close before the server stops, which would wait for them.
    network_.reset();
    server_.reset();
    folder_.reset();
}

void TestCommands::harvestEnds_data()
{
    QTest::addColumn<Page>("page");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<bool>("cancelWhileReading");
    QTest::addColumn<bool>("galleryWritten");
    QTest::addColumn<CommandEnd>("end");
    QTest::addColumn<QStringList>("calls");

    const QString list = QStringLiteral("showList");
    const QString reset = QStringLiteral("resetGauges");
    const QString fill = QStringLiteral("fillList");
    const QString count = QStringLiteral("showCount");
    const QString gallery = QStringLiteral("writeGallery");
    QTest::newRow("no page yet: nothing, the list's tab still shown")
        << Page::None << false << false << true << CommandEnd::Nothing << QStringList{list};
    QTest::newRow("a page without pictures: nothing after the gauges reset")
        << Page::NoPictures << false << false << true << CommandEnd::Nothing << QStringList{reset, list};
    QTest::newRow("pictures: listed, counted, the gallery written")
        << Page::TwoPictures << false << false << true << CommandEnd::Done << QStringList{reset, list, fill, count, gallery};
    QTest::newRow("cancelled while measuring: nothing listed, nothing counted")
        << Page::TwoPictures << true << false << true << CommandEnd::Cancelled << QStringList{reset, list};
    QTest::newRow("cancelled while reading the retained pictures: nothing listed")
        << Page::TwoPictures << false << true << true << CommandEnd::Cancelled << QStringList{reset, list};
    QTest::newRow("gallery cancelled: cancelled after the count")
        << Page::TwoPictures << false << false << false << CommandEnd::Cancelled << QStringList{reset, list, fill, count, gallery};
}

void TestCommands::harvestEnds()
{
    QFETCH(Page, page);
    QFETCH(bool, cancelled);
    QFETCH(bool, cancelWhileReading);
    QFETCH(bool, galleryWritten);
    QFETCH(CommandEnd, end);
    QFETCH(QStringList, calls);

    QWidget holder;
    FakeBrowser pane(&holder);
    if (page == Page::NoPictures)
        pane.document = FakeBrowser::Document::Of({});
    else if (page == Page::TwoPictures)
        pane.document = FakeBrowser::Document::Of({{{}, server_->url(QStringLiteral("/large.jpg"))},
                                                   {{}, server_->url(QStringLiteral("/small.jpg"))}});
    Shown shown;
    shown.cancelled = cancelled;
    shown.cancelWhileReading = cancelWhileReading;
    shown.galleryWritten = galleryWritten;
    PageHarvestCommand command(*network_, pane, HarvestCallsInto(shown, folder_->filePath(QStringLiteral("1.jpg")),
                                                                 QStringLiteral("1")));
    QCOMPARE(command.run(), end);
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
    PageHarvestCommand command(*network_, pane, HarvestCallsInto(shown, folder_->filePath(QStringLiteral("1.jpg")),
                                                                 QStringLiteral("1")));
    QCOMPARE(command.run(), CommandEnd::Done);
    QCOMPARE(shown.rows.addresses, QStringList{server_->url(QStringLiteral("/large.jpg"))});
    QCOMPARE(shown.rows.captions, QStringList{QStringLiteral("第 01 张")});
    QCOMPARE(shown.sourcePage, server_->url(QStringLiteral("/page.html")));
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
    shown.cancelled = cancelled;
    ItemPageTexts texts;
    ItemPictureCommand command(*network_, pane, texts, ItemCallsInto(shown));
    const QString typed = address.startsWith(u'/') ? server_->url(address) : address;
    QCOMPARE(command.run(typed), end);
    QCOMPARE(shown.calls, calls);
    QCOMPARE(shown.messages, message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(texts.page.contains(QStringLiteral("Some shop")), pageKept);
    QCOMPARE(shown.rows.addresses, QStringList{});
}

QTEST_MAIN(TestCommands)
#include "test_commands.moc"
