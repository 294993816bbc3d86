#pragma once

#include <QString>

#include <optional>

class QWidget;

// A modal message box: its title, text, buttons and icon.
struct MessageBoxRequest {
    enum class Buttons { Ok, OkCancel };
    enum class Icon { None, Information, Error };

    QString title;
    QString text;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
};

// The modal dialogs that the window asks the user through; tests hand in a fake.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows the box over the owner and waits; true when the user answered OK.
    virtual bool showMessage(QWidget* owner, const MessageBoxRequest& request) = 0;
    // Lets the user pick an existing folder (no new-folder button), starting in startFolder when
    // that is given; nothing when cancelled.
    virtual std::optional<QString> chooseFolder(QWidget* owner, const QString& startFolder = {}) = 0;
    // Lets the user name a file to save, starting from the suggested path; nothing when cancelled.
    virtual std::optional<QString> chooseSaveFile(QWidget* owner, const QString& suggestedPath) = 0;
    // Lets the user pick an existing file to open, of the kinds the filter names ("文本文件 (*.txt)");
    // nothing when cancelled.
    virtual std::optional<QString> chooseOpenFile(QWidget* owner, const QString& filter) = 0;
};

// The dialogs of the desktop, built on QMessageBox and QFileDialog.
class QtDialogs final : public Dialogs {
public:
    bool showMessage(QWidget* owner, const MessageBoxRequest& request) override;
    std::optional<QString> chooseFolder(QWidget* owner, const QString& startFolder = {}) override;
    std::optional<QString> chooseSaveFile(QWidget* owner, const QString& suggestedPath) override;
    std::optional<QString> chooseOpenFile(QWidget* owner, const QString& filter) override;
};
