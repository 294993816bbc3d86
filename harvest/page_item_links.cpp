/*
 * Adds a page's item links to a typed list, and waits for a page whose list is still growing.
 * SettledItemLinks alternates between readOnce, which asks for the markup, and take, which judges
 * the answer and either finishes or sets a timer for the next reading.
 */
#include "page_item_links.h"

#include "browser.h"
#include "item_links.h"
#include "item_page_browser.h"

#include <QSet>
#include <QTimer>

ItemLinksAdded AddItemLinks(const QString& list, const QStringList& links)
{
    QSet<QString> held;
    for (const QString& line : list.split(u'\n')) {
        if (const QString item = CanonicalItemAddress(line.trimmed()); !item.isEmpty())
            held.insert(item);
    }
    ItemLinksAdded added;
    added.text = list;
    added.found = int(links.size());
    QStringList fresh;
    for (const QString& link : links) {
        if (held.contains(link)) {
            ++added.already;
            continue;
        }
        // Remembering the link makes a repeat within links count as already held too: a list
        // holding A, given A, B, B, gains one line, with found 3 and already 2.
        held.insert(link);
        fresh.append(link);
    }
    if (fresh.isEmpty())
        return added;
    if (!added.text.isEmpty() && !added.text.endsWith(u'\n'))
        added.text += u'\n';
    added.text += fresh.join(u'\n');
    return added;
}

QString ItemLinksNote(const ItemLinksAdded& added)
{
    if (added.found == 0)
        return QStringLiteral("本页没有找到宝贝链接（列表随滚动加载时，请先自动滚屏）");
    return QStringLiteral("找到 %1 个宝贝链接，其中 %2 个已在列表中").arg(added.found).arg(added.already);
}

void ReadItemLinksOfPage(Browser& browser, QObject* context, std::function<void(const QStringList&)> done)
{
    browser.readDocumentHtml(ItemPageBrowser::kMaxRenderedMarkup, context,
                             [done = std::move(done)](const QString& markup) { done(ItemLinksOfPage(markup)); });
}

SettledItemLinks::SettledItemLinks(Browser& browser, Options options, QObject* parent)
    : QObject(parent), browser_(browser), options_(options)
{
}

void SettledItemLinks::start()
{
    clock_.start();
    readOnce();
}

void SettledItemLinks::readOnce()
{
    ReadItemLinksOfPage(browser_, this, [this](const QStringList& links) { take(links); });
}

void SettledItemLinks::take(const QStringList& links)
{
    if (done_)
        return;
    const qint64 now = clock_.elapsed();
    // Only the number is compared: links exchanged for as many others do not restart the settling
    // time, though links_ still takes the newest.
    if (!read_ || links.size() != links_.size())
        sameSinceMs_ = now;
    read_ = true;
    links_ = links;
    const bool settled = now - sameSinceMs_ >= (links_.isEmpty() ? options_.emptySettleMs : options_.settleMs);
    const qint64 left = options_.waitMs - now;
    if (settled || left <= 0) {
        done_ = true;
        emit finished(links_);
        return;
    }
    // Set only after an answer, so readings do not overlap. The pause is cut to the time left:
    // with 100 ms to go, the last reading starts after 100 ms, not 250.
    QTimer::singleShot(int(std::min<qint64>(options_.pollMs, left)), this, &SettledItemLinks::readOnce);
}
