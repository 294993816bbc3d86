// The preview panes' menu on a picture: which entries it offers for which address, and what each
// entry does: the clipboard, the desktop's browser, and a save through the program's downloader
// from a server on 127.0.0.1.

#include "picture_menu.h"
#include "web_address.h"
#include "test_server.h"
#include "window_fixture.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>

namespace {

// Returns the entries in menu order, so comparing with a list checks the order and the count of
// entries as well as their names.
QStringList EntryTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts.append(action->text());
    return texts;
}

// Finds an entry by its exact text and gives null when there is none. The tests trigger the result
// directly, so the menu must already have been requested for an address that offers that entry.
QAction* Entry(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// QSettings cannot be copied; the return works because the object is built in place in the caller.
// Format, scope and both names must stay those the window stores under, or the tests would prepare
// a file the window does not read.
QSettings ProgramSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantiro"), QStringLiteral("dudeda"));
}

const QString kCopy = QStringLiteral("复制图片地址");
const QString kOpen = QStringLiteral("在浏览器中打开");
const QString kSave = QStringLiteral("保存图片…");

} // namespace

class PictureMenuTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void suggestedPath_data();
    void suggestedPath();
    void webAddresses_data();
    void webAddresses();
    void entriesPerPaneAndAddress_data();
    void entriesPerPaneAndAddress();
    void copyAndOpen();
    void saveThroughDownloader();
    void saveFailureIsTold();
    void saveCancelled();

private:
    QTemporaryDir home_;
};

void PictureMenuTest::initTestCase()
{
    // A home of the test's own: the settings the window keeps are shared with no other test run.
    QVERIFY(home_.isValid());
    // On Unix QDir::home() reads HOME, and the last check of saveThroughDownloader() compares with
    // it. The variable is set before ProgramSettings() is first used, so that the settings path is
    // worked out from it too.
    qputenv("HOME", QFile::encodeName(home_.path()));
    QStandardPaths::setTestModeEnabled(true);
    ProgramSettings().remove(QStringLiteral("window/lastSaveFolder"));
}

void PictureMenuTest::suggestedPath_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("the address's file name") << "http://img.example/a/b/pic.jpg" << "/f" << "/f/pic.jpg";
    QTest::newRow("query and fragment left out") << "https://img.example/x/pic.png?size=3#top" << "/f" << "/f/pic.png";
    QTest::newRow("thumbnail name kept whole") << "http://img.example/a.jpg_50x50.jpg" << "/f" << "/f/a.jpg_50x50.jpg";
    QTest::newRow("encoded name decoded") << "http://img.example/%E5%9B%BE.jpg" << "/f" << "/f/图.jpg";
    // The last segment is ..%2F..%2Fevil.jpg. Decoded it reads ../../evil.jpg, and just the part
    // after its last slash may become the name, so the suggestion stays in /f.
    QTest::newRow("encoded slashes never name another folder")
        << "http://img.example/a/..%2F..%2Fevil.jpg" << "/f" << "/f/evil.jpg";
    // %5C decodes to a backslash, so the name is c:\win.jpg; the colon and the backslash each
    // become an underscore, which gives c__win.jpg with two of them.
    QTest::newRow("drive and backslash replaced") << "http://img.example/c:%5Cwin.jpg" << "/f" << "/f/c__win.jpg";
    QTest::newRow("no file name") << "http://img.example/" << "/f" << "/f/picture";
    // %2E%2E decodes to two dots, which would point at the parent folder, so the fallback name is
    // used as for an empty name.
    QTest::newRow("a dot name is no name") << "http://img.example/a/%2E%2E" << "/f" << "/f/picture";
    QTest::newRow("hidden-file dots removed") << "http://img.example/.profile" << "/f" << "/f/profile";
}

void PictureMenuTest::suggestedPath()
{
    QFETCH(QString, address);
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    QCOMPARE(SuggestedPicturePath(address, folder), expected);
}

