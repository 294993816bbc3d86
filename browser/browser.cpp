#include "browser.h"

#include "app_error.h"

Browser::~Browser() = default;

bool RequireHtmlDocument(Browser& browser, bool briefly)
{
    switch (briefly ? browser.documentKindBriefly() : browser.documentKind()) {
    case Browser::DocumentKind::None: return false;
    case Browser::DocumentKind::Html: return true;
    case Browser::DocumentKind::Other: break;
    }
    throw AppError(QStringLiteral("Interface not supported"));
}
