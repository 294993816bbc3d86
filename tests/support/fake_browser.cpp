/*
 * Plays a browser from memory: a test sets document, busy and the hooks, and the methods read them
 * back while logging calls. Most page reads pass answer() first, so a busy page throws before
 * anything is counted. Without a document they give empty values.
 */
#include "fake_browser.h"

#include <QHash>
#include <QWidget>

FakeBrowser::FakeBrowser(QWidget* parentWidget) : Browser(parentWidget), widget_(new QWidget(parentWidget))
{
}

void FakeBrowser::Navigate(const QString& address)
{
    // Only logs the address; document stays as the test set it.
    navigations.append(address);
}

void FakeBrowser::answer() const
{
    if (busy)
        throw PageNotResponding();
}

Browser::DocumentKind FakeBrowser::documentKind()
{
    answer();
    if (!document)
        return DocumentKind::None;
    return document->html ? DocumentKind::Html : DocumentKind::Other;
}

int FakeBrowser::imageCount()
{
    answer();
    return document ? int(document->images.size()) : 0;
}

QList<ImageElement> FakeBrowser::images()
{
    return images(ImageQuery{});
}

QList<ImageElement> FakeBrowser::images(const ImageQuery& query)
{
    answer();
    // Runs before document is looked at, so a hook that replaces it changes this very reading.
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

int FakeBrowser::waitingLazyPictures()
{
    answer();
    return document ? document->waitingLazy : 0;
}

// Does not go through answer(), so it replies even while busy.
QString FakeBrowser::currentAddress()
{
    return document ? document->address : QString();
}

QString FakeBrowser::documentHtml()
{
    answer();
    return document ? document->markup : QString();
}

QString FakeBrowser::documentHtmlUpTo(qsizetype maxLength)
{
    answer();
    ++markupReads;
    return document ? document->markup.left(maxLength) : QString();
}

// Navigate does not reset scrolls: with scrollsToEnd 2 the end shows from the second recorded
// scroll, with 0 at once.
DocumentGlance FakeBrowser::glanceAtDocument()
{
    answer();
    if (!document)
        return {};
    // The markup's own hash stands for the engine's count of changes.
    return {document->address + u' ' + QString::number(qHash(document->markup)),
            int(scrolls.size()) >= document->scrollsToEnd};
}

void FakeBrowser::scrollBy(int, int y)
{
    // Runs before answer(), so a hook that sets busy makes this scroll throw unrecorded.
    if (onScroll)
        onScroll();
    answer();
    scrolls.append(y);
}
