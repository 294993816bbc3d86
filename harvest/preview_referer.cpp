/*
 * Adds a Referer header to the image requests of a WebEngine page. Once attachTo has hooked this
 * object into the page, the engine calls interceptRequest, which asks refererFor; the answer
 * follows the source_ set at that moment.
 */
#include "preview_referer.h"

#include "webengine_browser.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineView>

PreviewReferer::PreviewReferer(QObject* parent) : QWebEngineUrlRequestInterceptor(parent) {}

QByteArray PreviewReferer::refererFor(const QUrl& request) const
{
    return source_.refererFor(request, source_.policiesFor(request.toString(QUrl::FullyEncoded)));
}

bool PreviewReferer::attachTo(Browser& browser)
{
    auto* web = qobject_cast<WebEngineBrowser*>(&browser);
    if (!web)
        return false;
    // The page does not take ownership. Only the view's present page is hooked: a page set later
    // needs attachTo again.
    web->view()->page()->setUrlRequestInterceptor(this);
    return true;
}

void PreviewReferer::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    if (info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeImage)
        return;
    // Worked out for the address asked for now, a redirect's target too when the engine asks.
    const QByteArray referer = refererFor(info.requestUrl());
    if (!referer.isEmpty())
        info.setHttpHeader(QByteArrayLiteral("Referer"), referer);
}
