#include "webengine_browser.h"

#include "ansi_codepage.h"
#include "wait.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QUrl>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <memory>

// A page that, when silent, answers the page's own dialogs itself instead of showing them.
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
        return silent ? false : QWebEnginePage::javaScriptConfirm(origin, message);
    }
    bool javaScriptPrompt(const QUrl& origin, const QString& message, const QString& value, QString* result) override
    {
        return silent ? false : QWebEnginePage::javaScriptPrompt(origin, message, value, result);
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
};

WebEngineBrowser::WebEngineBrowser(QWidget* parentWidget, const Options& options)
    : Browser(nullptr), view_(new QWebEngineView(parentWidget)), scriptTimeoutMs_(options.scriptTimeoutMs)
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
    // A link that asks for a new window opens in this same pane.
    connect(page_, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        page_->load(request.requestedUrl());
    });
}

QWidget* WebEngineBrowser::widget()
{
    return view_;
}

void WebEngineBrowser::Navigate(const QString& address)
{
    page_->load(QUrl::fromUserInput(address));
}

QVariant WebEngineBrowser::evaluate(const QString& script)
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
        QTimer::singleShot(scriptTimeoutMs_, &answer->loop, &QEventLoop::quit);
        answer->loop.exec(WaitFlags());
    }
    return answer->arrived ? answer->value : QVariant();
}

Browser::DocumentKind WebEngineBrowser::documentKind()
{
    if (!loadStarted_)
        return DocumentKind::None;
    const QVariant kind = evaluate(QStringLiteral(
        "(function(){ if (!document || !document.documentElement) return 0;"
        " return (document instanceof HTMLDocument) ? 1 : 2; })()"));
    switch (kind.toInt()) {
    case 1: return DocumentKind::Html;
    case 2: return DocumentKind::Other;
    default: return DocumentKind::None;
    }
}

int WebEngineBrowser::imageCount()
{
    return evaluate(QStringLiteral("document.images.length")).toInt();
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
    return evaluate(QStringLiteral(
        "document.documentElement ? document.documentElement.outerHTML : ''")).toString();
}

QList<ImageElement> WebEngineBrowser::images(const ImageQuery&)
{
    const QVariant json = evaluate(QStringLiteral(
        "JSON.stringify(Array.prototype.map.call(document.images,"
        " function (img) { return [String(img.name), String(img.src)]; }))"));
    QList<ImageElement> elements;
    const QJsonArray list = QJsonDocument::fromJson(json.toString().toUtf8()).array();
    elements.reserve(list.size());
    for (const auto& item : list) {
        const QJsonArray pair = item.toArray();
        elements.append(ImageElement{pair.at(0).toString(), pair.at(1).toString()});
    }
    return elements;
}

void WebEngineBrowser::scrollBy(int x, int y)
{
    evaluate(QStringLiteral("window.scrollBy(%1, %2); 0").arg(x).arg(y));
}

void WebEngineBrowser::setSilent(bool silent)
{
    page_->silent = silent;
}

WebEngineBrowser* MakeWindowBrowser(const QString& name, QWidget* parent, QWebEngineProfile* profile)
{
    WebEngineBrowser::Options options;
    options.profile = profile;
    options.javascript = name == u"wb1";
    options.localPagesLoadRemote = !options.javascript;
    options.defaultTextEncoding = AnsiCodePageName();
    return new WebEngineBrowser(parent, options);
}
