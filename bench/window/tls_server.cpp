/*
 * Runs two helper programs for the benchmark: a shell script that makes the certificates, and a
 * node process that serves a folder over HTTPS. The script's folder has to be filled before a
 * server is constructed, because node is given server.key and server.pem from it. The constructor
 * blocks until the server prints its port, and url() puts that port into the addresses, including
 * the one that stats() asks for through curl.
 */
#include "tls_server.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

QString MakeTestAuthority(const QString& supportFolder, const QString& folder)
{
    QProcess make;
    make.setProcessChannelMode(QProcess::MergedChannels);
    make.start(QStringLiteral("sh"), {QDir(supportFolder).filePath(QStringLiteral("make_test_ca.sh")), folder});
    // A shell that cannot be started fails waitForFinished too, so it is reported here along with
    // a time-out and a non-zero exit.
    if (!make.waitForFinished(60'000) || make.exitStatus() != QProcess::NormalExit || make.exitCode() != 0)
        return QStringLiteral("make_test_ca.sh failed: %1").arg(QString::fromLocal8Bit(make.readAll()).trimmed());
    // A zero exit code alone does not count as success: each file must also be there, since the
    // server and curl are handed these paths later.
    for (const char* name : {"ca.pem", "server.pem", "server.key"}) {
        if (!QFileInfo::exists(QDir(folder).filePath(QLatin1String(name))))
            return QStringLiteral("make_test_ca.sh made no %1").arg(QLatin1String(name));
    }
    return {};
}

TlsPictureServer::TlsPictureServer(const QString& node, const QString& supportFolder, const QString& root,
                                   const QString& authorityFolder, int delayMs, int maxStreams)
{
    const QDir authority(authorityFolder);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(node, {QDir(supportFolder).filePath(QStringLiteral("h2_server.js")), QStringLiteral("--root"), root,
                          QStringLiteral("--key"), authority.filePath(QStringLiteral("server.key")),
                          QStringLiteral("--cert"), authority.filePath(QStringLiteral("server.pem")),
                          QStringLiteral("--delay-ms"), QString::number(delayMs),
                          QStringLiteral("--max-streams"), QString::number(maxStreams)});
    QByteArray output;
    // Each pass waits up to 30 seconds for new output. When none comes or the process ends, the
    // loop stops and port_ keeps its 0.
    while (process_.waitForReadyRead(30'000)) {
        output += process_.readAllStandardOutput();
        for (const QByteArray& line : output.split('\n')) {
            if (line.startsWith("PORT ")) {
                // The prefix is five characters long, so "PORT 8443" gives 8443.
                port_ = line.mid(5).trimmed().toInt();
                return;
            }
        }
    }
}

TlsPictureServer::~TlsPictureServer()
{
    // The server ends when its standard input closes.
    process_.closeWriteChannel();
    // The second wait lets the killed process be collected before the QProcess member is
    // destroyed.
    if (!process_.waitForFinished(5'000)) {
        process_.kill();
        process_.waitForFinished(5'000);
    }
}

QString TlsPictureServer::url(const QString& path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(port_).arg(path);
}

TlsServerStats TlsPictureServer::stats(const QString& curl, const QString& caFile) const
{
    TlsServerStats stats;
    QProcess ask;
    // With --fail an HTTP error status becomes a non-zero exit code, and --noproxy keeps a proxy
    // set in the environment out of this local request.
    ask.start(curl, {QStringLiteral("--silent"), QStringLiteral("--fail"), QStringLiteral("--noproxy"), QStringLiteral("*"),
                     QStringLiteral("--cacert"), caFile, url(QStringLiteral("/stats"))});
    if (!ask.waitForFinished(10'000) || ask.exitCode() != 0)
        return stats;
    const QJsonObject json = QJsonDocument::fromJson(ask.readAllStandardOutput()).object();
    if (json.isEmpty())
        return stats;
    stats.ok = true;
    stats.requests = json.value(QStringLiteral("requests")).toInt();
    stats.connections = json.value(QStringLiteral("connections")).toInt();
    stats.http2Sessions = json.value(QStringLiteral("http2Sessions")).toInt();
    stats.mostInFlight = json.value(QStringLiteral("mostInFlightOnOneConnection")).toInt();
    return stats;
}
