/*
 * Copies the browser store's cookies into a network cookie jar and into a file that carries the
 * lasting ones to the next run. Changes arrive through add() and remove(), which update the jar
 * and the list mirrored_ at once and start a timer; keep() then writes the list out. KeptCookies()
 * reads the file back, both for a mirror that starts and for LoadKeptCookies(), which works
 * without one.
 */
#include "cookie_mirror.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QSaveFile>
#include <QTimer>
#include <QWebEngineCookieStore>

namespace {

// Each change starts the wait again, so a burst of cookies is written once, a second after the
// last of them.
constexpr int kKeepDelayMs = 1000;

bool Lasting(const QNetworkCookie& cookie, const QDateTime& now)
{
    return !cookie.isSessionCookie() && cookie.expirationDate() > now;
}

// The lasting cookies of the keep file that still hold, in its order.
QList<QNetworkCookie> KeptCookies(const QString& keepFile)
{
    QList<QNetworkCookie> kept;
    QFile file(keepFile);
    if (keepFile.isEmpty() || !file.open(QIODevice::ReadOnly))
        return kept;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        // keep() writes one cookie per line in its full raw form, with domain, path and expiry,
        // which parseCookies reads back.
        for (const QNetworkCookie& cookie : QNetworkCookie::parseCookies(line)) {
            if (Lasting(cookie, now) && !cookie.domain().isEmpty())
                kept.append(cookie);
        }
    }
    return kept;
}

// A cookie of the same name, domain and path is replaced; a new one is inserted.
void PutInJar(QNetworkCookieJar& jar, const QNetworkCookie& cookie)
{
    if (!jar.updateCookie(cookie))
        jar.insertCookie(cookie);
}

} // namespace

CookieMirror::CookieMirror(QWebEngineCookieStore* store, QNetworkCookieJar* jar, const QString& keepFile,
                           QObject* parent)
    : QObject(parent), jar_(jar), keepFile_(keepFile), keepTimer_(new QTimer(this))
{
    keepTimer_->setSingleShot(true);
    keepTimer_->setInterval(kKeepDelayMs);
    connect(keepTimer_, &QTimer::timeout, this, &CookieMirror::keep);
    // The kept cookies go in before the store is connected, so whatever it announces afterwards
    // replaces an older kept value.
    load();
    connect(store, &QWebEngineCookieStore::cookieAdded, this, &CookieMirror::add);
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, &CookieMirror::remove);
    store->loadAllCookies();
}

CookieMirror::~CookieMirror()
{
    // A timer still running means a change that has not reached the file yet.
    if (keepTimer_->isActive())
        keep();
}

void CookieMirror::add(const QNetworkCookie& cookie)
{
    if (jar_)
        PutInJar(*jar_, cookie);
    // Dropping the old entry first keeps one entry per name, domain and path, so the file gets no
    // stale duplicates.
    mirrored_.removeIf([&cookie](const QNetworkCookie& known) { return known.hasSameIdentifier(cookie); });
    mirrored_.append(cookie);
    if (!keepFile_.isEmpty())
        keepTimer_->start();
}

void CookieMirror::remove(const QNetworkCookie& cookie)
{
    if (jar_)
        jar_->deleteCookie(cookie);
    mirrored_.removeIf([&cookie](const QNetworkCookie& known) { return known.hasSameIdentifier(cookie); });
    if (!keepFile_.isEmpty())
        keepTimer_->start();
}

void CookieMirror::load()
{
    for (const QNetworkCookie& cookie : KeptCookies(keepFile_))
        add(cookie);
    keepTimer_->stop();  // nothing new to write
}

void CookieMirror::keep()
{
    keepTimer_->stop();
    QDir().mkpath(QFileInfo(keepFile_).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place on commit, so a write that breaks
    // off leaves the previous file whole.
    QSaveFile file(keepFile_);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // Readable by the user alone, as the browser's own cookie store.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QNetworkCookie& cookie : std::as_const(mirrored_)) {
        // Session cookies stay in mirrored_ but are left out of the file, as are cookies that have
        // expired since they were announced.
        if (Lasting(cookie, now))
            file.write(cookie.toRawForm(QNetworkCookie::Full) + '\n');
    }
    file.commit();
}

void LoadKeptCookies(QNetworkCookieJar& jar, const QString& keepFile)
{
    for (const QNetworkCookie& cookie : KeptCookies(keepFile))
        PutInJar(jar, cookie);
}
