#include "webengine_browser.h"

#include "ansi_codepage.h"
#include "picture_script.h"

#include <QCoreApplication>
#include <QAction>
#include <QEventLoop>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// The question that the engine asks, through javaScriptConfirm, when a page that wants to be asked
// before it is left is about to be left (its beforeunload handler asked for it). The engine words
// it in the language of its installed translation, so it is looked up the same way.
QString LeavePageQuestion()
{
    return QCoreApplication::translate(
        "QWebEnginePage", "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

// The script that gives the document's markup, at most its first maxLength characters: only the
// part asked for crosses over from the page's process.
QString MarkupScript(qsizetype maxLength)
{
    return QStringLiteral("(function(){ var e = document.documentElement; if (!e) return '';"
                          " var h = e.outerHTML; return h.length > %1 ? h.substring(0, %1) : h; })()")
        .arg(maxLength);
}

} // namespace

// A page that, when silent, answers the page's own dialogs itself instead of showing them: it
// leaves a page that asks before it is left, and says no to everything else.
class QuietPage final : public QWebEnginePage {
public:
    QuietPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

    bool silent = false;

protected:
    void javaScriptAlert(const QUrl& origin, const QString& message) override
    {
        if (!silent)
            QWebEnginePage::javaScriptAlert(origin, message);
    }
    bool javaScriptConfirm(const QUrl& origin, const QString& message) override
    {
        if (!silent)
            return QWebEnginePage::javaScriptConfirm(origin, message);
        return message == LeavePageQuestion();
    }
    bool javaScriptPrompt(const QUrl& origin, const QString& message, const QString& value, QString* result) override
    {
        return silent ? false : QWebEnginePage::javaScriptPrompt(origin, message, value, result);
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
};

WebEngineBrowser::WebEngineBrowser(QWidget* parentWidget, const Options& options)
    : Browser(nullptr),
      view_(new QWebEngineView(parentWidget)),
      scriptTimeoutMs_(options.scriptTimeoutMs),
      quickTimeoutMs_(std::min(options.quickTimeoutMs, options.scriptTimeoutMs))
{
    setParent(view_);
    QWebEngineProfile* profile = options.profile ? options.profile : QWebEngineProfile::defaultProfile();
    page_ = new QuietPage(profile, view_);
    view_->setPage(page_);

    QWebEngineSettings* settings = page_->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, options.javascript);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, options.localPagesLoadRemote);
    if (!options.defaultTextEncoding.isEmpty())
        settings->setDefaultTextEncoding(QString::fromLatin1(options.defaultTextEncoding));

    // Until a first load starts there is no document to ask; from then on the page says.
    connect(page_, &QWebEnginePage::loadStarted, this, [this] {
        loadStarted_ = true;
        emit downloadBegin();
    });
    connect(page_, &QWebEnginePage::loadFinished, this, &Browser::downloadComplete);
    // Back on a page whose place was kept: it shows there again, wherever the engine put it.
    connect(page_, &QWebEnginePage::loadFinished, this, [this] {
        if (!std::exchange(backPending_, false))
            return;
        const int entry = page_->history()->currentItemIndex();
        for (const Place& place : places_) {
            if (place.entry == entry && place.address == page_->url() && place.y > 0)
                page_->runJavaScript(QStringLiteral("window.scrollTo(window.scrollX, %1)").arg(place.y),
                                     QWebEngineScript::ApplicationWorld);
        }
    });
    // A link that asks for a new window opens in this same pane.
    connect(page_, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        page_->load(request.requestedUrl());
    });

    page_->action(QWebEnginePage::Back)->setText(QStringLiteral("后退"));
    // A pane with a picture menu of ours shows no menu of the engine's: a click on a picture asks
    // for ours, anywhere else nothing opens.
    if (!options.pictureMenu) {
        // The engine's menu without its saves: they would go out past the program's transfers,
        // without the page as Referer and without its caps. The preview panes' menu saves a
        // picture through them.
        view_->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
            if (!view_->lastContextMenuRequest())
                return;
            QMenu* menu = view_->createStandardContextMenu();
            menu->setObjectName(QStringLiteral("browsingPaneMenu"));
            menu->setAttribute(Qt::WA_DeleteOnClose);
            for (const QWebEnginePage::WebAction saving : {QWebEnginePage::SavePage, QWebEnginePage::DownloadImageToDisk,
                                                           QWebEnginePage::DownloadLinkToDisk, QWebEnginePage::DownloadMediaToDisk})
                menu->removeAction(page_->action(saving));
            menu->popup(view_->mapToGlobal(position));
        });
    } else {
        view_->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
            const QWebEngineContextMenuRequest* request = view_->lastContextMenuRequest();
            if (request && request->mediaType() == QWebEngineContextMenuRequest::MediaTypeImage
                && request->mediaUrl().isValid())
                emit pictureMenuRequested(request->mediaUrl().toString(), view_->mapToGlobal(position));
        });
    }
}

