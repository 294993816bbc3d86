// What a user installs and runs first: the program's answers to --version and --help on a machine with no
// display, and the install tree that `cmake --install` lays out (desktop entry, AppStream metainfo, icons),
// checked with the freedesktop validators and against each other.

#include "app_icon.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Installs the build into a temporary prefix once, then checks what landed there and how the
// program answers. initTestCase does the install, and the tests of the tree find their files
// through installed(), so they depend on it having succeeded. RunProgram starts each child
// process, be it CMake, a validator or the program. The two small readers turn the desktop entry
// and the metainfo into values that can be compared with the application id and version given by
// the build. The icon test needs no install: it holds the program's own window icon to the same
// size list as the installed PNG files.
const QString kAppId = QStringLiteral(DUDEDA_APP_ID);
const QString kVersion = QStringLiteral(DUDEDA_VERSION);
// Used for both the installed PNG files and the window icon, so a size added here must be supplied
// in both places.
const QList<int> kIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};

struct Finished
{
    // Stays -1 if the program did not start, timed out or crashed, which no test accepts as
    // success.
    int exitCode = -1;
    QString out;
    QString err;
};

Finished RunProgram(const QString& program, const QStringList& arguments,
                    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Finished finished;
    // False also when the program could not be started. The result then has empty out and err, so
    // a failure message with no text points to this path and not to a program that complained.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return finished;
    finished.exitCode = process.exitCode();
    // Reading only after the end is enough: QProcess collects both channels while it waits, so a
    // long output cannot block the child on a full pipe.
    finished.out = QString::fromUtf8(process.readAllStandardOutput());
    finished.err = QString::fromUtf8(process.readAllStandardError());
    return finished;
}

// The keys of a desktop entry's main group; localised keys keep their [locale] suffix.
QHash<QString, QString> ReadDesktopEntry(const QString& path)
{
    QFile file(path);
    // A missing file gives no keys, and the caller's first comparison, of Type, then fails on an
    // empty value.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Lines are split at the first equals sign only: "Exec=a --b=c" gives the key Exec and the
    // value "a --b=c". If a key is repeated, the last value stays.
    QHash<QString, QString> keys;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Each group header decides anew whether keys count. Without that, a later group such as a
        // desktop action, which has its own Name and Exec, would overwrite those of the main
        // group.
        if (line.startsWith(QLatin1Char('[')))
            inMainGroup = line == QLatin1String("[Desktop Entry]");
        else if (inMainGroup && line.contains(QLatin1Char('=')) && !line.startsWith(QLatin1Char('#')))
            keys.insert(line.section(QLatin1Char('='), 0, 0).trimmed(), line.section(QLatin1Char('='), 1).trimmed());
    }
    return keys;
}

struct Metainfo
{
    QString id;
    QString launchable;
    QString binary;
    // The version of the first release element in the file, so it is the newest only while the
    // entries are kept newest first.
    QString newestRelease;
};

Metainfo ReadMetainfo(const QString& path)
{
    QFile file(path);
    Metainfo info;
    if (!file.open(QIODevice::ReadOnly))
        return info;
    QXmlStreamReader xml(&file);
    // Also true after a parse error, so a malformed file ends the loop and leaves whatever was
    // found up to that point.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Elements are matched by name at any depth. For id, launchable and binary a later element
        // replaces an earlier one, while release keeps the first. The name is a view into the
        // reader, and readElementText moves the reader on, so it must not be used after a branch
        // has run.
        const auto name = xml.name();
        if (name == QLatin1String("id"))
            info.id = xml.readElementText();
        else if (name == QLatin1String("launchable"))
            info.launchable = xml.readElementText();
        else if (name == QLatin1String("binary"))
            info.binary = xml.readElementText();
        else if (name == QLatin1String("release") && info.newestRelease.isEmpty())
            info.newestRelease = xml.attributes().value(QLatin1String("version")).toString();
    }
    return info;
}

} // namespace

class TestPackage final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void commandLineAnswersWithoutDisplay_data();
    void commandLineAnswersWithoutDisplay();
    void installTreeHoldsFile_data();
    void installTreeHoldsFile();
    void installedFilesValidate_data();
    void installedFilesValidate();
    void desktopEntryNamesTheProgram();
    void metainfoNamesTheProgram();
    void windowIconHasEverySize();

