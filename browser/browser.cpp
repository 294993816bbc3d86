#include "browser.h"

#include "app_error.h"

#include <QPointer>
#include <QTimer>

Browser::~Browser() = default;

void Browser::readDocumentHtml(qsizetype maxLength, QObject* context, std::function<void(const QString&)> done)
{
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

bool RequireHtmlDocument(Browser& browser, bool briefly)
{
    switch (briefly ? browser.documentKindBriefly() : browser.documentKind()) {
    case Browser::DocumentKind::None: return false;
    case Browser::DocumentKind::Html: return true;
    case Browser::DocumentKind::Other: break;
    }
    throw AppError(QStringLiteral("Interface not supported"));
}
