#pragma once

#include <QByteArray>
#include <QString>
#include <QWebEngineUrlRequestInterceptor>

class Browser;

// Gives the picture requests of the preview panes the page that the listed pictures came from as
// Referer. The panes show local pages of ours, which send none, and many picture servers refuse a
// request without their own page as Referer.
class PreviewReferer final : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreviewReferer)

public:
    explicit PreviewReferer(QObject* parent = nullptr);

    // The page the listed pictures came from, as the downloads send it (RefererHeaderValue):
    // anything but a plain http/https address clears it, so no page-supplied text ever becomes
    // another header.
    void setPage(const QString& page);
    QByteArray referer() const { return referer_; }

    // Intercepts the requests of that browser's pages; false when the browser is not a WebEngine one.
    bool attachTo(Browser& browser);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    QByteArray referer_;
};
