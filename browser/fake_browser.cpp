/*
 * Stands in for a real browser without loading anything: it answers from a document set from
 * outside and records navigations and scroll steps in lists. Navigate leaves the document as it
 * is, so a new page has to be put there separately.
 */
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
    return images(ImageQuery{});
}

QList<ImageElement> FakeBrowser::images(const ImageQuery& query)
{
    // A busy page throws before the hook runs, so onImagesRead sees only readings that get past
    // this point.
    if (busy)
        throw PageNotResponding();
    // Called before the document is looked at, so a change the hook makes to it shows in this same
    // reading.
    if (onImagesRead)
        onImagesRead();
    if (!document)
        return {};
    QList<ImageElement> pictures =
        query.lazyAddresses && !document->realImages.isEmpty() ? document->realImages : document->images;
    if (query.backgrounds) {
        for (const QString& background : document->backgrounds)
            pictures.append(ImageElement{QString(), background});
    }
    return pictures;
}

QString FakeBrowser::currentAddress()
{
    return document ? document->address : QString();
}

QString FakeBrowser::documentHtml()
{
    if (busy)
        throw PageNotResponding();
    return document ? document->markup : QString();
}

void FakeBrowser::scrollBy(int, int y)
{
    scrolls.append(y);
}