void WebEngineBrowser::goBack()
{
    backPending_ = page_->history()->canGoBack();
    page_->triggerAction(QWebEnginePage::Back);
}

void WebEngineBrowser::keepPlace()
{
    if (!loadStarted_)
        return;
    try {
        const int y = evaluate(QStringLiteral("Math.round(window.scrollY)"), quickTimeoutMs_).toInt();
        const int entry = page_->history()->currentItemIndex();
        places_.removeIf([entry](const Place& place) { return place.entry >= entry; });
        places_.append({entry, page_->url(), y});
    } catch (const PageNotResponding&) {
        // A busy page keeps no place; going back shows it as the engine restores it.
    }
}

QWidget* WebEngineBrowser::widget()
{
    return view_;
}

void WebEngineBrowser::Navigate(const QString& address)
{
    page_->load(QUrl::fromUserInput(address));
}

QVariant WebEngineBrowser::evaluate(const QString& script, int timeoutMs)
{
    struct Answer {
        bool arrived = false;
        QVariant value;
        QEventLoop loop;
    };
    auto answer = std::make_shared<Answer>();
    page_->runJavaScript(script, QWebEngineScript::ApplicationWorld, [answer](const QVariant& value) {
        answer->arrived = true;
        answer->value = value;
        answer->loop.quit();
    });
    if (!answer->arrived) {
        QTimer::singleShot(timeoutMs, &answer->loop, &QEventLoop::quit);
        answer->loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!answer->arrived)
        throw PageNotResponding();
    return answer->value;
}

Browser::DocumentKind WebEngineBrowser::documentKind()
{
    return askDocumentKind(scriptTimeoutMs_);
}

Browser::DocumentKind WebEngineBrowser::documentKindBriefly()
{
    return askDocumentKind(quickTimeoutMs_);
}

Browser::DocumentKind WebEngineBrowser::askDocumentKind(int timeoutMs)
{
    if (!loadStarted_)
        return DocumentKind::None;
    const QVariant kind = evaluate(QStringLiteral(
        "(function(){ if (!document || !document.documentElement) return 0;"
        " return (document instanceof HTMLDocument) ? 1 : 2; })()"),
        timeoutMs);
    switch (kind.toInt()) {
    case 1: return DocumentKind::Html;
    case 2: return DocumentKind::Other;
    default: return DocumentKind::None;
    }
}

int WebEngineBrowser::imageCount()
{
    return evaluate(QStringLiteral("document.images.length"), scriptTimeoutMs_).toInt();
}

QList<ImageElement> WebEngineBrowser::images()
{
    return images(ImageQuery{});
}

QString WebEngineBrowser::currentAddress()
{
    return loadStarted_ ? page_->url().toString() : QString();
}

QString WebEngineBrowser::documentHtml()
{
    if (!loadStarted_)
        return QString();
    return evaluate(QStringLiteral("document.documentElement ? document.documentElement.outerHTML : ''"),
                    scriptTimeoutMs_)
        .toString();
}

QString WebEngineBrowser::documentHtmlUpTo(qsizetype maxLength)
{
    if (!loadStarted_)
        return QString();
    return evaluate(MarkupScript(maxLength), scriptTimeoutMs_).toString();
}

void WebEngineBrowser::evaluateLater(const QString& script, QObject* context,
                                     std::function<void(const std::optional<QVariant>&)> done, int timeoutMs)
{
    // One answer, whichever comes first: the page's, or none when the page stays busy too long.
    struct Pending {
        std::function<void(const std::optional<QVariant>&)> done;
        QPointer<QObject> context;
        void answer(const std::optional<QVariant>& value)
        {
            if (!done)
                return;
            const auto call = std::exchange(done, nullptr);
            if (context)
                call(value);
        }
    };
    auto pending = std::make_shared<Pending>(Pending{std::move(done), context});
    page_->runJavaScript(script, QWebEngineScript::ApplicationWorld, [pending](const QVariant& value) {
        // The engine may answer within runJavaScript; the caller hears of it on the event loop.
        if (pending->context)
            QTimer::singleShot(0, pending->context.data(), [pending, value] { pending->answer(value); });
    });
    QTimer::singleShot(timeoutMs > 0 ? timeoutMs : scriptTimeoutMs_, context, [pending] { pending->answer(std::nullopt); });
}

