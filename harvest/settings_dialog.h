#pragma once

#include "harvest_settings.h"

#include <QDialog>

class QCheckBox;
class QSpinBox;

// The dialog "采集设置": a check box for each choice of the harvest and the save, the two
// minimum sizes, a button that checks the recommended choices and one that restores the defaults. It shows the settings it is
// given and hands back what the user chose.
class HarvestSettingsDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HarvestSettingsDialog)

public:
    explicit HarvestSettingsDialog(const HarvestSettings& settings, QWidget* parent = nullptr);

    HarvestSettings settings() const;

private:
    // Shows the settings in the controls.
    void showSettings(const HarvestSettings& settings);

    QCheckBox* originals_ = nullptr;
    QCheckBox* lazyAddresses_ = nullptr;
    QCheckBox* backgrounds_ = nullptr;
    QCheckBox* dedupe_ = nullptr;
    QCheckBox* tolerantItemPages_ = nullptr;
    QSpinBox* minWidth_ = nullptr;
    QSpinBox* minHeight_ = nullptr;
    QCheckBox* saveByRealType_ = nullptr;
    QCheckBox* webpToJpg_ = nullptr;
};