void PictureMenuTest::webAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("web");
    QTest::newRow("http") << "http://img.example/a.jpg" << true;
    QTest::newRow("https") << "https://img.example/a.jpg" << true;
    QTest::newRow("scheme in capitals") << "HTTPS://img.example/a.jpg" << true;
    QTest::newRow("data") << "data:image/gif;base64,R0lGODlhAQABAAAAACw=" << false;
    QTest::newRow("local file") << "file:///etc/passwd" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("blob") << "blob:http://img.example/1234" << false;
    // The scheme alone is not enough: between the second and the third slash the host is empty.
    QTest::newRow("no host") << "http:///a.jpg" << false;
    QTest::newRow("relative") << "/a.jpg" << false;
    QTest::newRow("empty") << "" << false;
}

void PictureMenuTest::webAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, web);
    QCOMPARE(IsWebAddress(address), web);
}

void PictureMenuTest::entriesPerPaneAndAddress_data()
{
    QTest::addColumn<QString>("pane");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("entries");
    // The three entries in the order the menu must show them. An empty list in a row below means
    // that the program's menu must not open.
    const QStringList all = {kCopy, kOpen, kSave};
    QTest::newRow("gallery pane, web picture") << "galleryPane" << "http://img.example/a.jpg" << all;
    QTest::newRow("single-picture pane, web picture") << "picturePane" << "https://img.example/a.jpg" << all;
    QTest::newRow("data picture: copy only") << "galleryPane" << "data:image/gif;base64,R0lGODlhAQABAAAAACw=" << QStringList{kCopy};
    QTest::newRow("local file: copy only") << "picturePane" << "file:///etc/passwd" << QStringList{kCopy};
    QTest::newRow("browsing pane keeps the engine's menu") << "browsingPane" << "http://img.example/a.jpg" << QStringList();
}

void PictureMenuTest::entriesPerPaneAndAddress()
{
    QFETCH(QString, pane);
    QFETCH(QString, address);
    QFETCH(QStringList, entries);
    WindowFixture f;
    FakeBrowser* browser = pane == u"browsingPane" ? f.browsingPane() : pane == u"galleryPane" ? f.galleryPane() : f.picturePane();
    auto* menu = f.find<QMenu>("pictureMenu");

    // Visibility is read straight after the signal, so the window has to pop the menu up and
    // return; a menu that ran its own loop would hold the test here.
    emit browser->pictureMenuRequested(address, f.window->mapToGlobal(QPoint(40, 40)));
    QCOMPARE(menu->isVisible(), !entries.isEmpty());
    if (!entries.isEmpty())
        QCOMPARE(EntryTexts(menu), entries);
    menu->hide();
}

void PictureMenuTest::copyAndOpen()
{
    WindowFixture f;
    auto* menu = f.find<QMenu>("pictureMenu");
    const QString address = QStringLiteral("http://img.example/a/pic.jpg?w=1");

    emit f.galleryPane()->pictureMenuRequested(address, f.window->mapToGlobal(QPoint(40, 40)));
    // Cleared after the menu is up, so that text left by an earlier step cannot satisfy the
    // comparison.
    QGuiApplication::clipboard()->clear();
    Entry(menu, kCopy)->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), address);

    emit f.picturePane()->pictureMenuRequested(address, f.window->mapToGlobal(QPoint(40, 40)));
    Entry(menu, kOpen)->trigger();
    // Compares the whole list: the earlier copy opened nothing, and the address arrives once with
    // its query kept.
    QCOMPARE(f.shell.opened, QList<QUrl>{QUrl(address)});
    QVERIFY(f.dialogs.shown.isEmpty());
    menu->hide();
}