void WebEngineBrowser::readDocumentHtml(qsizetype maxLength, QObject* context, std::function<void(const QString&)> done)
{
    if (!loadStarted_) {
        QTimer::singleShot(0, context, [done = std::move(done)] { done(QString()); });
        return;
    }
    evaluateLater(MarkupScript(maxLength), context, [done = std::move(done)](const std::optional<QVariant>& value) {
        done(value ? value->toString() : QString());
    });
}

void WebEngineBrowser::readPictures(const ImageQuery& query, QObject* context, std::function<void(const PictureReading&)> done)
{
    if (!loadStarted_) {
        QTimer::singleShot(0, context, [done = std::move(done)] {
            PictureReading nothing;
            nothing.answered = true;
            done(nothing);
        });
        return;
    }
    evaluateLater(PictureReadingScript(query), context,
                  [address = currentAddress(), done = std::move(done)](const std::optional<QVariant>& value) {
                      if (!value)
                          return done(PictureReading{});
                      PictureReading reading = ParsePictureReading(value->toString());
                      reading.address = address;
                      done(reading);
                  });
}

namespace {

// The script of a glance: "end " or "more ", then the document's version; empty without a document.
QString GlanceScript()
{
    // A mutation observer in the program's own script world counts the document's changes from
    // the first glance on; a new document gets a new one, with an id of its own. The page's own
    // script cannot see it.
    return QStringLiteral(
        "(function(){ var d = document; if (!d.documentElement) return '';"
        " var w = window.__vantiroWatch;"
        " if (!w || w.document !== d) {"
        "   w = window.__vantiroWatch = {document: d, id: Math.random().toString(36).slice(2), changes: 0};"
        "   new MutationObserver(function(records){ w.changes += records.length; }).observe(d, {subtree: true,"
        "     childList: true, characterData: true, attributes: true,"
        "     attributeFilter: ['src', 'srcset', 'data-src', 'data-ks-lazyload', 'style', 'class', 'title']});"
        " }"
        " var s = d.scrollingElement || d.documentElement;"
        " var end = window.scrollY + window.innerHeight >= s.scrollHeight - 2;"
        " return (end ? 'end ' : 'more ') + w.id + ':' + w.changes; })()");
}

DocumentGlance GlanceOf(const QString& answer)
{
    DocumentGlance glance;
    const qsizetype space = answer.indexOf(u' ');
    if (space < 0)
        return glance;
    glance.atEnd = answer.first(space) == u"end";
    glance.version = answer.sliced(space + 1);
    return glance;
}

} // namespace

DocumentGlance WebEngineBrowser::glanceAtDocument()
{
    if (!loadStarted_)
        return {};
    return GlanceOf(evaluate(GlanceScript(), quickTimeoutMs_ * 4).toString());
}

void WebEngineBrowser::glanceLater(QObject* context, std::function<void(const std::optional<DocumentGlance>&)> done)
{
    if (!loadStarted_) {
        QTimer::singleShot(0, context, [done = std::move(done)] { done(DocumentGlance{}); });
        return;
    }
    evaluateLater(GlanceScript(), context, [done = std::move(done)](const std::optional<QVariant>& value) {
        done(value ? std::optional<DocumentGlance>(GlanceOf(value->toString())) : std::nullopt);
    }, quickTimeoutMs_ * 4);
}

void WebEngineBrowser::scrollLater(int x, int y)
{
    if (loadStarted_)
        page_->runJavaScript(QStringLiteral("window.scrollBy(%1, %2); 0").arg(x).arg(y), QWebEngineScript::ApplicationWorld);
}

QList<ImageElement> WebEngineBrowser::images(const ImageQuery& query)
{
    return ParsePictureList(evaluate(PictureScript(query), scriptTimeoutMs_).toString());
}

int WebEngineBrowser::waitingLazyPictures()
{
    return evaluate(WaitingLazyPicturesScript(), scriptTimeoutMs_).toInt();
}

void WebEngineBrowser::scrollBy(int x, int y)
{
    evaluate(QStringLiteral("window.scrollBy(%1, %2); 0").arg(x).arg(y), quickTimeoutMs_);
}

void WebEngineBrowser::setSilent(bool silent)
{
    page_->silent = silent;
}

void WebEngineBrowser::warmUp()
{
    // Asking the page anything makes the engine start the page's renderer process, which it would
    // otherwise start the first time the pane is shown or loads. No page is loaded: the pane stays
    // empty and its address stays unset.
    page_->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld);
}

WebEngineBrowser* MakeWindowBrowser(const QString& name, QWidget* parent, QWebEngineProfile* profile)
{
    WebEngineBrowser::Options options;
    options.profile = profile;
    options.javascript = name == u"browsingPane";
    options.localPagesLoadRemote = !options.javascript;
    options.pictureMenu = !options.javascript;
    options.defaultTextEncoding = AnsiCodePageName();
    return new WebEngineBrowser(parent, options);
}
