/*
 * Runs each question to the user as a modal Qt dialog and returns once it is answered. The message
 * box is built from the request's fields; the three pickers turn the empty path that Qt gives for
 * a cancelled dialog into nullopt.
 */
#include "dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

bool QtDialogs::showMessage(QWidget* owner, const MessageBoxRequest& request)
{
    QMessageBox box(owner);
    box.setWindowTitle(request.title);
    box.setText(request.text);
    switch (request.icon) {
    case MessageBoxRequest::Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MessageBoxRequest::Icon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageBoxRequest::Icon::Error: box.setIcon(QMessageBox::Critical); break;
    }
    if (request.buttons == MessageBoxRequest::Buttons::OkCancel) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        // Esc and closing the box count as Cancel, so showMessage returns false.
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        // OK is the only button here, so closing the box by Esc returns true as well.
        box.setEscapeButton(QMessageBox::Ok);
    }
    // Enter answers OK at once, in the box with Cancel too.
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

std::optional<QString> QtDialogs::chooseFolder(QWidget* owner, const QString& startFolder)
{
    // ReadOnly keeps the dialog from offering to make a new folder.
    const QString folder = QFileDialog::getExistingDirectory(
        owner, QString(), startFolder, QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

std::optional<QString> QtDialogs::chooseSaveFile(QWidget* owner, const QString& suggestedPath)
{
    // With no option against it, the dialog itself asks before an existing file is taken.
    const QString path = QFileDialog::getSaveFileName(owner, QString(), suggestedPath);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> QtDialogs::chooseOpenFile(QWidget* owner, const QString& filter)
{
    const QString path = QFileDialog::getOpenFileName(owner, QString(), QString(), filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}