private:
    // Removed together with the test object, so the install leaves nothing on the machine.
    QTemporaryDir m_prefix;
    QString installed(const QString& relative) const { return m_prefix.filePath(relative); }
};

void TestPackage::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    const Finished install = RunProgram(QStringLiteral(DUDEDA_CMAKE_COMMAND),
                                        {QStringLiteral("--install"), QStringLiteral(DUDEDA_BUILD_DIR),
                                         QStringLiteral("--prefix"), m_prefix.path()});
    // A failure in initTestCase makes Qt Test skip the other tests, so a broken install shows up
    // once, with CMake's own output, instead of as many missing files.
    QVERIFY2(install.exitCode == 0, qPrintable(install.out + install.err));
}

void TestPackage::commandLineAnswersWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expectedOutput"); // a regular expression over the whole output

    // Escaped because a dot in a pattern matches any character: unescaped, 1.2.0 would also accept
    // 1x2x0.
    const QString version = QStringLiteral("dudeda ") + QRegularExpression::escape(kVersion) + QStringLiteral("\n");
    // The brackets are escaped, or they would form a character class. The pattern also fixes the
    // order: the usage line, the program's name, then -h before -v.
    const QString help = QStringLiteral("Usage: dudeda \\[options\\]\n.*Vantiro图片采集器.*-h, --help.*-v, --version.*");
    QTest::newRow("--version prints the name and the project's version") << QStringList{"--version"} << version;
    QTest::newRow("-v is the short form") << QStringList{"-v"} << version;
    QTest::newRow("--help lists the options") << QStringList{"--help"} << help;
    QTest::newRow("-h is the short form") << QStringList{"-h"} << help;
    QTest::newRow("--help-all answers too instead of opening the window") << QStringList{"--help-all"} << help;
    // Help is given second here, so an answer that simply followed the first option would fail.
    QTest::newRow("help wins over version") << QStringList{"--version", "--help"} << help;
    // Options of Qt and of the browser engine must not stop the program from reading its own.
    QTest::newRow("browser engine option before --version") << QStringList{"--disable-gpu", "--version"} << version;
    // The parser must take xcb as the value of -platform and not as an argument of its own. That
    // platform also needs a display, so the row would fail if Qt's graphical side were started.
    QTest::newRow("Qt option with a value before --version")
        << QStringList{"-platform", "xcb", "--version"} << version;
}

// The program must answer before anything graphical starts: with no display a QApplication would abort.
void TestPackage::commandLineAnswersWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expectedOutput);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM must go as well: a test runner often sets it to offscreen, which would let a
    // QApplication start without a display and hide the very fault this test looks for.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    const Finished run = RunProgram(QStringLiteral(DUDEDA_BINARY), arguments, environment);

    QCOMPARE(run.exitCode, 0);
    // Even a warning from Qt or the browser engine fails here, as the answer must come without
    // side remarks.
    QCOMPARE(run.err, QString());
    // Anchored at both ends, so the version rows reject any further line. The dot must match
    // newlines for the help pattern, whose parts stand on different lines.
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(expectedOutput),
                                     QRegularExpression::DotMatchesEverythingOption);
    QVERIFY2(pattern.match(run.out).hasMatch(), qPrintable(run.out));
}

void TestPackage::installTreeHoldsFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("pixels"); // the side of a square PNG, 0 for other files

    QTest::newRow("program") << QStringLiteral("bin/dudeda") << 0;
    QTest::newRow("desktop entry") << QStringLiteral("share/applications/%1.desktop").arg(kAppId) << 0;
    QTest::newRow("metainfo") << QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId) << 0;
    QTest::newRow("scalable icon") << QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(kAppId) << 0;
    // The first arg() fills both %1 marks and the second the remaining %2, so size 48 gives the
    // folder 48x48 and a file named after the application id.
    for (int size : kIconSizes) {
        QTest::addRow("%dx%d icon", size, size)
            << QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId) << size;
    }
}

