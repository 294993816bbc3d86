#include "preview_referer.h"

#include "referer.h"
#include "webengine_browser.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineView>

PreviewReferer::PreviewReferer(QObject* parent) : QWebEngineUrlRequestInterceptor(parent) {}

void PreviewReferer::setPage(const QString& page)
{
    referer_ = RefererHeaderValue(page);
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
