#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

class QWidget;

// A picture element of a document: its name and its source address, and the referrer policies
// that the page and the element set for its request, as written (the document's
// <meta name="referrer"> contents, the element's referrerpolicy, "no-referrer" for
// rel="noreferrer").
struct ImageElement {
    QString name;
    QString src;
    QStringList referrerPolicies = {};
    bool operator==(const ImageElement&) const = default;
};

// Which addresses a reading of the page's pictures gives.
struct ImageQuery {
    // Each picture's real address: its largest srcset candidate, else the address it shows, else
    // a lazy-loading attribute when its own address is empty, a data: address or a placeholder.
    bool lazyAddresses = false;
    // Also the pictures that elements show as CSS background images, after the picture elements.
    bool backgrounds = false;
};

// What a glance at the document tells without reading its markup.
struct DocumentGlance {
    // Differs after every change of the document's elements, their text or their picture
    // addresses, and stays the same while nothing changed; empty when the browser cannot tell
    // (every reading then counts as changed).
    QString version;
    // The view shows the end of the page: a scroll step down moves it no further.
    bool atEnd = false;
};

// The page did not answer a question in time (its own script keeps it busy).
class PageNotResponding final : public std::runtime_error {
public:
    PageNotResponding() : std::runtime_error("page not responding") {}
};

// An embedded web browser: the operations that the window calls on its three browsers.
class Browser : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Browser)

public:
    enum class DocumentKind { None, Html, Other };

    using QObject::QObject;
    ~Browser() override;

    // The widget that shows the pages.
    virtual QWidget* widget() = 0;
    // Starts loading the address or local file path and returns at once.
    virtual void Navigate(const QString& address) = 0;
    // The questions below about the page throw PageNotResponding when the page gives no answer in
    // time; a scroll step, and the question of the kind of document asked briefly, wait only a
    // moment.

    // What the browser holds now: nothing yet, an HTML document, or another kind of document.
    virtual DocumentKind documentKind() = 0;
    // The same, waiting only as long as a scroll step does.
    virtual DocumentKind documentKindBriefly() = 0;
    // The number of picture elements of the document now.
    virtual int imageCount() = 0;
    // The picture elements of the document now, in document order.
    virtual QList<ImageElement> images() = 0;
    // The pictures of the document now as the query asks; images() is images({}). The default
    // query gives each picture element's name and source address as the document holds them.
    // With lazyAddresses each element gives its real address (resolved against the document's
    // address, its name still in name), and one without an http or https address is left out;
    // with backgrounds the http and https background pictures follow with an empty name.
    virtual QList<ImageElement> images(const ImageQuery& query) = 0;
    // The number of picture elements that still wait for their picture: a lazy-loading attribute
    // with a web address, while their own address is empty, a data: address or a placeholder.
    virtual int waitingLazyPictures() = 0;
    // The address of the document shown now; empty before the first load.
    virtual QString currentAddress() = 0;
    // The markup of the document shown now (its outer HTML); empty when there is none.
    virtual QString documentHtml() = 0;
    // The same, at most its first maxLength characters: what a page of any size costs to read
    // stays bounded.
    virtual QString documentHtmlUpTo(qsizetype maxLength) = 0;
    // Starts taking the same markup (at most maxLength characters) and returns at once; done gets it
    // on the event loop once the page answered, empty when there is no document or the page gave no
    // answer in time. It never runs inside this call, nor after context is gone. The default takes
    // documentHtmlUpTo on the next turn of the event loop.
    virtual void readDocumentHtml(qsizetype maxLength, QObject* context, std::function<void(const QString&)> done);
    // What one reading of the page's pictures gave (readPictures).
    struct PictureReading {
        bool answered = false;          // the page answered in time
        DocumentKind kind = DocumentKind::None;
        QString address;                // as currentAddress gives it
        int imageCount = 0;             // as imageCount gives it
        QList<ImageElement> pictures;   // as images(query) gives them
        int waiting = 0;                // as waitingLazyPictures gives it
    };
    // Starts reading, in one question to the page, the kind of document, its address, its picture
    // elements and the pictures of the query, and returns at once; done gets them on the event loop
    // once the page answered (answered is false when it gave no answer in time). It never runs
    // inside this call, nor after context is gone. The default asks the questions above on the next
    // turn of the event loop.
    virtual void readPictures(const ImageQuery& query, QObject* context, std::function<void(const PictureReading&)> done);
    // A glance at the document shown now (see DocumentGlance), cheap whatever its size.
    virtual DocumentGlance glanceAtDocument() = 0;
    // Moves the view by that many pixels; at the end of the page it moves no further.
    virtual void scrollBy(int x, int y) = 0;
    // Starts taking a glance at the document (see glanceAtDocument) and returns at once; done gets
    // it on the event loop, or nothing when the page gave no answer in time. It never runs inside
    // this call, nor after context is gone. The default glances on the next turn of the event loop.
    virtual void glanceLater(QObject* context, std::function<void(const std::optional<DocumentGlance>&)> done);
    // Asks the page to move its view by that many pixels and returns at once, without waiting for
    // the page to do it. The default moves it on the next turn of the event loop.
    virtual void scrollLater(int x, int y);
    // A silent browser shows no dialog of the page's own (alerts, prompts, script errors); it
    // leaves a page that asks before it is left, and answers an ordinary confirmation with no.
    virtual void setSilent(bool silent) = 0;
    // Starts the engine's work for this pane ahead of its first page, so that the moment it is
    // first shown, or given its first page, does not pay for it. A browser without such work does
    // nothing.
    virtual void warmUp() {}
    // Shows the page before the one shown, as the pane's history keeps it, where the user left it
    // (its scroll position too); nothing when there is none.
    virtual void goBack() = 0;
    // Remembers where the page shown stands (its scroll position), so that goBack comes back to
    // it there; called before the pane leaves the page for one of the program's own.
    virtual void keepPlace() {}

signals:
    void downloadBegin();
    void downloadComplete();
    // A preview pane's user asked for the menu of the picture at that address, at that point of
    // the screen.
    void pictureMenuRequested(const QString& address, const QPoint& globalPos);
};

// True when the browser holds an HTML document and false when it holds nothing yet; throws
// AppError("Interface not supported") for any other kind of document.
bool RequireHtmlDocument(Browser& browser, bool briefly = false);
