/*
 * Turns typed or imported text into lists of item addresses, and turns the results of a batch into
 * the words shown for it. The two readers share the address completion and the web-address test,
 * but only the one for typed text drops repeats. On the way out, the line for an item builds on
 * its state text and part counts, while the summary, the list of failed addresses and the exit
 * status each judge the items by complete().
 */
#include "batch_texts.h"

#include "item_address.h"
#include "item_manifest.h"
#include "web_address.h"

#include <QDir>
#include <QSet>

#include <algorithm>

BatchAddresses ReadBatchAddresses(const QString& text)
{
    BatchAddresses batch;
    QSet<QString> seen;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        // Completion comes first, so the web-address test and the repeat key both see the address
        // in its final form.
        const QString line = CompletedItemAddress(raw);
        if (line.isEmpty()) {
            ++batch.blank;
        } else if (!IsWebAddress(line)) {
            ++batch.notWeb;
        } else if (seen.contains(ItemKey(line))) {
            // The key is compared, not the text, so two spellings with one key count as a repeat
            // and the first spelling is kept.
            ++batch.repeated;
        } else {
            seen.insert(ItemKey(line));
            batch.addresses.append(line);
        }
    }
    // The line after the last line break is no line of its own when it is empty.
    if (text.isEmpty() || text.endsWith(QLatin1Char('\n')))
        --batch.blank;
    // For example, "a\n\n" splits into "a", "" and "": two blanks are counted and one is taken
    // back, leaving the one blank line that was typed. Empty text splits into a single empty piece
    // and ends at 0.
    return batch;
}

AddressLines ReadAddressLines(const QByteArray& bytes)
{
    AddressLines read;
    QByteArrayView text(bytes);
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Trimming also takes the CR of a CR LF ending, and lets "#" be recognised behind leading
        // spaces.
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QString address = CompletedItemAddress(line);
        if (IsWebAddress(address))
            read.addresses.append(address);
        else
            read.badLines.append(int(i + 1));
    }
    return read;
}

QString BatchAddressNote(const BatchAddresses& batch)
{
    QString note = QStringLiteral("%1 个宝贝").arg(batch.addresses.size());
    QStringList dropped;
    // Only counts above zero are named: 3 addresses, 1 blank and 2 repeats give "3 个宝贝（已去掉空行 1
    // 行、重复 2 行）".
    if (batch.blank > 0)
        dropped.append(QStringLiteral("空行 %1 行").arg(batch.blank));
    if (batch.repeated > 0)
        dropped.append(QStringLiteral("重复 %1 行").arg(batch.repeated));
    if (batch.notWeb > 0)
        dropped.append(QStringLiteral("非网址 %1 行").arg(batch.notWeb));
    if (!dropped.isEmpty())
        note += QStringLiteral("（已去掉") + dropped.join(QStringLiteral("、")) + QStringLiteral("）");
    return note;
}

QString PartCountText(const PartCount& count)
{
    if (count.saved == count.listed)
        return QString::number(count.saved);
    return QStringLiteral("%1/%2").arg(count.saved).arg(count.listed);
}

QString CollectedItemState(const CollectedItem& item)
{
    // The order of the tests decides when several hold: present wins over cancelled, cancelled
    // over a failure, and a failure over problems.
    if (item.present)
        return QStringLiteral("已有，跳过");
    if (item.cancelled)
        return QStringLiteral("已取消");
    if (!item.failure.isEmpty())
        return QStringLiteral("失败: ") + item.failure;
    if (item.problems.isEmpty())
        return QStringLiteral("完成");
    const int files = int(item.problems.size());
    QString state = QStringLiteral("失败: ") + item.problems.front();
    // With three problems the first is quoted and "另有 2 处" follows; a single one stands alone.
    if (files > 1)
        state += QStringLiteral("（另有 %1 处）").arg(files - 1);
    return state;
}

QString CollectedItemLine(const CollectedItem& item)
{
    // Keeps the text before the first ASCII colon, so "失败: reason" becomes "失败" and the reason is
    // not written twice. States without that colon pass whole, so the colon in CollectedItemState
    // must stay an ASCII one.
    QString line = CollectedItemState(item).section(QLatin1Char(':'), 0, 0) + QLatin1Char('\t');
    line += item.title.isEmpty() ? item.address : item.title;
    // A cancelled item without a failure takes neither branch and shows just its state and title,
    // followed by whatever problems it has. The failure branch adds the address, since the title
    // may have taken its place earlier in the line.
    if (item.failure.isEmpty() && !item.cancelled) {
        for (int part = 0; part < kItemPartCount; ++part)
            line += QStringLiteral("  %1 %2").arg(ItemPartFolder(ItemPart(part)), PartCountText(item.counts[std::size_t(part)]));
        QStringList types;
        for (auto type = item.types.cbegin(); type != item.types.cend(); ++type)
            types.append(QStringLiteral("%1 %2").arg(type.key()).arg(type.value()));
        if (!types.isEmpty())
            line += QStringLiteral("  (") + types.join(QStringLiteral(", ")) + QLatin1Char(')');
        if (!item.folder.isEmpty())
            line += QStringLiteral("  → ") + QDir::toNativeSeparators(item.folder);
    } else if (!item.failure.isEmpty()) {
        line += QStringLiteral("  ") + item.failure + QStringLiteral("  ") + item.address;
    }
    for (const QString& problem : item.problems)
        line += QStringLiteral("\n\t") + problem;
    if (!item.slowDown.isEmpty())
        line += QStringLiteral("\n\t") + item.slowDown;
    return line;
}

QString BatchSummary(const QList<CollectedItem>& items, int total)
{
    int complete = 0;
    int failed = 0;
    bool slowed = false;
    for (const CollectedItem& item : items) {
        slowed = slowed || !item.slowDown.isEmpty();
        if (item.complete())
            ++complete;
        else if (!item.cancelled)
            ++failed;
    }
    const auto present = std::count_if(items.cbegin(), items.cend(), [](const CollectedItem& item) { return item.present; });
    QString summary = QStringLiteral("共 %1 个宝贝，完成 %2 个").arg(total).arg(complete);
    if (present > 0)
        summary += QStringLiteral("（其中已有，跳过 %1 个）").arg(present);
    summary += QStringLiteral("，失败 %1 个。").arg(failed);
    // Covers both the items cancelled in the list and those the batch never reached. With a total
    // of 10 and 8 items, of which 6 are complete, 1 failed and 1 cancelled, this gives 3.
    const int left = total - complete - failed;
    if (left > 0)
        summary += QStringLiteral("已取消 %1 个。").arg(left);
    if (slowed)
        summary += QStringLiteral("网站要求放慢，此后每次只采集了一个宝贝。");
    return summary;
}

QStringList FailedAddresses(const QList<CollectedItem>& items)
{
    QStringList failed;
    for (const CollectedItem& item : items) {
        // The same test as the failed count in BatchSummary, so the list is as long as the number
        // told there.
        if (!item.complete() && !item.cancelled)
            failed.append(item.address);
    }
    return failed;
}

int BatchExitStatus(const QList<CollectedItem>& items, int total)
{
    // A shorter list means that some items were never reached, which must not pass as success even
    // when all those present are complete.
    if (items.size() != total)
        return 1;
    for (const CollectedItem& item : items) {
        if (!item.complete())
            return 1;
    }
    return 0;
}
