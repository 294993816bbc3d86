// The program speaks Chinese whatever the system's locale: run under an English one (the test's
// environment sets LANG=en_US.UTF-8), Qt's own buttons and dialogs, and the status bar's date, are
// Chinese once the program's language is in use.

#include "main_window.h"
#include "program_language.h"
#include "window_fixture.h"
#include "window_texts.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class WindowLanguageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void messageBoxButtons_data();
    void messageBoxButtons();
    void folderDialog();
    void statusBarDate();

private:
    QTemporaryDir settingsFolder_;
};

void WindowLanguageTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(settingsFolder_.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder_.path());
    // The system speaks English: without the program's language, Qt would too.
    QCOMPARE(QLocale::system().language(), QLocale::English);
    QCOMPARE(QMessageBox(QMessageBox::Question, {}, {}, QMessageBox::Cancel).button(QMessageBox::Cancel)->text(),
             QStringLiteral("Cancel"));
    const QStringList loaded = UseProgramLanguage(*QCoreApplication::instance());
    QVERIFY2(loaded.contains(QStringLiteral("qtbase")), qPrintable(loaded.join(u' ')));
    QCOMPARE(QLocale(), ProgramLocale());
}

void WindowLanguageTest::messageBoxButtons_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("OK") << int(QMessageBox::Ok) << QStringLiteral("确定");
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << QStringLiteral("取消");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << QStringLiteral("是(&Y)");
    QTest::newRow("No") << int(QMessageBox::No) << QStringLiteral("否(&N)");
    QTest::newRow("Close") << int(QMessageBox::Close) << QStringLiteral("关闭");
}

void WindowLanguageTest::messageBoxButtons()
{
    QFETCH(int, button);
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示信息"), QStringLiteral("文字"),
                    QMessageBox::StandardButton(button));
    QTEST(box.button(QMessageBox::StandardButton(button))->text(), "text");
}

// The folder chooser as Qt draws it: its labels and buttons.
void WindowLanguageTest::folderDialog()
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    QVERIFY(lookIn);
    QVERIFY2(!lookIn->text().contains(QStringLiteral("Look")), qPrintable(lookIn->text()));
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
}

void WindowLanguageTest::statusBarDate()
{
    QCOMPARE(ClockText(QDateTime(QDate(2026, 12, 16), QTime(7, 5, 9)), QLocale()), QStringLiteral("2026/12/16 07:05:09"));
    WindowFixture f(/*freshSettings=*/true);
    QTRY_VERIFY(!f.window->statusPanelText(3).isEmpty());
    // The Chinese short date starts with the year; the English one with the month.
    QVERIFY2(f.window->statusPanelText(3).startsWith(QString::number(QDate::currentDate().year()) + u'/'),
             qPrintable(f.window->statusPanelText(3)));
}

QTEST_MAIN(WindowLanguageTest)
#include "test_window_language.moc"