void PictureMenuTest::saveThroughDownloader()
{
    TestServer server;
    // Built from a C string, which ends at the first zero byte, so the picture's bytes must
    // contain none.
    const std::string bytes = "\x89PNG\r\n\x1a\n picture bytes";
    server.serveBytes("/shop/pic.png", bytes, "image/png");
    // Two separate folders tell the suggestion from the result: the dialog must start in the
    // first, and the file must land in the second.
    QTemporaryDir lastFolder, chosenFolder;
    ProgramSettings().setValue(QStringLiteral("window/lastSaveFolder"), lastFolder.path());

    WindowFixture f;
    auto* menu = f.find<QMenu>("pictureMenu");
    const QString target = chosenFolder.filePath(QStringLiteral("chosen.png"));
    f.dialogs.saveFile = target;
    emit f.galleryPane()->pictureMenuRequested(server.url(QStringLiteral("/shop/pic.png")), f.window->mapToGlobal(QPoint(40, 40)));
    Entry(menu, kSave)->trigger();
    // The save runs on after the click has returned; the file and the hit count are settled once
    // the command has ended.
    f.waitForCommand();

    // The dialog starts with the picture's name in the last save folder.
    QCOMPARE(f.dialogs.saveSuggestions, QStringList{lastFolder.filePath(QStringLiteral("pic.png"))});
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll().toStdString(), bytes);
    QCOMPARE(server.hits("/shop/pic.png"), 1);
    QVERIFY(f.dialogs.shown.isEmpty());
    // Clears the value set above and whatever the save may have stored under the key, so that the
    // second half starts with no folder remembered.
    ProgramSettings().remove(QStringLiteral("window/lastSaveFolder"));

    // With no save folder remembered, the dialog starts in the home folder.
    f.dialogs.saveFile = std::nullopt;
    emit f.picturePane()->pictureMenuRequested(server.url(QStringLiteral("/shop/pic.png")), f.window->mapToGlobal(QPoint(40, 40)));
    Entry(menu, kSave)->trigger();
    // The suggestions pile up over both saves, so the second one is the last entry.
    QCOMPARE(f.dialogs.saveSuggestions.last(), QDir::home().filePath(QStringLiteral("pic.png")));
    menu->hide();
}

void PictureMenuTest::saveFailureIsTold()
{
    TestServer server;  // serves nothing: every picture is missing
    QTemporaryDir chosenFolder;
    const QString target = chosenFolder.filePath(QStringLiteral("missing.jpg"));
    WindowFixture f;
    auto* menu = f.find<QMenu>("pictureMenu");
    f.dialogs.saveFile = target;
    emit f.galleryPane()->pictureMenuRequested(server.url(QStringLiteral("/missing.jpg")), f.window->mapToGlobal(QPoint(40, 40)));
    Entry(menu, kSave)->trigger();
    f.waitForCommand();

    // A failed download must leave nothing under the chosen name, neither an empty file nor the
    // body of the error answer.
    QVERIFY(!QFile::exists(target));
    QCOMPARE(f.dialogs.shown.size(), 1);
    const MessageBoxRequest box = f.dialogs.shown.front();
    QCOMPARE(box.title, QStringLiteral("提示信息"));
    QCOMPARE(box.text, QStringLiteral("图片保存失败：%1").arg(QDir::toNativeSeparators(target)));
    QCOMPARE(box.buttons, MessageBoxRequest::Buttons::Ok);
    QCOMPARE(box.icon, MessageBoxRequest::Icon::None);
    menu->hide();
}

void PictureMenuTest::saveCancelled()
{
    TestServer server;
    server.serveBytes("/pic.png", "bytes", "image/png");
    WindowFixture f;
    auto* menu = f.find<QMenu>("pictureMenu");
    emit f.galleryPane()->pictureMenuRequested(server.url(QStringLiteral("/pic.png")), f.window->mapToGlobal(QPoint(40, 40)));
    // No wait follows: a cancelled dialog starts no download. The zero hits below show that the
    // dialog comes before the first request.
    Entry(menu, kSave)->trigger();  // the fake dialog is cancelled
    QCOMPARE(f.dialogs.saveSuggestions.size(), 1);
    QCOMPARE(server.hits("/pic.png"), 0);
    QVERIFY(f.dialogs.shown.isEmpty());
    menu->hide();
}

QTEST_MAIN(PictureMenuTest)
#include "test_picture_menu.moc"
