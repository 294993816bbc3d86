#pragma once

// Stand-ins for the dialogs and the desktop shell, recording what the window asks of them.

#include "dialogs.h"
#include "shell.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <optional>

class FakeDialogs final : public Dialogs {
public:
    bool showMessage(QWidget*, const MessageBoxRequest& request) override
    {
        shown.append(request);
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    std::optional<QString> chooseFolder(QWidget*, const QString& startFolder = {}) override
    {
        ++foldersAsked;
        folderStarts.append(startFolder);
        return folder;
    }
    std::optional<QString> chooseSaveFile(QWidget*, const QString& suggestedPath) override
    {
        saveSuggestions.append(suggestedPath);
        return saveFile;
    }
    std::optional<QString> chooseOpenFile(QWidget*, const QString& filter) override
    {
        openFilters.append(filter);
        return openFile;
    }

    QList<MessageBoxRequest> shown;  // every box, in order
    QList<bool> answers;             // the user's answers, OK (true) once they run out
    std::optional<QString> folder;   // the folder the user picks; nothing cancels
    int foldersAsked = 0;
    QStringList folderStarts;        // where each folder dialog started
    std::optional<QString> saveFile; // the file the user names in a save dialog; nothing cancels
    QStringList saveSuggestions;     // the path each save dialog suggested
    std::optional<QString> openFile; // the file the user picks in an open dialog; nothing cancels
    QStringList openFilters;         // the filter each open dialog showed
};

class FakeShell final : public Shell {
public:
    void open(const QUrl& url) override { opened.append(url); }
    QList<QUrl> opened;
};
