#include "preview_referer.h"

#include "webengine_browser.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineView>

QByteArray RefererValue(const QString& page)
{
    for (const QChar c : page) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F)
            return {};
    }
    QUrl url(page, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()
        || !url.userInfo().isEmpty())
        return {};
    url.setFragment(QString());
    return url.toEncoded(QUrl::RemoveFragment);
}

PreviewReferer::PreviewReferer(QObject* parent) : QWebEngineUrlRequestInterceptor(parent) {}

void PreviewReferer::setPage(const QString& page)
{
    referer_ = RefererValue(page);
}

bool PreviewReferer::attachTo(Browser& browser)
{
    auto* web = qobject_cast<WebEngineBrowser*>(&browser);
    if (!web)
        return false;
    web->view()->page()->setUrlRequestInterceptor(this);
    return true;
}

void PreviewReferer::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    const QString scheme = info.requestUrl().scheme();
    if (referer_.isEmpty() || info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeImage
        || (scheme != u"http" && scheme != u"https"))
        return;
    info.setHttpHeader(QByteArrayLiteral("Referer"), referer_);
}
