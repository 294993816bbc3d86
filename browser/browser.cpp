/*
 * Gives the callback readings of Browser a default built on its blocking questions: a zero-delay
 * timer asks them on a later turn of the event loop and hands the result on. PageNotResponding is
 * caught inside the timer's function, since an exception must not escape into Qt's event loop; the
 * callback then gets an empty result instead.
 */
#include "browser.h"

#include "app_error.h"

#include <QPointer>
#include <QTimer>

Browser::~Browser() = default;

void Browser::readDocumentHtml(qsizetype maxLength, QObject* context, std::function<void(const QString&)> done)
{
    // Qt drops the call when context is destroyed first. The browser can go separately, hence the
    // QPointer: done still runs then, with empty markup.
    QTimer::singleShot(0, context, [browser = QPointer<Browser>(this), maxLength, done = std::move(done)] {
        QString markup;
        try {
            if (browser)
                markup = browser->documentHtmlUpTo(maxLength);
        } catch (const PageNotResponding&) {
        }
        done(markup);
    });
}

void Browser::readPictures(const ImageQuery& query, QObject* context, std::function<void(const PictureReading&)> done)
{
    QTimer::singleShot(0, context, [browser = QPointer<Browser>(this), query, done = std::move(done)] {
        PictureReading reading;
        try {
            if (browser) {
                reading.kind = browser->documentKind();
                reading.address = browser->currentAddress();
                if (reading.kind == DocumentKind::Html) {
                    reading.imageCount = browser->imageCount();
                    reading.pictures = browser->images(query);
                    reading.waiting = browser->waitingLazyPictures();
                }
                // Set last, after the questions that may throw; a document that is not HTML counts
                // as answered too, with no pictures.
                reading.answered = true;
            }
        } catch (const PageNotResponding&) {
            // A later question can throw after earlier ones have filled fields, so the half-made
            // reading is thrown away whole.
            reading = PictureReading{};
        }
        done(reading);
    });
}

void Browser::glanceLater(QObject* context, std::function<void(const std::optional<DocumentGlance>&)> done)
{
    QTimer::singleShot(0, context, [browser = QPointer<Browser>(this), done = std::move(done)] {
        std::optional<DocumentGlance> glance;
        try {
            if (browser)
                glance = browser->glanceAtDocument();
        } catch (const PageNotResponding&) {
        }
        done(glance);
    });
}

void Browser::scrollLater(int x, int y)
{
    // The browser is its own context here, so the call cannot outlive it and needs no QPointer.
    QTimer::singleShot(0, this, [this, x, y] {
        try {
            scrollBy(x, y);
        } catch (const PageNotResponding&) {
            // A busy page moves at a later step.
        }
    });
}

bool RequireHtmlDocument(Browser& browser, bool briefly)
{
    switch (briefly ? browser.documentKindBriefly() : browser.documentKind()) {
    case Browser::DocumentKind::None: return false;
    case Browser::DocumentKind::Html: return true;
    case Browser::DocumentKind::Other: break;
    }
    throw AppError(QStringLiteral("Interface not supported"));
}
