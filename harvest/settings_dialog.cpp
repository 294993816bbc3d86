/*
 * Builds the settings form and converts between its controls and a HarvestSettings value. The
 * constructor fills the controls from the given settings, settings() reads them back, and
 * showSettings overwrites them for the two preset buttons. The controls are the only state, and
 * nothing is stored or applied here: a caller has to read settings() once the dialog is accepted.
 * A new setting must be added in the constructor, settings() and showSettings alike, or it is lost
 * on the way through.
 */
#include "settings_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The name becomes the object name, by which findChild and style sheets can reach the box. It is
// read as Latin-1, so it should stay plain ASCII. The parent owns the box.
QCheckBox* Choice(const char* name, const QString& text, const QString& hint, bool on, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setToolTip(hint);
    box->setChecked(on);
    return box;
}

QSpinBox* Pixels(const char* name, int value, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // The range comes before the value, because a spin box clamps setValue to its present range, 0
    // to 99 by default: 800 set first would end up as 99.
    box->setRange(0, 100000);
    box->setSuffix(QStringLiteral(" px"));
    // Shown in place of "0 px" whenever the value is the minimum, so it depends on the range
    // starting at 0.
    box->setSpecialValueText(QStringLiteral("不限"));
    box->setValue(value);
    return box;
}

} // namespace

HarvestSettingsDialog::HarvestSettingsDialog(const HarvestSettings& settings, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("harvestSettingsDialog"));
    setWindowTitle(QStringLiteral("采集设置"));

    auto* pictures = new QGroupBox(QStringLiteral("解析图片"), this);
    originals_ = Choice("originals", QStringLiteral("取原图"),
                        QStringLiteral("把淘宝、天猫的缩略图地址（如 a.jpg_400x400.jpg）换成原图地址再下载"),
                        settings.originals, pictures);
    lazyAddresses_ = Choice("lazyAddresses", QStringLiteral("读取延迟加载图片"),
                            QStringLiteral("取每张图片的真实地址：尚未加载的图片也能采集到，高清图优先"),
                            settings.lazyAddresses, pictures);
    backgrounds_ = Choice("backgrounds", QStringLiteral("采集背景图片"),
                          QStringLiteral("同时采集页面用作背景的图片（如横幅）"), settings.backgrounds, pictures);
    dedupe_ = Choice("dedupe", QStringLiteral("去除重复"),
                     QStringLiteral("地址相同或内容相同的图片只列出一次"), settings.dedupe, pictures);
    tolerantItemPages_ = Choice("tolerantItemPages", QStringLiteral("宝贝页面按实际结构读取"),
                                QStringLiteral("采集主图及颜色图时按页面的实际结构读取：新旧版式的宝贝页面都能读出原图，"
                                               "页面里的图片列表也会读取；取不到页面时读取浏览窗口中打开的同一宝贝页面"),
                                settings.tolerantItemPages, pictures);
    minWidth_ = Pixels("minWidth", settings.minWidth, pictures);
    minHeight_ = Pixels("minHeight", settings.minHeight, pictures);

    auto* sizes = new QFormLayout;
    sizes->addRow(QStringLiteral("最小宽度："), minWidth_);
    sizes->addRow(QStringLiteral("最小高度："), minHeight_);
    auto* sizeHint = new QLabel(QStringLiteral("只采集大于设定 KB 且不小于此宽度和高度的图片；0 为不限。"), pictures);
    // Without wrapping, this one long line would force the dialog to its width.
    sizeHint->setWordWrap(true);

    auto* pictureLayout = new QVBoxLayout(pictures);
    for (QWidget* choice : {static_cast<QWidget*>(originals_), static_cast<QWidget*>(lazyAddresses_),
                            static_cast<QWidget*>(backgrounds_), static_cast<QWidget*>(dedupe_),
                            static_cast<QWidget*>(tolerantItemPages_)})
        pictureLayout->addWidget(choice);
    pictureLayout->addLayout(sizes);
    pictureLayout->addWidget(sizeHint);

    auto* saving = new QGroupBox(QStringLiteral("下载保存"), this);
    webpToJpg_ = Choice("webpToJpg", QStringLiteral("WebP 转存为 JPG"),
                        QStringLiteral("WebP 格式的图片保存为 JPG（质量 95），方便旧版软件打开"), settings.webpToJpg,
                        saving);
    saveByRealType_ = Choice("saveByRealType", QStringLiteral("按实际格式保存全部图片"),
                             QStringLiteral("列表中的每一张图片都保存，扩展名按图片的实际格式（jpg、png、gif、webp、bmp）；"
                                            "不勾选时扩展名按地址中的 jpg、gif、png 决定，地址中没有这些的图片跳过"),
                             settings.saveByRealType, saving);
    auto* savingLayout = new QVBoxLayout(saving);
    // The layout order, not the order of creation, decides what stands on top: this box is made
    // second but shown first.
    savingLayout->addWidget(saveByRealType_);
    savingLayout->addWidget(webpToJpg_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    // Only the captions change. The buttons keep their standard roles, so the accepted and
    // rejected signals still come from them.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    // Checks the recommended choices and leaves the others; the user still confirms with OK.
    auto* recommended = new QPushButton(QStringLiteral("推荐设置"), this);
    // Push buttons in a dialog are auto-default unless told otherwise, so Enter could press this
    // one while it has the focus. Turned off, Enter is left to the dialog's default button.
    recommended->setAutoDefault(false);
    recommended->setObjectName(QStringLiteral("recommended"));
    recommended->setToolTip(QStringLiteral("勾选推荐的选项：取原图、读取延迟加载图片、去除重复、宝贝页面按实际结构读取、"
                                           "按实际格式保存全部图片"));
    // Starts from what the controls show now, so edits not yet confirmed are taken into account.
    // The this-> is needed: a plain "settings" here names the constructor's parameter, which holds
    // the values the dialog opened with.
    connect(recommended, &QPushButton::clicked, this, [this] { showSettings(RecommendedSettings(this->settings())); });
    // Unchecks everything: the program's plain behaviour, once the user confirms.
    auto* defaults = new QPushButton(QStringLiteral("恢复默认"), this);
    defaults->setAutoDefault(false);
    defaults->setObjectName(QStringLiteral("defaults"));
    defaults->setToolTip(QStringLiteral("取消全部选项，最小宽度和高度不限：按程序原来的方式解析和保存"));
    // A default-constructed HarvestSettings is the whole preset, so changing a default in that
    // struct also changes what this button shows.
    connect(defaults, &QPushButton::clicked, this, [this] { showSettings(HarvestSettings{}); });
    // Both slots close the dialog and differ only in its result. After a cancel settings() still
    // returns the edited controls, so the caller must check the result before using them.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pictures);
    layout->addWidget(saving);
    layout->addWidget(new QLabel(QStringLiteral("设置在下一次解析图片、下载保存时生效。"), this));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(recommended);
    bottom->addWidget(defaults);
    // The stretch gives the button box all the spare width, which keeps the two preset buttons at
    // their own size on the left.
    bottom->addWidget(buttons, 1);
    layout->addLayout(bottom);
}

