#pragma once

#include "dialogs.h"

// The window's dialogs with a memory: a folder dialog opened without a start folder starts in
// the folder chosen last (in this run or an earlier one), and each folder chosen is remembered.
class RememberedDialogs final : public Dialogs {
public:
    explicit RememberedDialogs(Dialogs& dialogs) : dialogs_(dialogs) {}

    bool showMessage(QWidget* owner, const MessageBoxRequest& request) override;
    std::optional<QString> chooseFolder(QWidget* owner, const QString& startFolder = {}) override;
    std::optional<QString> chooseSaveFile(QWidget* owner, const QString& suggestedPath) override;
    std::optional<QString> chooseOpenFile(QWidget* owner, const QString& filter) override;

private:
    Dialogs& dialogs_;
};
