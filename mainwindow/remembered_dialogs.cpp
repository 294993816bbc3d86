/*
 * Passes each dialog request on to the wrapped dialogs, which must outlive this object since only
 * a reference is kept. Only the folder dialog adds something: it reads the saved folder before the
 * call and stores the choice after it.
 */
#include "remembered_dialogs.h"

#include "window_settings.h"

#include <QFileInfo>

bool RememberedDialogs::showMessage(QWidget* owner, const MessageBoxRequest& request)
{
    return dialogs_.showMessage(owner, request);
}

std::optional<QString> RememberedDialogs::chooseFolder(QWidget* owner, const QString& startFolder)
{
    QString start = startFolder;
    if (start.isEmpty()) {
        // A folder removed since then is not offered: the dialog starts where it would anyway.
        const QString last = LastSaveFolder();
        if (!last.isEmpty() && QFileInfo(last).isDir())
            start = last;
    }
    std::optional<QString> chosen = dialogs_.chooseFolder(owner, start);
    // A dialog that returns no folder leaves the remembered one as it was.
    if (chosen)
        RememberSaveFolder(*chosen);
    return chosen;
}

std::optional<QString> RememberedDialogs::chooseSaveFile(QWidget* owner, const QString& suggestedPath)
{
    return dialogs_.chooseSaveFile(owner, suggestedPath);
}

std::optional<QString> RememberedDialogs::chooseOpenFile(QWidget* owner, const QString& filter)
{
    return dialogs_.chooseOpenFile(owner, filter);
}
