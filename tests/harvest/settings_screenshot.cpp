// Photographs the harvest settings dialog for the built-in pages: dudeda-settings-screenshot OUT.png
// Runs on any display, the offscreen one included; the dialog shows a typical choice.

#include "settings_dialog.h"

#include <QApplication>
#include <QPixmap>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(14);
    QApplication::setFont(font);
    HarvestSettingsDialog dialog(HarvestSettings{true, true, true, true, 700, 0, true, true, true});
    dialog.adjustSize();
    dialog.show();
    QApplication::processEvents();
    return dialog.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
