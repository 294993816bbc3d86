/*
 * Words a cancelled command's ending; the list message starts with kCancelledStart, so
 * WithCancelNote() returns it unchanged.
 */
#include "outcome_texts.h"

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
