#pragma once

#include "picture_source.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

class Browser;

// Gives the picture requests of the preview panes the page that the listed pictures came from as
// Referer, as much of it as the downloads tell for the same address (PictureSource::refererFor).
// The panes show local pages of ours, which send none, and many picture servers refuse a request
// without their own page, or at least its origin, as Referer.
class PreviewReferer final : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreviewReferer)

public:
    explicit PreviewReferer(QObject* parent = nullptr);

    // The page the listed pictures came from, with its policies. Anything but a plain http/https
    // page gives no Referer at all, so no page-supplied text ever becomes another header.
    void setSource(const PictureSource& source) { source_ = source; }
    // A page with no policies of its own.
    void setPage(const QString& page) { source_ = PictureSource(page); }

    // The Referer that a panes' request for the picture at the address carries; empty: none.
    QByteArray refererFor(const QUrl& request) const;

    // Intercepts the requests of that browser's pages; false when the browser is not a WebEngine one.
    bool attachTo(Browser& browser);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    PictureSource source_;
};