// Reads the live controls at each call, so it also serves while the dialog is open, as for the
// recommended preset.
HarvestSettings HarvestSettingsDialog::settings() const
{
    HarvestSettings chosen;
    chosen.originals = originals_->isChecked();
    chosen.lazyAddresses = lazyAddresses_->isChecked();
    chosen.backgrounds = backgrounds_->isChecked();
    chosen.dedupe = dedupe_->isChecked();
    // This is 0 while the box shows "不限", which the picture selection takes as no limit.
    chosen.minWidth = minWidth_->value();
    chosen.minHeight = minHeight_->value();
    chosen.webpToJpg = webpToJpg_->isChecked();
    chosen.tolerantItemPages = tolerantItemPages_->isChecked();
    chosen.saveByRealType = saveByRealType_->isChecked();
    return chosen;
}

// Replaces every control's state, including edits the user has not confirmed. The spin boxes clamp
// to 0 to 100000, so a width of 200000 would come back from settings() as 100000.
void HarvestSettingsDialog::showSettings(const HarvestSettings& settings)
{
    originals_->setChecked(settings.originals);
    lazyAddresses_->setChecked(settings.lazyAddresses);
    backgrounds_->setChecked(settings.backgrounds);
    dedupe_->setChecked(settings.dedupe);
    tolerantItemPages_->setChecked(settings.tolerantItemPages);
    minWidth_->setValue(settings.minWidth);
    minHeight_->setValue(settings.minHeight);
    saveByRealType_->setChecked(settings.saveByRealType);
    webpToJpg_->setChecked(settings.webpToJpg);
}
