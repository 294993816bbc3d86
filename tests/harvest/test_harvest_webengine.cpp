// The preview panes in the real window with the real WebEngine browsers: the pictures of the
// gallery and of the single-picture page reach a server that refuses a request without its own
// page as Referer.

#include "main_window.h"
#include "fakes.h"
#include "real_window_services.h"
#include "pictures.h"
#include "test_server.h"
#include "webengine_browser.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <mutex>

namespace {

// The pictures of the page that have arrived whole, as the pane shows them; -1 without an answer.
int LoadedPictures(WebEngineBrowser* browser)
{
    int count = -1;
    bool done = false;
    browser->view()->page()->runJavaScript(
        QStringLiteral("Array.prototype.filter.call(document.images, function (i) {"
                       " return i.complete && i.naturalWidth > 0; }).length"),
        QWebEngineScript::ApplicationWorld, [&](const QVariant& value) {
            count = value.toInt();
            done = true;
        });
    if (!QTest::qWaitFor([&done] { return done; }, 10000))
        return -1;
    return count;
}

} // namespace

class HarvestWebEngineTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void previewPanesSendTheListsPage();

private:
    QTemporaryDir settingsFolder_;
};

void HarvestWebEngineTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(settingsFolder_.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder_.path());
}

void HarvestWebEngineTest::previewPanesSendTheListsPage()
{
    TestServer server;
    const QString page = server.url(QStringLiteral("/shop.htm"));
    std::mutex mutex;
    QStringList previewReferers;  // of the requests that the preview panes' engine made
    int refused = 0;
    server.serveBytes("/shop.htm", "<!DOCTYPE html><html><body><img src=\"/guarded.png\"></body></html>", "text/html");
    server.http().Get("/guarded.png", [&](const httplib::Request& request, httplib::Response& response) {
        const std::string referer = request.get_header_value("Referer");
        {
            std::lock_guard lock(mutex);
            if (request.get_header_value("User-Agent").find("QtWebEngine") != std::string::npos)
                previewReferers.append(QString::fromStdString(referer));
            if (referer != page.toStdString())
                ++refused;
        }
        // Every showing asks anew: nothing comes from the engine's cache.
        response.set_header("Cache-Control", "no-store");
        if (referer != page.toStdString()) {
            response.status = 403;
            return;
        }
        response.set_content(pictures::Png(40, 30).toStdString(), "image/png");
    });

    QTemporaryDir work;
    QDir::setCurrent(work.path());
    QWebEngineProfile profile;  // off the record
    RealWindowServices real(&profile);
    MainWindow window(real.services);
    window.show();
    auto* browsingPane = static_cast<WebEngineBrowser*>(window.browsingPane());
    auto* galleryPane = static_cast<WebEngineBrowser*>(window.galleryPane());
    auto* picturePane = static_cast<WebEngineBrowser*>(window.picturePane());

    QTRY_COMPARE_WITH_TIMEOUT(browsingPane->view()->url(), QUrl(QStringLiteral("qrc:/pages/home.html")), 30000);
    window.findChild<QLineEdit*>(QStringLiteral("addressEdit"))->setText(page);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("openAddressButton")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(browsingPane->view()->url(), QUrl(page), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(LoadedPictures(browsingPane), 1, 30000);

    window.findChild<QLineEdit*>(QStringLiteral("minimumSizeEdit"))->setText(QStringLiteral("0"));
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("harvestButton")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window.commandRunning(), 30000);
    auto* pictureList = window.findChild<QTableWidget*>(QStringLiteral("pictureList"));
    QStringList told;
    for (const MessageBoxRequest& box : real.dialogs.shown)
        told.append(box.text);
    QVERIFY2(pictureList->rowCount() == 1, qPrintable(told.join(u'|')));
    QCOMPARE(pictureList->item(0, 3)->text(), QStringLiteral("40×30"));
    QCOMPARE(window.listSourcePage(), page);

    // The gallery, a local page of ours, shows the picture: its request carried the shop page.
    QTRY_COMPARE_WITH_TIMEOUT(galleryPane->view()->url(),
                              QUrl::fromLocalFile(window.workingFolder() + QStringLiteral("/Preview.html")), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(LoadedPictures(galleryPane), 1, 30000);

    // So does the single-picture page of a clicked row.
    const int before = [&] {
        std::lock_guard lock(mutex);
        return int(previewReferers.size());
    }();
    const QRect row = pictureList->visualRect(pictureList->model()->index(0, 1));
    QTest::mouseClick(pictureList->viewport(), Qt::LeftButton, {}, row.center());
    QTRY_VERIFY_WITH_TIMEOUT(picturePane->view()->url().isLocalFile(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(LoadedPictures(picturePane), 1, 30000);

    std::lock_guard lock(mutex);
    QVERIFY(previewReferers.size() > before);
    QCOMPARE(previewReferers.count(page), previewReferers.size());
    QCOMPARE(refused, 0);
}

QTEST_MAIN(HarvestWebEngineTest)
#include "test_harvest_webengine.moc"
