#include "fake_browser.h"

#include <QWidget>

FakeBrowser::FakeBrowser(QWidget* parentWidget) : Browser(parentWidget), widget_(new QWidget(parentWidget))
{
}

void FakeBrowser::Navigate(const QString& address)
{
    navigations.append(address);
}

Browser::DocumentKind FakeBrowser::documentKind()
{
    if (!document)
        return DocumentKind::None;
    return document->html ? DocumentKind::Html : DocumentKind::Other;
}

int FakeBrowser::imageCount()
{
    return document ? int(document->images.size()) : 0;
}

QList<ImageElement> FakeBrowser::images()
{
    if (onImagesRead)
        onImagesRead();
    return document ? document->images : QList<ImageElement>();
}

void FakeBrowser::scrollBy(int, int y)
{
    scrolls.append(y);
}
