#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QPushButton;
class QStatusBar;
class ThrottledProgress;

// The status bar's height, as the design has it.
inline constexpr int kStatusBarHeight = 19;

// What the window's status bar shows: four panels (the program's name, "当前路径：", the folder of
// the scratch files and the clock), the list's row count, the download progress of a command,
// and the button that cancels the command.
class StatusPanels final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusPanels)

public:
    static constexpr int kPanels = 4;

    // Fills the bar, which becomes the parent.
    explicit StatusPanels(QStatusBar* bar);

    QString panelText(int panel) const;
    void setPanelText(int panel, const QString& text, const QString& toolTip = {});
    void showRowCount(int rows);

    // A command starts: no progress shown yet, and the cancel button offered or not.
    void commandStarted(bool cancelOffered);
    // The command ended: its progress and the cancel button go.
    void commandEnded();
    // "正在下载 k / n", repainted no more often than the eye can follow.
    void showDownloadProgress(int done, int total);

    // The small mark "采集设置已启用", shown while any of the harvest settings is on.
    void showSettingsMark(bool shown);

    QPushButton* cancelButton() const { return cancel_; }

private:
    QLabel* panels_[kPanels] = {};
    QLabel* rowCount_ = nullptr;
    QLabel* progress_ = nullptr;
    QLabel* settingsMark_ = nullptr;
    QPushButton* cancel_ = nullptr;
    ThrottledProgress* progressText_ = nullptr;
};
