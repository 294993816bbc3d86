// The browsing pane's cookies go with the program's own requests: a real browser with a profile of
// its own sets and removes cookies on a page served on 127.0.0.1, and the server sees what a
// download through the program's network carries.

#include "cookie_jar.h"
#include "cookie_mirror.h"
#include "download.h"
#include "e2e_support.h"
#include "network.h"
#include "test_server.h"
#include "webengine_browser.h"

#include <QFile>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include <memory>
#include <mutex>

namespace {

// A page that sets a cookie in its answer's header and one from its script, or (with an empty
// value) removes both.
void ServeCookiePage(TestServer& server, const std::string& path, const std::string& value)
{
    server.http().Get(path, [value](const httplib::Request&, httplib::Response& response) {
        const bool remove = value.empty();
        response.set_header("Set-Cookie", remove ? "served=; Max-Age=0; Path=/" : "served=" + value + "; Path=/");
        const std::string script = remove ? "document.cookie = 'scripted=; expires=Thu, 01 Jan 1970 00:00:00 GMT; path=/';"
                                          : "document.cookie = 'scripted=" + value + "; path=/';";
        response.set_content("<html><head><title>page</title></head><body><script>" + script
                                 + "document.title = 'done';</script></body></html>",
                             "text/html");
    });
}

} // namespace

class CookieTest : public QObject {
    Q_OBJECT

private slots:
    void downloadsCarryTheBrowsersCookies();
    void lastingCookiesKeptForTheNextRun();
};

void CookieTest::lastingCookiesKeptForTheNextRun()
{
    TestServer server;
    server.http().Get("/login.html", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Set-Cookie", "login=yes; Max-Age=3600; Path=/");
        response.set_content("<html><head><title>page</title></head><body><script>"
                             "document.cookie = 'visit=now; path=/'; document.title = 'done';"
                             "</script></body></html>",
                             "text/html");
    });
    QTemporaryDir folder;
    const QString keepFile = folder.filePath(QStringLiteral("browser/mirrored-cookies"));
    const QUrl site(server.url(QStringLiteral("/")));
    const auto names = [&site](QNetworkCookieJar& jar) {
        QStringList cookies;
        for (const QNetworkCookie& cookie : jar.cookiesForUrl(site))
            cookies.append(QString::fromLatin1(cookie.name() + '=' + cookie.value()));
        cookies.sort();
        return cookies;
    };

    {
        QNetworkCookieJar jar;
        QWebEngineProfile profile;
        CookieMirror mirror(profile.cookieStore(), &jar, keepFile);
        QWidget host;
        WebEngineBrowser::Options options;
        options.profile = &profile;
        WebEngineBrowser browser(&host, options);
        browser.Navigate(server.url(QStringLiteral("/login.html")));
        QVERIFY(WaitForLoad(browser.view()));
        QTRY_COMPARE_WITH_TIMEOUT(names(jar), (QStringList{"login=yes", "visit=now"}), 20000);
    }
    // The file is the user's alone.
    QCOMPARE(QFile::permissions(keepFile) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    // The next run: the lasting cookie is in the jar before any page loads; the session one is gone.
    QNetworkCookieJar jar;
    QWebEngineProfile profile;
    CookieMirror mirror(profile.cookieStore(), &jar, keepFile);
    QCOMPARE(names(jar), QStringList{"login=yes"});
}

void CookieTest::downloadsCarryTheBrowsersCookies()
{
    TestServer server;
    ServeCookiePage(server, "/set.html", "1");
    ServeCookiePage(server, "/change.html", "2");
    ServeCookiePage(server, "/unset.html", "");
    std::mutex mutex;
    std::vector<std::string> cookieHeaders;  // the Cookie header of every picture request
    server.http().Get("/pic.png", [&](const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard lock(mutex);
            cookieHeaders.push_back(request.get_header_value("Cookie"));
        }
        response.set_content(PngOfSize(2, 2), "image/png");
    });
    const auto lastCookieHeader = [&] {
        std::lock_guard lock(mutex);
        return cookieHeaders.empty() ? QString() : QString::fromStdString(cookieHeaders.back());
    };

    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("pic.png"));
    Network network{QString()};
    QNetworkCookieJar* jar = network.cookieJar();
    const QUrl site(server.url(QStringLiteral("/")));
    const auto jarCookies = [&] {
        QStringList cookies;
        for (const QNetworkCookie& cookie : jar->cookiesForUrl(site))
            cookies.append(QString::fromLatin1(cookie.name() + '=' + cookie.value()));
        cookies.sort();
        return cookies;
    };

    QWebEngineProfile profile;  // off the record: cookies of this test only
    QWidget host;
    CookieMirror mirror(profile.cookieStore(), jar);
    {
        WebEngineBrowser::Options options;
        options.profile = &profile;
        WebEngineBrowser browser(&host, options);
        host.show();
        const auto open = [&browser, &server](const QString& path) {
            browser.Navigate(server.url(path));
            return WaitForLoad(browser.view()) && browser.view()->title() == u"done";
        };

        QVERIFY(open(QStringLiteral("/set.html")));
        QTRY_COMPARE_WITH_TIMEOUT(jarCookies(), (QStringList{"scripted=1", "served=1"}), 20000);
        // Each download names the picture anew: the run's picture store fetches an address once.
        QVERIFY(DownloadFile(network, server.url(QStringLiteral("/pic.png?1")), target));
        QStringList sent = lastCookieHeader().split(QStringLiteral("; "));
        sent.sort();
        QCOMPARE(sent, (QStringList{"scripted=1", "served=1"}));

        // A changed cookie replaces its namesake: one of each goes out, with the new value.
        QVERIFY(open(QStringLiteral("/change.html")));
        QTRY_COMPARE_WITH_TIMEOUT(jarCookies(), (QStringList{"scripted=2", "served=2"}), 20000);
        QVERIFY(DownloadFile(network, server.url(QStringLiteral("/pic.png?2")), target));
        sent = lastCookieHeader().split(QStringLiteral("; "));
        sent.sort();
        QCOMPARE(sent, (QStringList{"scripted=2", "served=2"}));

        // Cookies that the page removes go with no request any more.
        QVERIFY(open(QStringLiteral("/unset.html")));
        QTRY_COMPARE_WITH_TIMEOUT(jarCookies(), QStringList(), 20000);
        QVERIFY(DownloadFile(network, server.url(QStringLiteral("/pic.png?3")), target));
        QCOMPARE(lastCookieHeader(), QString());
    }
    std::lock_guard lock(mutex);
    QCOMPARE(cookieHeaders.size(), size_t(3));
}

QTEST_MAIN(CookieTest)
#include "test_cookies.moc"
