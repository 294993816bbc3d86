#pragma once

#include "browser.h"

#include <QStringList>

#include <functional>
#include <optional>

// A browser for tests: it records what it is asked and serves a document set by the test.
class FakeBrowser final : public Browser {
    Q_OBJECT

public:
    struct Document {
        bool html = true;
        QList<ImageElement> images;
        QList<ImageElement> realImages;  // what a lazyAddresses query gives (images when empty)
        QStringList backgrounds;         // what a backgrounds query adds after the pictures
        int waitingLazy = 0;             // waitingLazyPictures()
        QString address;                 // currentAddress()
        QString markup;                  // documentHtml()
        int scrollsToEnd = 0;            // scroll steps before the view shows the page's end

        // An HTML document (or, with html false, another kind) holding these pictures.
        static Document Of(const QList<ImageElement>& pictures, bool html = true)
        {
            Document document;
            document.html = html;
            document.images = pictures;
            return document;
        }
    };

    explicit FakeBrowser(QWidget* parentWidget);

    QWidget* widget() override { return widget_; }
    void Navigate(const QString& address) override;
    DocumentKind documentKind() override;
    DocumentKind documentKindBriefly() override { return documentKind(); }
    int imageCount() override;
    QList<ImageElement> images() override;
    QList<ImageElement> images(const ImageQuery& query) override;
    int waitingLazyPictures() override;
    QString currentAddress() override;
    QString documentHtml() override;
    QString documentHtmlUpTo(qsizetype maxLength) override;
    DocumentGlance glanceAtDocument() override;
    void scrollBy(int x, int y) override;
    void setSilent(bool silent) override { silent_ = silent; }
    void warmUp() override { ++warmUps; }
    void goBack() override { ++backs; }
    void keepPlace() override { ++placesKept; }

    std::optional<Document> document;       // nothing: no document loaded yet
    QStringList navigations;                // every address asked for, in order
    QList<int> scrolls;                     // the y of every scrollBy, in order
    std::function<void()> onImagesRead;     // runs before the pictures are handed out
    std::function<void()> onScroll;         // runs at the start of every scrollBy
    bool busy = false;                      // every question about the page throws PageNotResponding
    int warmUps = 0;                        // how often warmUp was called
    int backs = 0;                          // how often goBack was called
    int placesKept = 0;                     // how often keepPlace was called
    int markupReads = 0;                    // how often documentHtmlUpTo was called
    bool silent() const { return silent_; }

private:
    void answer() const;  // throws PageNotResponding when busy

    QWidget* widget_ = nullptr;
    bool silent_ = false;
};
