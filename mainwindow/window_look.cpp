#include "window_look.h"

#include "colours.h"
#include "picture_list.h"
#include "status_panels.h"
#include "ui_main_window.h"

#include <QFont>
#include <QHeaderView>
#include <QPalette>
#include <QEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>

namespace {

constexpr int kToolPanelWidth = 234;
constexpr int kToolPanelContentHeight = 613;  // the last group box's bottom and a margin

void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

void ShowTabRow(QTabWidget* tabs, QWidget* first)
{
    // The tab row is as tall as a 16 x 25 picture; the picture itself is blank.
    QPixmap blank(16, 25);
    blank.fill(Qt::transparent);
    tabs->setIconSize(blank.size());
    for (int i = 0; i < tabs->count(); ++i)
        tabs->setTabIcon(i, QIcon(blank));
    tabs->setCurrentWidget(first);
}

void ShowColumns(PictureList* list)
{
    QHeaderView* header = list->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(PictureList::kAddressColumn, QHeaderView::Stretch);
    list->setColumnWidth(0, 80);
    list->setColumnWidth(2, 50);
    list->setColumnWidth(3, 80);
    list->fitColumns();
    list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list->verticalHeader()->setDefaultSectionSize(25);
}

// Keeps a control of a scroll area in sight whenever the area changes size: on a screen too low
// for the whole tool panel it shows the panel's lower part, where ② and ③ stand, with the
// automatic scrolling's buttons above them as far as there is room.
class KeepInSight final : public QObject {
public:
    KeepInSight(QScrollArea* area, QWidget* control) : QObject(area), area_(area), control_(control)
    {
        area->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == area_->viewport() && event->type() == QEvent::Resize)
            area_->ensureWidgetVisible(control_, 0, kMargin);
        return false;
    }

private:
    static constexpr int kMargin = 8;
    QScrollArea* area_;
    QWidget* control_;
};

// The tool panel scrolls when the window is lower than the panel's controls; the tab pane takes
// whatever room the window has beyond the design size.
void ScrollToolPanel(Ui::MainWindow& ui)
{
    auto* toolScroll = new QScrollArea(ui.workArea);
    toolScroll->setObjectName(QStringLiteral("toolPanelScroll"));
    toolScroll->setFrameShape(QFrame::NoFrame);
    toolScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    toolScroll->setWidgetResizable(true);
    toolScroll->setFixedWidth(kToolPanelWidth);
    delete ui.workAreaLayout->replaceWidget(ui.toolPanel, toolScroll);
    ui.toolPanel->setMinimumSize(0, kToolPanelContentHeight);
    ui.toolPanel->setMaximumWidth(kToolPanelWidth);
    toolScroll->setWidget(ui.toolPanel);
    new KeepInSight(toolScroll, ui.saveButton);
}

QFont PixelFont(int pixels, bool bold = false)
{
    // Where Tahoma is missing, a font of the same blank width keeps the fields over the blanks of
    // the tool panel's sentences, whatever font the locale would pick for Chinese text.
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

QString GaugeStyleSheet(const QPalette& palette)
{
    const GaugeColours colours = GaugeColoursOf(palette);
    return QStringLiteral("QProgressBar { background: %1; border: 1px solid %2; color: %3; text-align: center; }"
                          "QProgressBar::chunk { background: %4; }")
        .arg(colours.background.name(), colours.border.name(), colours.text.name(), colours.fill.name());
}

void ApplyWindowLook(Ui::MainWindow& ui, QWidget& window)
{
    window.setFont(PixelFont(14));
    // Colours of our own come in pairs, a background with its text, so that a dark desktop theme
    // never puts the theme's light text on our white panels; the rest follows the theme.
    for (QWidget* white : {static_cast<QWidget*>(ui.addressBarTopEdge), static_cast<QWidget*>(ui.addressBarBottomEdge),
                           static_cast<QWidget*>(ui.addressLabel), static_cast<QWidget*>(ui.hintLine)}) {
        SetColour(white, QPalette::Window, Qt::white);
        SetColour(white, QPalette::WindowText, Qt::black);
    }
    SetColour(ui.toolPanel, QPalette::Window, window.palette().color(QPalette::Light));

    ui.addressEdit->setFont(PixelFont(17));
    SetColour(ui.addressEdit, QPalette::Base, Qt::white);
    SetColour(ui.addressEdit, QPalette::Text, Qt::black);
    ui.addressEdit->setFixedHeight(34);
    ui.addressLabel->setFixedHeight(34);
    ui.enterKeyHint->setFixedHeight(34);
    ui.hintLine->setFont(PixelFont(15));
    ui.hintLine->setTextFormat(Qt::PlainText);
    ui.hintLine->setWordWrap(false);
    SetColour(ui.hintLine, QPalette::WindowText, Qt::red);
    ui.minimumSizeLabel->setFont(PixelFont(15));
    ui.pictureCountLabel->setFont(PixelFont(17, true));
    SetColour(ui.pictureCountLabel, QPalette::WindowText, RedOn(ui.toolPanel->palette().color(QPalette::Window)));
    ui.harvestGauge->setFont(PixelFont(17));
    ui.harvestGauge->setStyleSheet(GaugeStyleSheet(window.palette()));
    ui.thumbnailSizeEdit->setFont(PixelFont(15));
    ui.listTitle->setFont(PixelFont(17, true));  // in the theme's text colour: black on a light desktop
    ui.sortHint->setFont(PixelFont(15));
    SetColour(ui.sortHint, QPalette::WindowText, QColor(0xc0, 0xc0, 0xc0));
    ui.pictureList->setFont(PixelFont(15));
    ui.probeProgress->setVisible(false);

    ShowTabRow(ui.paneTabs, ui.browsingTab);
    ShowColumns(ui.pictureList);
    ScrollToolPanel(ui);
    ui.statusbar->setFixedHeight(kStatusBarHeight);
}
