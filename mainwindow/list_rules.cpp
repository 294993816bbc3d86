/*
 * Wording, sorting and address filtering for the picture list, kept free of widgets.
 */
#include "list_rules.h"

#include "compare.h"
#include "web_address.h"

#include <algorithm>
#include <numeric>

QString DeleteQuestion(int selectedRows)
{
    if (selectedRows > 1)
        return QStringLiteral("确定要删除选中的 %1 张图片吗？").arg(selectedRows);
    return QStringLiteral("确定要删除吗？");
}

QList<int> SortedRowOrder(const QStringList& captions)
{
    QList<int> order(captions.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts positions, not captions: "b", "a", "a" gives {1, 2, 0}, so each entry is the old row
    // that moves to that place.
    std::stable_sort(order.begin(), order.end(),
                     [&captions](int a, int b) { return CompareLocaleText(captions[a], captions[b]) < 0; });
    return order;
}

QList<QUrl> DragUrls(const QStringList& addresses)
{
    QList<QUrl> urls;
    for (const QString& address : addresses) {
        // Strict parsing leaves a malformed address invalid, where the default tolerant mode would
        // try to mend it.
        const QUrl url(address, QUrl::StrictMode);
        if (IsWebUrl(url))
            urls.append(url);
    }
    return urls;
}

QString RowCountText(int rows)
{
    return QStringLiteral("共 %1 张").arg(rows);
}

QString ListChange::Deleted(int rows)
{
    return QStringLiteral("删除 %1 行").arg(rows);
}

QString ListChange::Moved(int step)
{
    return step < 0 ? QStringLiteral("上移") : QStringLiteral("下移");
}
