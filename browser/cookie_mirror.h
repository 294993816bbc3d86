#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkCookie;
class QNetworkCookieJar;
class QTimer;
class QWebEngineCookieStore;

// Keeps the program's own cookie jar in step with the browser's cookie store, so that every cookie
// the browsing pane holds goes with the program's requests too (a user logged in to a shop in the
// pane is logged in for the downloads). Each cookie the store adds replaces its namesake in the
// jar, and each one it removes leaves the jar. Cookies that the program's own requests receive
// stay in the jar alone.
//
// The engine announces the cookies it sets and removes, but not the ones it reads back from disk
// at start. So the mirror keeps the lasting (not session) cookies it has seen in a file of its own
// beside the browser's storage, puts them in the jar when it starts, and writes the file again
// shortly after every change and when it ends.
class CookieMirror final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CookieMirror)

public:
    // The store must outlive the mirror; a jar that goes first is no longer filled. An empty
    // keepFile keeps nothing between runs.
    CookieMirror(QWebEngineCookieStore* store, QNetworkCookieJar* jar, const QString& keepFile = {},
                 QObject* parent = nullptr);
    ~CookieMirror() override;

private:
    void add(const QNetworkCookie& cookie);
    void remove(const QNetworkCookie& cookie);
    void load();
    void keep();

    QPointer<QNetworkCookieJar> jar_;
    QString keepFile_;
    QTimer* keepTimer_ = nullptr;
    QList<QNetworkCookie> mirrored_;  // the store's cookies as announced
};

// Puts the lasting cookies that a mirror kept in the file into the jar, each in place of its
// namesake: what a run that makes no browser profile sends.
void LoadKeptCookies(QNetworkCookieJar& jar, const QString& keepFile);
