#pragma once

#include "browser.h"

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <optional>

class QWebEngineProfile;
class QWebEngineView;
class QuietPage;

// A browser built on Qt WebEngine. Script calls into the page are answered asynchronously by the
// engine. The questions that return the answer wait for it in a local event loop that leaves the
// user's input queued, at most a moment for a scroll step; the ones that take a context and a
// function (readPictures, readDocumentHtml, glanceLater) return at once and answer on the event loop.
class WebEngineBrowser final : public Browser {
    Q_OBJECT

public:
    struct Options {
        QWebEngineProfile* profile = nullptr;  // nothing: the engine's default profile
        bool javascript = true;
        bool localPagesLoadRemote = false;     // a local page may show pictures from the web
        QByteArray defaultTextEncoding;        // for pages that declare no character set
        bool pictureMenu = false;              // pictureMenuRequested instead of the engine's menu
        int scriptTimeoutMs = 10'000;          // reading the page's pictures or markup
        int quickTimeoutMs = 500;              // a scroll step, and the kind of document asked briefly
    };

    WebEngineBrowser(QWidget* parentWidget, const Options& options);

    QWidget* widget() override;
    void Navigate(const QString& address) override;
    DocumentKind documentKind() override;
    DocumentKind documentKindBriefly() override;
    int imageCount() override;
    QList<ImageElement> images() override;
    QList<ImageElement> images(const ImageQuery& query) override;
    int waitingLazyPictures() override;
    QString currentAddress() override;
    QString documentHtml() override;
    QString documentHtmlUpTo(qsizetype maxLength) override;
    void readDocumentHtml(qsizetype maxLength, QObject* context, std::function<void(const QString&)> done) override;
    void readPictures(const ImageQuery& query, QObject* context, std::function<void(const PictureReading&)> done) override;
    DocumentGlance glanceAtDocument() override;
    void glanceLater(QObject* context, std::function<void(const std::optional<DocumentGlance>&)> done) override;
    void scrollLater(int x, int y) override;
    void scrollBy(int x, int y) override;
    void setSilent(bool silent) override;
    void goBack() override;
    void keepPlace() override;
    void warmUp() override;

    QWebEngineView* view() const { return view_; }

private:
    DocumentKind askDocumentKind(int timeoutMs);
    // Runs the script in the program's own script world and waits for its value at most that
    // long; throws PageNotResponding when no answer came in time.
    QVariant evaluate(const QString& script, int timeoutMs);
    // Runs the script in the program's own script world and returns at once; done gets its value on
    // the event loop, or nothing when no answer came in the script time-out, and never after
    // context is gone. timeoutMs 0: the script time-out.
    void evaluateLater(const QString& script, QObject* context, std::function<void(const std::optional<QVariant>&)> done,
                       int timeoutMs = 0);

    QWebEngineView* view_ = nullptr;
    QuietPage* page_ = nullptr;
    int scriptTimeoutMs_;
    int quickTimeoutMs_;
    bool loadStarted_ = false;
    // The scroll position kept for a history entry: its index and address, and how far down.
    struct Place {
        int entry = -1;
        QUrl address;
        int y = 0;
    };
    QList<Place> places_;
    bool backPending_ = false;
};

// One of the window's three browsers by its name: the browsing pane ("browsingPane") runs the pages' own
// scripts and keeps the engine's own context menu; the preview panes run none, show local pages of
// ours with the pictures that they name from the web, and ask for our picture menu. Pages that
// declare no character set are read in the ANSI code page.
WebEngineBrowser* MakeWindowBrowser(const QString& name, QWidget* parent, QWebEngineProfile* profile);
