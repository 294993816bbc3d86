// A harvest in progress looks like one: the gauge starts from 0 % and its text reads on its fill
// in light and dark palettes, and the status bar's cancel button shows whole.

#include "main_window.h"
#include "colours.h"
#include "fake_browser.h"
#include "fakes.h"
#include "offscreen_screen.h"
#include "test_server.h"
#include "window_fixture.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(QPalette)

namespace {

QPalette LightPalette()
{
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

QPalette DarkPalette(const QColor& highlight)
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Mid, QColor(0x50, 0x50, 0x50));
    dark.setColor(QPalette::Highlight, highlight);
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

// The highest contrast between a pixel of the middle of the picture and the colour under the text.
double TextContrast(const QImage& picture, const QColor& under)
{
    double best = 1;
    const QRect middle(picture.width() / 3, 2, picture.width() / 3, picture.height() - 4);
    for (int y = middle.top(); y <= middle.bottom(); ++y) {
        for (int x = middle.left(); x <= middle.right(); ++x)
            best = std::max(best, ContrastRatio(picture.pixelColor(x, y), under));
    }
    return best;
}

} // namespace

class WindowLookTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void gaugeColoursRead_data();
    void gaugeColoursRead();
    void gaugeTextReadsOnItsFill_data();
    void gaugeTextReadsOnItsFill();
    void gaugeStartsFromZero();
    void cancelButtonWhole();

private:
    QTemporaryDir settingsFolder_;
};

void WindowLookTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(settingsFolder_.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder_.path());
}

void WindowLookTest::gaugeColoursRead_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("a light palette") << LightPalette();
    QTest::newRow("a dark palette") << DarkPalette(QColor(0x2a, 0x82, 0xda));
    QTest::newRow("a dark palette with a pale highlight") << DarkPalette(QColor(0xa0, 0xd0, 0xff));
    QPalette pale = LightPalette();
    pale.setColor(QPalette::Highlight, QColor(0x00, 0x00, 0x80));
    QTest::newRow("a light palette with a deep highlight") << pale;
}

// The percentage reads on the fill and beside it, and the fill stands out from the background.
void WindowLookTest::gaugeColoursRead()
{
    QFETCH(QPalette, palette);
    const GaugeColours colours = GaugeColoursOf(palette);
    QVERIFY2(ContrastRatio(colours.fill, colours.text) >= 4.5, qPrintable(colours.fill.name()));
    QVERIFY(ContrastRatio(colours.background, colours.text) >= 4.5);
    QVERIFY2(colours.fill != colours.background, qPrintable(colours.fill.name()));
    QCOMPARE(colours.text, palette.color(QPalette::Text));
}

void WindowLookTest::gaugeTextReadsOnItsFill_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("a light palette") << LightPalette();
    QTest::newRow("a dark palette") << DarkPalette(QColor(0x2a, 0x82, 0xda));
}

// The gauge as painted: full, its text on the fill; empty, on the background.
void WindowLookTest::gaugeTextReadsOnItsFill()
{
    QFETCH(QPalette, palette);
    const QPalette before = QApplication::palette();
    QApplication::setPalette(palette);
    WindowFixture f(/*freshSettings=*/true);
    auto* gauge = f.find<QProgressBar>("harvestGauge");
    const GaugeColours colours = GaugeColoursOf(f.window->palette());
    gauge->setRange(0, 100);
    for (const int value : {100, 0}) {
        gauge->setValue(value);
        const QImage picture = gauge->grab().toImage();
        const QColor under = value == 100 ? colours.fill : colours.background;
        const QColor middle = picture.pixelColor(2, picture.height() / 2);
        QVERIFY2(ContrastRatio(middle, under) < 1.1, qPrintable(middle.name() + u' ' + under.name()));
        QVERIFY2(TextContrast(picture, under) >= 4.5, qPrintable(QString::number(TextContrast(picture, under))));
    }
    QApplication::setPalette(before);
}

// A second harvest shows 0 % before its first picture arrives, not the last one's 100 %.
void WindowLookTest::gaugeStartsFromZero()
{
    TestServer server;
    server.serveBytes("/a.jpg", std::string(3000, 'a'));
    WindowFixture f(/*freshSettings=*/true);
    auto* gauge = f.find<QProgressBar>("harvestGauge");
    gauge->setRange(0, 4);
    gauge->setValue(4);  // as an earlier harvest of four pictures left it
    QString shownAtStart;
    f.browsingPane()->document = FakeBrowser::Document::Of({{QString(), server.url(QStringLiteral("/a.jpg"))}});
    // What the gauge shows first once the harvest touches it.
    QObject::connect(gauge, &QProgressBar::valueChanged, gauge, [&] {
        if (shownAtStart.isEmpty())
            shownAtStart = gauge->text();
    });
    f.find<QLineEdit>("minimumSizeEdit")->setText(QStringLiteral("0"));
    f.click("harvestButton");
    QCOMPARE(shownAtStart, QStringLiteral("0%"));
    QCOMPARE(gauge->text(), QStringLiteral("100%"));
}

// The cancel button shows whole inside the status bar, its text inside its frame; beside the
// settings mark it leaves the window as wide as it was.
void WindowLookTest::cancelButtonWhole()
{
    WindowFixture f(/*freshSettings=*/true);
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QCoreApplication::processEvents();
    const int width = f.window->width();
    auto* cancel = f.find<QPushButton>("stat1Cancel");
    cancel->show();
    f.find<QLabel>("stat1Settings")->show();
    QCoreApplication::processEvents();
    QVERIFY(f.window->statusBar()->rect().contains(cancel->geometry()));
    QVERIFY(cancel->width() >= cancel->sizeHint().width());
    // The text's ink within the frame's inside, a pixel of the frame on each side.
    const QRect ink = QFontMetrics(cancel->font()).tightBoundingRect(cancel->text());
    QVERIFY2(ink.height() <= cancel->height() - 2 && ink.width() <= cancel->width() - 2,
             qPrintable(QStringLiteral("%1x%2 in %3x%4").arg(ink.width()).arg(ink.height()).arg(cancel->width()).arg(cancel->height())));
    QCOMPARE(f.window->width(), width);
    QVERIFY(f.window->minimumSizeHint().width() <= width);
    // The mark asks for no room of its own: with it shown, the window still fits what a 1600 px
    // screen at 150 % offers (1066 px), as it did without the mark.
    auto* mark = f.find<QLabel>("stat1Settings");
    mark->hide();
    cancel->hide();
    QCoreApplication::processEvents();
    const int withoutMark = f.window->minimumSizeHint().width();
    mark->show();
    QCoreApplication::processEvents();
    QVERIFY2(f.window->minimumSizeHint().width() <= 1066 - 30,
             qPrintable(QStringLiteral("the window needs %1 px").arg(f.window->minimumSizeHint().width())));
    QVERIFY2(f.window->minimumSizeHint().width() <= withoutMark + 10,
             qPrintable(QStringLiteral("%1 without the mark, %2 with it").arg(withoutMark).arg(f.window->minimumSizeHint().width())));
}

int main(int argc, char* argv[])
{
    QTemporaryDir screenFolder;
    ConfigureTestScreen(screenFolder);
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    WindowLookTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window_look.moc"
