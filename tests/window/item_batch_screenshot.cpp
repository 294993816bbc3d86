// Photographs the 批量采集宝贝 dialog after a finished batch for the built-in pages and the README:
// dudeda-item-batch-screenshot OUT.png. The batch is a real one: the item fixtures served on
// 127.0.0.1, three good items and a login page, saved into a temporary folder. The address box
// then shows the addresses as the user types them, the marketplaces' own rather than the local
// server's. Runs on any display, the offscreen one included.

#include "fake_browser.h"
#include "fakes.h"
#include "item_batch_dialog.h"
#include "item_site.h"
#include "network.h"

#include <QApplication>
#include <QEventLoop>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    QApplication::setOrganizationName(QStringLiteral("Vantiro"));
    QApplication::setApplicationName(QStringLiteral("dudeda"));
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(14);
    QApplication::setFont(font);

    // The user's settings stay as they are: the remembered folder goes to a folder of its own.
    QTemporaryDir settings;
    QTemporaryDir work;
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    const QString target = QDir(work.path()).filePath(QStringLiteral("宝贝"));
    QDir().mkpath(target);

    ItemSite site;
    Network network(QDir(work.path()).filePath(QStringLiteral("cache")));
    FakeDialogs dialogs;
    dialogs.folder = target;
    FakeShell shell;
    FakeBrowser pane(nullptr);  // as in the window, where 采集本页宝贝链接 reads the browsing pane
    ItemBatchDialog dialog({&network, &dialogs, &shell, &pane, {}});
    dialog.resize(860, 560);
    dialog.show();
    auto* addresses = dialog.findChild<QPlainTextEdit*>(QStringLiteral("itemAddresses"));
    addresses->setPlainText(QStringList{site.taobao2019(), site.tmall2018(), site.tmall2020(), site.login()}.join(u'\n'));
    QEventLoop batch;
    QObject::connect(&dialog, &ItemBatchDialog::batchFinished, &batch, &QEventLoop::quit);
    dialog.findChild<QPushButton*>(QStringLiteral("itemStart"))->click();
    if (dialog.running())
        batch.exec();

    addresses->setPlainText(QStringLiteral("https://item.taobao.com/item.htm?id=598765432101\n"
                                           "https://detail.tmall.com/item.htm?id=570987654321\n"
                                           "https://detail.tmall.com/item.htm?id=620123456789\n"
                                           "https://item.taobao.com/item.htm?id=111122223333\n"));
    dialog.findChild<QLineEdit*>(QStringLiteral("itemFolder"))->setText(QStringLiteral("/home/小王/图片/宝贝"));
    QApplication::processEvents();
    return dialog.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
