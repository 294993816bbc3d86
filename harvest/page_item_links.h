#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class Browser;
class QTimer;

// What adding the item links of a page to the batch dialog's address list gives.
struct ItemLinksAdded {
    QString text;     // the list with the new links each on a line of its own after what it held
    int found = 0;    // item links on the page
    int already = 0;  // of them, those the list held already (the same canonical address)
};

// Adds the links (canonical item addresses, each once) to the address list as the user typed it:
// a link whose item a line of the list names already (CanonicalItemAddress of the line) is left
// out; the others follow the list's last line, in their order.
ItemLinksAdded AddItemLinks(const QString& list, const QStringList& links);

// What the dialog says after adding: "找到 12 个宝贝链接，其中 3 个已在列表中", or, when the page
// had none, "本页没有找到宝贝链接（列表随滚动加载时，请先自动滚屏）".
QString ItemLinksNote(const ItemLinksAdded& added);

// Starts reading the item links (ItemLinksOfPage) of the page that the browser shows now, from its
// rendered markup as it stands, and returns at once; done gets them on the event loop, never after
// context is gone. The page is neither loaded again nor left.
void ReadItemLinksOfPage(Browser& browser, QObject* context, std::function<void(const QStringList&)> done);

// The item links of a page whose script builds its list after the load: the browser's markup is
// read again and again until the number of item links in it has stayed the same for a while
// (longer while it is none), or the wait ends; then finished gives the links of the last reading. Nothing waits in a nested
// event loop: each reading is answered on the event loop.
class SettledItemLinks final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettledItemLinks)

public:
    struct Options {
        int waitMs = 30'000;   // how long the readings may go on in all
        int pollMs = 250;      // how often the page is read
        int settleMs = 1'000;  // how long the number of links must stay the same
        // How long a page must stay without any item link: a list that the page fetches after its
        // load may take a few seconds to come.
        int emptySettleMs = 3'000;
    };

    SettledItemLinks(Browser& browser, Options options, QObject* parent = nullptr);

    // Starts reading; finished follows once.
    void start();

signals:
    void finished(const QStringList& links);

private:
    void readOnce();
    void take(const QStringList& links);

    Browser& browser_;
    Options options_;
    QStringList links_;
    QElapsedTimer clock_;      // since start
    qint64 sameSinceMs_ = -1;  // when the number of links last changed (or first was read), on clock_
    bool read_ = false;
    bool done_ = false;
};
