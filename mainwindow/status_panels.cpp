#include "status_panels.h"

#include "throttled_progress.h"
#include "list_rules.h"

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

namespace {

// The panel of the run folder: as wide as its design where the window has room, narrower (its
// whole path in its tip) where the window has less, at 150 % on a small screen.
class PathPanel final : public QLabel {
public:
    using QLabel::QLabel;
    QSize sizeHint() const override { return {maximumWidth(), QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {minimumWidth(), QLabel::minimumSizeHint().height()}; }
};

constexpr int kPathPanel = 2;
constexpr int kPathPanelLeast = 120;

} // namespace

StatusPanels::StatusPanels(QStatusBar* bar) : QObject(bar)
{
    const int widths[kPanels] = {160, 100, 330, 330};
    const QString texts[kPanels] = {QStringLiteral("Vantiro图片采集器"), QStringLiteral("当前路径："), QString(), QString()};
    for (int i = 0; i < kPanels; ++i) {
        panels_[i] = i == kPathPanel ? new PathPanel(texts[i], bar) : new QLabel(texts[i], bar);
        panels_[i]->setObjectName(QStringLiteral("stat1Panel%1").arg(i));
        panels_[i]->setFixedWidth(widths[i]);
        if (i == kPathPanel)
            panels_[i]->setMinimumWidth(kPathPanelLeast);
        panels_[i]->setFrameShape(QFrame::StyledPanel);
        bar->addWidget(panels_[i]);
    }
    rowCount_ = new QLabel(RowCountText(0), bar);
    rowCount_->setObjectName(QStringLiteral("stat1RowCount"));
    rowCount_->setFixedWidth(90);
    rowCount_->setFrameShape(QFrame::StyledPanel);
    bar->addWidget(rowCount_);
    progress_ = new QLabel(bar);
    progress_->setObjectName(QStringLiteral("stat1Progress"));
    // The progress text takes the room the status bar has: a longer count never widens the window.
    progress_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(progress_, 1);
    // The mark and the cancel button in a smaller font: beside the panels they fit the design width.
    QFont small = bar->font();
    small.setPixelSize(12);
    settingsMark_ = new QLabel(QStringLiteral("采集设置已启用"), bar);
    settingsMark_->setObjectName(QStringLiteral("stat1Settings"));
    settingsMark_->setToolTip(QStringLiteral("“采集设置”中有选项已启用；在那里可以查看或恢复默认"));
    settingsMark_->setFont(small);
    // Where the window has less room than the design width (150 % on a small screen), the mark
    // gives way instead of making the window wider than the screen.
    settingsMark_->setMinimumWidth(1);
    settingsMark_->hide();
    bar->addPermanentWidget(settingsMark_);
    cancel_ = new QPushButton(QStringLiteral("取消"), bar);
    cancel_->setObjectName(QStringLiteral("stat1Cancel"));
    cancel_->setToolTip(QStringLiteral("停止正在进行的下载（Esc）"));
    // The bar keeps 3 pixels above its widgets: the button takes the rest, whole, its text small
    // enough to stand inside its frame.
    cancel_->setFont(small);
    cancel_->setStyleSheet(QStringLiteral("QPushButton { padding: 0px 10px; }"));
    cancel_->setFixedHeight(kStatusBarHeight - 3);
    cancel_->setFocusPolicy(Qt::NoFocus);
    cancel_->hide();
    bar->addPermanentWidget(cancel_);

    const auto showText = [this](ProgressStep step) {
        progress_->setText(QStringLiteral("正在下载 %1 / %2").arg(step.done).arg(step.total));
    };
    progressText_ = new ThrottledProgress(showText, this);
}

QString StatusPanels::panelText(int panel) const
{
    return panels_[panel]->text();
}

void StatusPanels::setPanelText(int panel, const QString& text, const QString& toolTip)
{
    panels_[panel]->setText(text);
    panels_[panel]->setToolTip(toolTip);
}

void StatusPanels::showRowCount(int rows)
{
    rowCount_->setText(RowCountText(rows));
}

void StatusPanels::showSettingsMark(bool shown)
{
    settingsMark_->setVisible(shown);
}

void StatusPanels::commandStarted(bool cancelOffered)
{
    progressText_->reset();
    cancel_->setVisible(cancelOffered);
}

void StatusPanels::commandEnded()
{
    progressText_->reset();
    progress_->clear();
    cancel_->hide();
}

void StatusPanels::showDownloadProgress(int done, int total)
{
    progressText_->offer(done, total);
}
