#pragma once

#include "async_command.h"

#include <QObject>
#include <QString>

#include <functional>

class Dialogs;
class Network;
class QMenu;
class QPoint;
class QWidget;
class Shell;

// Where the save dialog for the picture at the address starts: the picture's file name (made safe
// for any file system; "picture" when the address names none) in the folder.
QString SuggestedPicturePath(const QString& address, const QString& folder);

// What the picture menu works with.
struct PictureMenuServices {
    Dialogs* dialogs = nullptr;
    Shell* shell = nullptr;
    Network* network = nullptr;
    std::function<QString()> saveFolder;           // where a save starts; empty: the home folder
    std::function<void(const QString&)> tell;      // shows a message in the informational box
    // Runs a chosen entry as a command of the window; nothing: the entry runs as it is.
    std::function<void(const std::function<void()>&)> run;
    // The window's cancel of its commands, and how an error that ends one is shown.
    CancelScope* cancel = nullptr;
    AsyncCommand::Fail fail;
    // Starts the save of a picture by its start function as a command of the window.
    std::function<void(AsyncCommand* command, const std::function<void()>& start)> startCommand;
};

// The preview panes' menu on a picture: copy its address, open it in the desktop's web browser,
// save it through the program's downloader. Opening and saving are offered for web addresses only.
class PictureMenu final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PictureMenu)

public:
    PictureMenu(const PictureMenuServices& services, QWidget* owner);

    // Shows the menu for the picture at that point of the screen and returns at once.
    void popup(const QString& address, const QPoint& globalPos);

    void copyAddress(const QString& address);
    void openInBrowser(const QString& address);
    // Asks for a file and starts saving the picture there; a failure is told.
    void save(const QString& address);

private:
    PictureMenuServices services_;
    QWidget* owner_ = nullptr;
    QMenu* menu_ = nullptr;
};
