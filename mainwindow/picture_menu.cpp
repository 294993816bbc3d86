/*
 * Offers actions on one picture address: copying it, opening it in the browser and saving it to a
 * file. The popup rebuilds one shared menu for the address it is given, and each entry passes its
 * method to the window's run service when there is one, or else calls it directly. Saving first
 * asks for a target path, then hands a command and its start function to the window.
 */
#include "picture_menu.h"

#include "dialogs.h"
#include "picture_file_command.h"
#include "shell.h"
#include "web_address.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QUrl>
#include <QWidget>

QString SuggestedPicturePath(const QString& address, const QString& folder)
{
    // The last segment as the server names it, decoded; whatever would name another folder, a
    // device or nothing visible is replaced.
    QString name = QUrl(address).fileName(QUrl::FullyDecoded);
    // Replacing comes before trimming, so a control character such as a tab becomes an underscore
    // and is kept, while outer spaces and dots go. A decoded name "a?b.jpg" becomes "a_b.jpg".
    for (QChar& c : name) {
        if (c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c))
            c = u'_';
    }
    while (!name.isEmpty() && (name.front() == u'.' || name.front().isSpace()))
        name.remove(0, 1);
    while (!name.isEmpty() && (name.back() == u'.' || name.back().isSpace()))
        name.chop(1);
    // A name of nothing but dots and spaces, such as "...", is empty by now.
    if (name.isEmpty())
        name = QStringLiteral("picture");
    const QString start = folder.isEmpty() ? QDir::homePath() : folder;
    return QDir(start).filePath(name);
}

PictureMenu::PictureMenu(const PictureMenuServices& services, QWidget* owner)
    : QObject(owner), services_(services), owner_(owner), menu_(new QMenu(owner))
{
    menu_->setObjectName(QStringLiteral("pictureMenu"));
}

void PictureMenu::popup(const QString& address, const QPoint& globalPos)
{
    const auto entry = [this, address](const QString& text, void (PictureMenu::*action)(const QString&)) {
        // The address is captured by value because the popup returns before an entry is chosen.
        menu_->addAction(text, this, [this, address, action] {
            const auto run = [this, address, action] { (this->*action)(address); };
            if (services_.run)
                services_.run(run);
            else
                run();
        });
    };
    // Without this, entries for earlier addresses would pile up in the shared menu.
    menu_->clear();
    entry(QStringLiteral("复制图片地址"), &PictureMenu::copyAddress);
    if (IsWebAddress(address)) {
        entry(QStringLiteral("在浏览器中打开"), &PictureMenu::openInBrowser);
        entry(QStringLiteral("保存图片…"), &PictureMenu::save);
    }
    menu_->popup(globalPos);
}

void PictureMenu::copyAddress(const QString& address)
{
    QGuiApplication::clipboard()->setText(address);
}

void PictureMenu::openInBrowser(const QString& address)
{
    if (IsWebAddress(address))
        services_.shell->open(QUrl(address));
}

void PictureMenu::save(const QString& address)
{
    // The method is public, so it checks the address itself and does not rely on the menu having
    // left the entry out.
    if (!IsWebAddress(address))
        return;
    const QString folder = services_.saveFolder ? services_.saveFolder() : QString();
    const std::optional<QString> target =
        services_.dialogs->chooseSaveFile(owner_, SuggestedPicturePath(address, folder));
    if (!target)
        return;
    // Network and cancel are dereferenced here, so both must be set before a save. The start
    // function holds its own copies of address and target.
    auto* command = new PictureFileCommand(*services_.network, services_.tell, *services_.cancel, services_.fail, this);
    services_.startCommand(command, [command, address, target = *target] { command->start(address, target); });
}
