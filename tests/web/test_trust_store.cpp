// The system's trust store as libcurl is built to find it. On many systems that store is one
// bundle file and nothing else: this test gives the process such a system (a mount namespace of
// its own, in which libcurl's bundle file holds only the test authority and its certificate
// folder is empty) and fetches over https without naming any authority. A transfer that switched
// the bundle off would find no authority there and fail every https fetch.

#include "network.h"
#include "transfer.h"
#include "transfer_result.h"

#include "test_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <curl/curl.h>

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace {

// libcurl's built-in bundle file and certificate folder; empty where it has none.
QString CurlDefault(CURLINFO what)
{
    CURL* easy = curl_easy_init();
    char* path = nullptr;
    curl_easy_getinfo(easy, what, &path);
    const QString value = path ? QString::fromLocal8Bit(path) : QString();
    curl_easy_cleanup(easy);
    return value;
}

// Hides the folder's files behind an empty one of this process's own.
QString MountEmpty(const QString& folder)
{
    if (::mount("dudeda-trust", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=1m") != 0)
        return QStringLiteral("mount %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

} // namespace

class TestTrustStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void systemBundleTrusted();

private:
    QTemporaryDir dir_;
    QString keys_;
};

void TestTrustStore::initTestCase()
{
    QVERIFY(dir_.isValid());
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        QSKIP("openssl is not installed");
    const QString bundle = CurlDefault(CURLINFO_CAINFO);
    const QString folder = CurlDefault(CURLINFO_CAPATH);
    if (bundle.isEmpty() || !QFileInfo(QFileInfo(bundle).path()).isDir())
        QSKIP("libcurl has no built-in bundle file here");

    keys_ = dir_.filePath(QStringLiteral("keys"));
    QProcess make;
    make.start(QStringLiteral("sh"), {QStringLiteral(DUDEDA_TEST_SUPPORT_DIR "/make_test_ca.sh"), keys_});
    QVERIFY(make.waitForFinished(120000));
    QCOMPARE(make.exitCode(), 0);

    // Mounts made from here on are this process's alone, and go with it.
    if (::unshare(CLONE_NEWNS) != 0)
        QSKIP(qPrintable(QStringLiteral("no mount namespace of its own: %1").arg(QString::fromLocal8Bit(std::strerror(errno)))));
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        QSKIP("mounts cannot be made private");
    const QString bundleFolder = QFileInfo(bundle).path();
    if (const QString error = MountEmpty(bundleFolder); !error.isEmpty())
        QSKIP(qPrintable(error));
    if (!folder.isEmpty() && QFileInfo(folder).isDir() && QDir(folder) != QDir(bundleFolder)) {
        if (const QString error = MountEmpty(folder); !error.isEmpty())
            QSKIP(qPrintable(error));
    }
    QVERIFY(QFile::copy(keys_ + QStringLiteral("/ca.pem"), bundle));
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        QCOMPARE(QDir(folder).entryList(QDir::Files), QDir(folder) == QDir(bundleFolder)
                                                           ? QStringList{QFileInfo(bundle).fileName()}
                                                           : QStringList{});
}

// A network that names no authority trusts what the system's bundle file holds.
void TestTrustStore::systemBundleTrusted()
{
    httplib::SSLServer server((keys_ + QStringLiteral("/server.pem")).toLocal8Bit().constData(),
                              (keys_ + QStringLiteral("/server.key")).toLocal8Bit().constData());
    QVERIFY(server.is_valid());
    server.Get("/a.jpg", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("\xFF\xD8\xFF\xE0 picture", "image/jpeg");
    });
    ServerThread running(server);

    FetchResult fetched;
    {
        Network network;
        FetchOptions options;
        options.userAgent = QStringLiteral("Mozilla/5.0");
        fetched = FetchAll(network, {QStringLiteral("https://127.0.0.1:%1/a.jpg").arg(running.port())}, options).front();
    }  // its connections close, so the server can stop
    running.stop();
    QVERIFY2(fetched.result.ok(), qPrintable(fetched.result.detail));
    QCOMPARE(fetched.body, QByteArray("\xFF\xD8\xFF\xE0 picture"));
}

QTEST_GUILESS_MAIN(TestTrustStore)
#include "test_trust_store.moc"