void TestPackage::installTreeHoldsFile()
{
    QFETCH(QString, path);
    QFETCH(int, pixels);

    QVERIFY2(QFile::exists(installed(path)), qPrintable(path));
    // Reads the real picture, so a PNG put in the folder of another size is caught. A file that
    // cannot be decoded gives a null image of size 0 by 0 and fails too.
    if (pixels > 0)
        QCOMPARE(QImage(installed(path)).size(), QSize(pixels, pixels));
}

void TestPackage::installedFilesValidate_data()
{
    QTest::addColumn<QString>("tool");
    // The path must come last and be relative to the prefix, because the test replaces the last
    // argument with the full path.
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("desktop entry") << QStringLiteral("desktop-file-validate")
                                   << QStringList{QStringLiteral("share/applications/%1.desktop").arg(kAppId)};
    // With --no-net the validator does not look up the links in the file, so the result does not
    // depend on a connection.
    QTest::newRow("AppStream metainfo")
        << QStringLiteral("appstreamcli")
        << QStringList{"validate", "--no-net", QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId)};
}

void TestPackage::installedFilesValidate()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, arguments);

    const QString program = QStandardPaths::findExecutable(tool);
    // The validators are tools of the system, not of the project, so a machine without one skips
    // the row and does not fail it.
    if (program.isEmpty())
        QSKIP(qPrintable(tool + QStringLiteral(" is not installed")));
    arguments.last() = installed(arguments.last());
    const Finished run = RunProgram(program, arguments);
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
}

void TestPackage::desktopEntryNamesTheProgram()
{
    const auto entry = ReadDesktopEntry(installed(QStringLiteral("share/applications/%1.desktop").arg(kAppId)));
    QCOMPARE(entry.value("Type"), QStringLiteral("Application"));
    // The plain Name is the fallback for each language without an entry of its own; English
    // desktops take Name[en].
    QCOMPARE(entry.value("Name"), QStringLiteral("Vantiro图片采集器"));
    QCOMPARE(entry.value("Name[en]"), QStringLiteral("Vantiro Picture Collector"));
    // The menu runs the installed program, with its installed icon.
    const QString command = entry.value("Exec").section(QLatin1Char(' '), 0, 0);
    QVERIFY2(QFile::exists(installed(QStringLiteral("bin/") + command)), qPrintable(command));
    // A name for the icon theme, without folder or extension. It must equal the base name of the
    // installed icon files, or the menu finds no picture.
    QCOMPARE(entry.value("Icon"), kAppId);
    // X11 docks match a window to its entry by WM_CLASS, which Qt takes from the application name.
    QCOMPARE(entry.value("StartupWMClass"), QStringLiteral("dudeda"));
    QCOMPARE(entry.value("Terminal"), QStringLiteral("false"));
    // The list ends with a semicolon by convention, which would leave an empty last piece. Only
    // two categories are required, so others may be added freely.
    const QStringList categories = entry.value("Categories").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QVERIFY(categories.contains("Graphics"));
    QVERIFY(categories.contains("Network"));
}

void TestPackage::metainfoNamesTheProgram()
{
    const Metainfo info = ReadMetainfo(installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId)));
    // Also catches a file that could not be opened, since its id is then empty.
    QCOMPARE(info.id, kAppId);
    // Software centres open the program through this entry; it must be the installed one.
    QVERIFY2(QFile::exists(installed(QStringLiteral("share/applications/") + info.launchable)),
             qPrintable(info.launchable));
    QVERIFY(QFile::exists(installed(QStringLiteral("bin/") + info.binary)));
    // A new project version needs its release entry, or software centres show the old one.
    QCOMPARE(info.newestRelease, kVersion);
}

void TestPackage::windowIconHasEverySize()
{
    QSet<int> sizes;
    // Only the width is collected, so 48 by 48 counts as 48. As sets, the two lists may differ in
    // order, but a missing size fails just as an extra one does.
    for (const QSize& size : ApplicationIcon().availableSizes())
        sizes.insert(size.width());
    QCOMPARE(sizes, QSet<int>(kIconSizes.begin(), kIconSizes.end()));
}

// The class with Q_OBJECT stands in this source file and not in a header, so moc's output has to
// be included here, after the class is complete.
QTEST_MAIN(TestPackage)
#include "test_package.moc"
