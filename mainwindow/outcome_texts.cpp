#include "outcome_texts.h"

#include <QDir>

#include <algorithm>

namespace {

const QString kCancelledStart = QStringLiteral("已取消");

} // namespace

QString CancelledListMessage()
{
    return QStringLiteral("已取消，列表未改变。");
}

QString WithCancelNote(const QString& text)
{
    if (text.startsWith(kCancelledStart))
        return text;
    return text + QStringLiteral("\n已取消。");
}

QString CancelledSaveMessage(int saved, int rows)
{
    return QStringLiteral("已取消：已保存 %1 张，%2 张未保存。").arg(saved).arg(rows - saved);
}

QString FinishedSaveMessage(const QString& saveMessage, int saved, int rows, const QString& folder)
{
    if (rows == 0)
        return saveMessage + QStringLiteral("\n列表中没有图片。");
    if (saved == 0)
        return saveMessage + QStringLiteral("\n没有保存任何图片。");
    return saveMessage + QStringLiteral("\n已保存 %1 张到 %2").arg(saved).arg(QDir::toNativeSeparators(folder));
}

QString SaveClosingMessage(const QList<SavedPicture>& saved, int listRows, const QString& summary,
                           const QString& folder, bool cancelled)
{
    const int written = int(std::count_if(saved.begin(), saved.end(),
                                          [](const SavedPicture& picture) { return picture.status == SaveStatus::Saved; }));
    if (cancelled)
        return CancelledSaveMessage(written, int(saved.size()));
    return FinishedSaveMessage(summary, written, listRows, folder);
}
