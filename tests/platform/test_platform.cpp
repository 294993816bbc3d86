// Tests of the platform layer: whole-number conversion, the ANSI code page, locale-aware caption
// comparison, line-based text files and the recycle bin.

#include "ansi_codepage.h"
#include "app_error.h"
#include "compare.h"
#include "recycle_bin.h"
#include "str_to_int.h"
#include "text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

// The text of the AppError that the call throws, or nothing when it throws none.
template <typename Call>
std::optional<QString> AppErrorOf(Call&& call)
{
    // Only an AppError is turned into a result. Any other exception passes through to the test and
    // fails it. An AppError with an empty message still gives a filled optional, so callers test
    // has_value() and not the text.
    try {
        call();
    } catch (const AppError& error) {
        return error.message();
    }
    return std::nullopt;
}

// A file that cannot be opened gives a marker text instead of no bytes. Otherwise a missing file
// would compare equal to an empty one, as in the row of writeAnsiLines that expects an empty file.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

// The checks in here return from this helper only. A failure marks the running test as failed, but
// the caller carries on with its next statement.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Sets an environment variable for the life of the object and puts the old value back after.
class EnvironmentOverride final {
public:
    // The old state is read in the initialiser list, before the body overwrites the variable.
    // Reading it after qputenv would save the new value as the old one.
    EnvironmentOverride(const char* name, const QString& value)
        : name_(name), hadValue_(qEnvironmentVariableIsSet(name)), oldValue_(qgetenv(name))
    {
        qputenv(name, QFile::encodeName(value));
    }
    // A variable that was not set is removed again, not set to an empty text, since programs may
    // tell the two apart.
    ~EnvironmentOverride()
    {
        if (hadValue_)
            qputenv(name_, oldValue_);
        else
            qunsetenv(name_);
    }
    // A copy would put the old value back a second time when it is destroyed, perhaps while
    // another override is still meant to hold.
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    // Only the pointer is kept, so the name has to outlive the object. The tests pass string
    // literals, which do.
    const char* name_;
    // qgetenv gives an empty array both for an unset variable and for an empty one, so this flag
    // is what tells them apart.
    bool hadValue_;
    QByteArray oldValue_;
};

// The encoding tests expect GB18030, the ANSI code page of every platform but Windows.
bool AnsiIsGb18030()
{
    // The byte tables below are written in GB18030, so the tests that compare such bytes skip
    // themselves when this is false.
    return AnsiCodePageName() == "GB18030";
}

// Makes one caption for each number from first to last. Width 0 adds no padding, and width 2 pads
// with zeros: with "第 %1 张", 7 becomes "第 7 张" or "第 07 张".
QStringList Captions(const QString& format, int first, int last, int width)
{
    QStringList captions;
    for (int k = last; k >= first; --k)  // made backwards, so that sorting has work to do
        captions.append(format.arg(k, width, 10, QLatin1Char('0')));
    return captions;
}

// The ways a target path can be unwritable. Each value has a row in writeAnsiLinesFailure_data and
// a case in both switches of writeAnsiLinesFailure, one to set the target up and one to check it
// afterwards, so a new value needs all three.
enum class FailingTarget { MissingFolder, PathIsFolder, ParentIsFile, ReadOnlyFolder };

} // namespace

// The test table stores its cells by meta-type, so the enum has to be declared as one before
// addColumn and QFETCH use it. The macro specialises a Qt template and therefore stands outside
// the unnamed namespace.
Q_DECLARE_METATYPE(FailingTarget)

class TestPlatform final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test. A slot whose name ends in _data is not a test
    // itself: it fills the table for the slot of the same name, which then runs once per row.
    void strToInt_data();
    void strToInt();

    void decodeAnsi_data();
    void decodeAnsi();
    void encodeAnsiRoundTrip_data();
    void encodeAnsiRoundTrip();
    void encodeAnsiLoneSurrogate_data();
    void encodeAnsiLoneSurrogate();

    void compareLocaleTextSortsCaptions_data();
    void compareLocaleTextSortsCaptions();
    void compareLocaleTextPairs_data();
    void compareLocaleTextPairs();

    void joinLinesCrLf_data();
    void joinLinesCrLf();
    void splitLinesAnyBreak_data();
    void splitLinesAnyBreak();
    void writeAnsiLines_data();
    void writeAnsiLines();
    void writeAnsiLinesReplacesLongerFile();
    void writeAnsiLinesFailure_data();
    void writeAnsiLinesFailure();

    void deleteToRecycleBin_data();
    void deleteToRecycleBin();
    void deleteToRecycleBinMissingFile();
    void deleteToRecycleBinSameNameTwice();
};

// In rows that are not valid the value column is a filler 0 that strToInt never compares.
void TestPlatform::strToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");

    constexpr int max = std::numeric_limits<std::int32_t>::max();
    constexpr int min = std::numeric_limits<std::int32_t>::min();

    QTest::newRow("plain decimal") << "123" << true << 123;
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("minus zero") << "-0" << true << 0;
    QTest::newRow("leading zeros") << "007" << true << 7;
    QTest::newRow("blanks before") << "   42" << true << 42;
    QTest::newRow("plus sign") << "+7" << true << 7;
    QTest::newRow("minus sign") << "-7" << true << -7;
    QTest::newRow("blanks before the sign") << "  -15" << true << -15;
    QTest::newRow("dollar hex") << "$1F" << true << 31;
    QTest::newRow("x hex") << "x1f" << true << 31;
    QTest::newRow("0x hex") << "0x1F" << true << 31;
    QTest::newRow("hex digits of either case") << "$aBc" << true << 0xABC;
    QTest::newRow("minus before dollar hex") << "-$10" << true << -16;
    QTest::newRow("blanks and sign before 0x hex") << " +0x10" << true << 16;
    QTest::newRow("largest value") << "2147483647" << true << max;
    // The digits alone make 2147483648, one more than the largest value. A parser that reads them
    // into a signed 32-bit number and applies the minus afterwards would reject or overflow on
    // this row.
    QTest::newRow("smallest value") << "-2147483648" << true << min;
    QTest::newRow("largest value in hex") << "$7FFFFFFF" << true << max;
    // The same limit in hex: 0x80000000 is 2147483648, which fits only with the minus in front.
    // Without the sign it must be refused, as a row further down checks.
    QTest::newRow("smallest value in hex") << "-$80000000" << true << min;

    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("one past the largest") << "2147483648" << false << 0;
    QTest::newRow("one below the smallest") << "-2147483649" << false << 0;
    // Read as 32 raw bits this would be -2147483648. It has to be refused as too large, not
    // wrapped into a negative number.
    QTest::newRow("hex one past the largest") << "$80000000" << false << 0;
    // An accumulator that wraps instead of stopping at the limit would accept this.
    QTest::newRow("far too many digits") << "99999999999999999999" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("only blanks") << "   " << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0;
    QTest::newRow("dollar alone") << "$" << false << 0;
    QTest::newRow("0x alone") << "0x" << false << 0;
    QTest::newRow("trailing text") << "12a" << false << 0;
    // Blanks are accepted before the number but not after it.
    QTest::newRow("trailing blank") << "12 " << false << 0;
    QTest::newRow("tab before digits") << "\t12" << false << 0;
    QTest::newRow("blank between sign and digits") << "- 5" << false << 0;
    QTest::newRow("two signs") << "+-5" << false << 0;
    QTest::newRow("sign after the hex prefix") << "$-1" << false << 0;
    QTest::newRow("hex digits without a prefix") << "1F" << false << 0;
    QTest::newRow("decimal point") << "1.0" << false << 0;
    // QChar::isDigit is true for these characters as well, so a parser relying on it would accept
    // them. Only the ASCII digits count.
    QTest::newRow("full-width digits") << QStringLiteral("１２") << false << 0;
}

// Runs each text through both entry points, so that ParseWholeNumber, which reports failure by an
// empty optional, and StrToInt, which throws, accept and refuse the same texts.
void TestPlatform::strToInt()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);

    const std::optional<std::int32_t> parsed = ParseWholeNumber(text);
    // A mismatch ends the test here, which is why parsed may be dereferenced below whenever valid
    // is true.
    QCOMPARE(parsed.has_value(), valid);

    std::int32_t converted = 0;
    const std::optional<QString> error = AppErrorOf([&] { converted = StrToInt(text); });
    if (valid) {
        QCOMPARE(*parsed, value);
        // The description may be evaluated even when the check passes. There is no error to
        // dereference then, so value_or supplies an empty text.
        QVERIFY2(!error, qPrintable(error.value_or(QString())));
        QCOMPARE(converted, value);
    } else {
        QVERIFY(error.has_value());
        // The message quotes the text unchanged, blanks included: "12 " gives "'12 ' is not a
        // valid integer value".
        QCOMPARE(*error, QStringLiteral("'") + text + QStringLiteral("' is not a valid integer value"));
    }
}

void TestPlatform::decodeAnsi_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // U+FFFD stands in the expected text for each place where the bytes form no character.
    const QString bad(QChar::ReplacementCharacter);
    QTest::newRow("Taobao's name") << QByteArray("\xCC\xD4\xB1\xA6\xCD\xF8") << QStringLiteral("淘宝网");
    QTest::newRow("Tmall's name") << QByteArray("\xCC\xEC\xC3\xA8") << QStringLiteral("天猫");
    QTest::newRow("ASCII") << QByteArray("<title>x</title>") << QStringLiteral("<title>x</title>");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("four-byte sequence") << QByteArray("\x94\x39\xFC\x36") << QStringLiteral("😀");
    // The literal is split because a hex escape takes in every hex digit that follows: written
    // together, \xFFB would be read as one escape.
    QTest::newRow("invalid byte, decoding goes on")
        << QByteArray("A\xFF" "B") << QStringLiteral("A") + bad + QStringLiteral("B");
    QTest::newRow("invalid byte between two characters")
        << QByteArray("\xCC\xEC\xFF\xC3\xA8") << QStringLiteral("天") + bad + QStringLiteral("猫");
    // 0x81 opens a sequence that a blank cannot continue. Only the lead byte is replaced, and the
    // blank is kept as a character of its own.
    QTest::newRow("lead byte followed by a blank")
        << QByteArray("\x81 x") << bad + QStringLiteral(" x");
    // The last byte waits for a second one that never comes. It must show up as a replacement
    // character and not be dropped silently.
    QTest::newRow("lead byte cut off at the end")
        << QByteArray("\xCC\xEC\xCC") << QStringLiteral("天") + bad;

    // More text than the converter takes in one go, with a bad byte after the first batch.
    const QByteArray longBytes = QByteArray("\xCC\xD4\xB1\xA6\xCD\xF8").repeated(2000) + "\xFFok";
    // The input is 2000 times 6 bytes, then the bad byte and "ok". The result has 6000 characters,
    // one replacement and "ok", 6003 in all, so a character lost or doubled between batches shows.
    const QString longText = QStringLiteral("淘宝网").repeated(2000) + bad + QStringLiteral("ok");
    QTest::newRow("long page") << longBytes << longText;
}

void TestPlatform::decodeAnsi()
{
    if (!AnsiIsGb18030())
        QSKIP("the ANSI code page here is not GB18030");
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    QCOMPARE(DecodeAnsi(bytes), text);
}

void TestPlatform::encodeAnsiRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("ASCII") << QStringLiteral("Preview.html 1.jpg\r\n") << QByteArray("Preview.html 1.jpg\r\n");
    QTest::newRow("GBK characters") << QStringLiteral("第 1 张") << QByteArray("\xB5\xDA 1 \xD5\xC5");
    QTest::newRow("font name") << QStringLiteral("微软雅黑") << QByteArray("\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA");
    QTest::newRow("BMP character outside GBK") << QStringLiteral("¥") << QByteArray("\x81\x30\x84\x36");
    QTest::newRow("character beyond the BMP") << QStringLiteral("😀") << QByteArray("\x94\x39\xFC\x36");
    // The character takes two UTF-16 units in the QString and four bytes in GB18030. The literal
    // is split before the final b, which is a hex digit and would otherwise join the escape.
    QTest::newRow("CJK extension B between ASCII")
        << QStringLiteral("a𠮷b") << QByteArray("a\x95\x34\xB2\x35" "b");
    QTest::newRow("long text")
        << QStringLiteral("天猫").repeated(3000) << QByteArray("\xCC\xEC\xC3\xA8").repeated(3000);
}

// Both directions are checked against fixed bytes, not only against each other, so that matching
// mistakes in encoding and decoding cannot cancel out.
void TestPlatform::encodeAnsiRoundTrip()
{
    if (!AnsiIsGb18030())
        QSKIP("the ANSI code page here is not GB18030");
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    QCOMPARE(EncodeAnsi(text), bytes);
    QCOMPARE(DecodeAnsi(bytes), text);
}

void TestPlatform::encodeAnsiLoneSurrogate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    const QString high(QChar(0xD800));
    const QString low(QChar(0xDC00));
    QTest::newRow("lone high surrogate between letters") << QStringLiteral("a") + high + QStringLiteral("b")
                                                         << QByteArray("a?b");
    QTest::newRow("lone low surrogate") << QStringLiteral("a") + low + QStringLiteral("b") << QByteArray("a?b");
    // An encoder that holds a high surrogate back until its partner arrives would lose this one,
    // as the text ends first.
    QTest::newRow("high surrogate at the end") << QStringLiteral("ab") + high << QByteArray("ab?");
}

// A lone surrogate is no character at all: it becomes "?" and the rest is still written.
void TestPlatform::encodeAnsiLoneSurrogate()
{
    if (!AnsiIsGb18030())
        QSKIP("the ANSI code page here is not GB18030");
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    QCOMPARE(EncodeAnsi(text), bytes);
}

// These hold in the C locale (code-point order) and in ICU collation (en_US, zh_CN) alike: the
// captions differ only in digits and blanks, and both put a blank before every digit and compare
// digits one by one. CompareLocaleText reads QLocale::system(), so the test process's LANG decides.
void TestPlatform::compareLocaleTextSortsCaptions_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("sorted");

    const QString plain = QStringLiteral("第 %1 张");
    // Digit by digit, "第 1 张" comes before "第 10 张", because after the shared "第 1" a blank meets
    // a 0. So 10, 11 and 12 stand between 1 and 2.
    QStringList itemOrder{plain.arg(1), plain.arg(10), plain.arg(11), plain.arg(12)};
    for (int k = 2; k <= 9; ++k)
        itemOrder.append(plain.arg(k));
    QTest::newRow("item captions 1 to 12 sort digit by digit") << Captions(plain, 1, 12, 0) << itemOrder;

    QStringList harvest = Captions(plain, 1, 99, 2);
    harvest.append(plain.arg(100));
    QStringList harvestOrder;
    for (int k = 1; k <= 99; ++k) {
        harvestOrder.append(plain.arg(k, 2, 10, QLatin1Char('0')));
        // "第 100 张" follows "第 10 张", where a blank meets its last 0, and precedes "第 11 张", where
        // its second digit 0 meets a 1.
        if (k == 10)
            harvestOrder.append(plain.arg(100));
    }
    QTest::newRow("harvest captions 01 to 99 in order, 100 after 10") << harvest << harvestOrder;
}

void TestPlatform::compareLocaleTextSortsCaptions()
{
    QFETCH(QStringList, captions);
    QFETCH(QStringList, sorted);

    // std::sort needs a consistent strict order. A comparison that contradicts itself would be
    // undefined behaviour here, not just a wrong order.
    std::sort(captions.begin(), captions.end(),
              [](const QString& a, const QString& b) { return CompareLocaleText(a, b) < 0; });
    QCOMPARE(captions, sorted);
}

void TestPlatform::compareLocaleTextPairs_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");  // 0 for equal, 1 for "differ, in either order"

    QTest::newRow("same caption") << QStringLiteral("第 1 张") << QStringLiteral("第 1 张") << 0;
    QTest::newRow("empty texts") << QString() << QString() << 0;
    QTest::newRow("letters differ in case only") << QStringLiteral("abc") << QStringLiteral("ABC") << 1;
    QTest::newRow("blank against digit") << QStringLiteral("第 10 张") << QStringLiteral("第 100 张") << 1;
}

// Equal texts compare equal, different ones (case included) compare unequal in opposite ways.
void TestPlatform::compareLocaleTextPairs()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);

    const int ab = CompareLocaleText(a, b);
    const int ba = CompareLocaleText(b, a);
    if (sign == 0) {
        QCOMPARE(ab, 0);
        QCOMPARE(ba, 0);
    } else {
        QVERIFY(ab != 0);
        // Which text comes first depends on the locale: code-point order puts "ABC" before "abc",
        // while ICU collation usually does the reverse. So the test asks only that swapping the
        // arguments turns the sign round.
        QCOMPARE(ab < 0, ba > 0);
    }
}

void TestPlatform::joinLinesCrLf_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("text");

    // No lines give no text at all, while a single empty line gives one CR LF. The two stay
    // distinct when the text is split again.
    QTest::newRow("no lines") << QStringList() << QString();
    QTest::newRow("one line ends with CR LF") << QStringList{"a"} << QStringLiteral("a\r\n");
    QTest::newRow("CR LF after every line") << QStringList{"a", "b"} << QStringLiteral("a\r\nb\r\n");
    QTest::newRow("empty lines are kept") << QStringList{"", "x", ""} << QStringLiteral("\r\nx\r\n\r\n");
}

void TestPlatform::joinLinesCrLf()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, text);

    QCOMPARE(JoinLinesCrLf(lines), text);
}

void TestPlatform::splitLinesAnyBreak_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    // These rows mirror JoinLinesCrLf: an empty text gives no lines, and a final break ends the
    // last line without starting another. Splitting what was joined therefore returns the same
    // list, {"a", ""} included.
    QTest::newRow("empty text") << QString() << QStringList();
    QTest::newRow("no break") << QStringLiteral("abc") << QStringList{"abc"};
    QTest::newRow("CR LF") << QStringLiteral("a\r\nb") << QStringList{"a", "b"};
    QTest::newRow("lone CR") << QStringLiteral("a\rb") << QStringList{"a", "b"};
    QTest::newRow("lone LF") << QStringLiteral("a\nb") << QStringList{"a", "b"};
    // Only CR followed by LF counts as one break. In the opposite order each is a break of its
    // own, with an empty line between them.
    QTest::newRow("LF CR is two breaks") << QStringLiteral("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("final break opens no line") << QStringLiteral("a\r\n") << QStringList{"a"};
    QTest::newRow("two final breaks leave one empty line") << QStringLiteral("a\n\n") << QStringList{"a", ""};
    QTest::newRow("a break alone is one empty line") << QStringLiteral("\r\n") << QStringList{""};
    QTest::newRow("empty line between") << QStringLiteral("a\r\n\r\nb") << QStringList{"a", "", "b"};
}

void TestPlatform::splitLinesAnyBreak()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);

    QCOMPARE(SplitLinesAnyBreak(text), lines);
}

void TestPlatform::writeAnsiLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("no lines give an empty file") << QStringList() << QByteArray();
    QTest::newRow("one empty line") << QStringList{""} << QByteArray("\r\n");
    QTest::newRow("GB18030 without byte-order mark, CR LF after every line")
        << QStringList{QStringLiteral("第 1 张"), QStringLiteral("a")} << QByteArray("\xB5\xDA 1 \xD5\xC5\r\na\r\n");
}

void TestPlatform::writeAnsiLines()
{
    if (!AnsiIsGb18030())
        QSKIP("the ANSI code page here is not GB18030");
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, bytes);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Preview.html"));
    WriteAnsiLines(path, lines);
    // With no lines there is nothing to write, but the file must still be created.
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(FileBytes(path), bytes);
}

// The file is replaced whole: nothing of a longer earlier content stays behind its end.
void TestPlatform::writeAnsiLinesReplacesLongerFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Preview.html"));
    WriteBytes(path, QByteArray(1000, 'x'));

    // The text is plain ASCII, so the expected bytes do not depend on GB18030 and the test needs
    // no skip. The four new bytes must be all that is left of the 1000.
    WriteAnsiLines(path, {QStringLiteral("ab")});
    QCOMPARE(FileBytes(path), QByteArray("ab\r\n"));
}

void TestPlatform::writeAnsiLinesFailure_data()
{
    QTest::addColumn<FailingTarget>("target");

    QTest::newRow("folder does not exist") << FailingTarget::MissingFolder;
    QTest::newRow("path names a folder") << FailingTarget::PathIsFolder;
    QTest::newRow("folder part is a file") << FailingTarget::ParentIsFile;
    QTest::newRow("read-only folder keeps the earlier file") << FailingTarget::ReadOnlyFolder;
}

// Sets up a target that cannot be written, lists its folder, makes the call, and then checks the
// error, the listing and the earlier content. Whatever was there before has to survive the
// failure.
void TestPlatform::writeAnsiLinesFailure()
{
    QFETCH(FailingTarget, target);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray earlier("earlier page\r\n");
    QString path;
    // The folder whose entries are compared before and after the call. It is the temporary folder
    // itself, except in the read-only case, where it is the folder "work" in it.
    QString folder = dir.path();
    switch (target) {
    case FailingTarget::MissingFolder:
        path = dir.filePath(QStringLiteral("missing/Preview.html"));
        break;
    case FailingTarget::PathIsFolder:
        path = dir.filePath(QStringLiteral("Preview.html"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Preview.html")));
        // The file inside shows whether the folder was emptied or replaced by the attempt to
        // write.
        WriteBytes(path + QStringLiteral("/inside.txt"), earlier);
        break;
    case FailingTarget::ParentIsFile:
        WriteBytes(dir.filePath(QStringLiteral("work")), earlier);
        path = dir.filePath(QStringLiteral("work/Preview.html"));
        break;
    case FailingTarget::ReadOnlyFolder:
        folder = dir.filePath(QStringLiteral("work"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("work")));
        path = folder + QStringLiteral("/Preview.html");
        WriteBytes(path, earlier);
        // Without the write right no entry can be added, renamed or removed in the folder; the
        // execute right keeps the files in it reachable. The earlier page itself stays writable,
        // so overwriting it in place would succeed. The expected failure thus requires the new
        // content to go through a new entry in the folder.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        // The superuser is not bound by these rights, and the write would succeed. The rights are
        // put back before the skip, because QSKIP leaves the function at once.
        if (QFileInfo(folder).isWritable()) {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("this user may write into read-only folders");
        }
        break;
    }
    const QStringList entriesBefore = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const std::optional<QString> error =
        AppErrorOf([&] { WriteAnsiLines(path, {QStringLiteral("new page")}); });

    // This comes before the first check, since a failed check returns at once and QTemporaryDir
    // could not then remove the file in a read-only folder.
    if (target == FailingTarget::ReadOnlyFolder)
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(error.has_value());
    // The message has to name the path in the platform's own notation, so the expected text is
    // converted in the same way.
    QVERIFY2(error->contains(QDir::toNativeSeparators(path)), qPrintable(*error));
    // Nothing written, nothing left behind.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), entriesBefore);
    switch (target) {
    case FailingTarget::MissingFolder:
        QVERIFY(!QFileInfo::exists(path));
        break;
    case FailingTarget::PathIsFolder:
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(FileBytes(path + QStringLiteral("/inside.txt")), earlier);
        break;
    case FailingTarget::ParentIsFile:
        QCOMPARE(FileBytes(dir.filePath(QStringLiteral("work"))), earlier);
        break;
    case FailingTarget::ReadOnlyFolder:
        QCOMPARE(FileBytes(path), earlier);
        break;
    }
}

void TestPlatform::deleteToRecycleBin_data()
{
    QTest::addColumn<bool>("folder");

    QTest::newRow("file") << false;
    QTest::newRow("folder") << true;
}

// HOME and XDG_DATA_HOME point into a temporary folder, so the trash used is a fresh one there
// (Trash below XDG_DATA_HOME, the home trash of the freedesktop rules) and not the user's. The
// data folder has to exist already, as ~/.local/share does on a desktop: Qt makes only Trash.
void TestPlatform::deleteToRecycleBin()
{
    QFETCH(bool, folder);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Both overrides are declared after dir and so are destroyed before it: the variables stop
    // pointing into the folder before it is deleted.
    const EnvironmentOverride home("HOME", dir.filePath(QStringLiteral("home")));
    const EnvironmentOverride data("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("home")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("data")));
    // The item to trash lies on the same file system as the data folder. By the freedesktop rules
    // an item on another volume may go into a trash on that volume instead, where the checks below
    // would not find it.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("work")));

    const QString name = folder ? QStringLiteral("KmImg") : QStringLiteral("Preview.html");
    const QString path = dir.filePath(QStringLiteral("work/") + name);
    const QByteArray content("<img src=\"x\">\r\n");
    if (folder) {
        QVERIFY(QDir().mkpath(path));
        WriteBytes(path + QStringLiteral("/1.jpg"), content);
    } else {
        WriteBytes(path, content);
    }

    DeleteToRecycleBin(path);

    QVERIFY(!QFileInfo::exists(path));
    const QString trashed = dir.filePath(QStringLiteral("data/Trash/files/") + name);
    if (folder)
        QCOMPARE(FileBytes(trashed + QStringLiteral("/1.jpg")), content);
    else
        QCOMPARE(FileBytes(trashed), content);
    // The trash keeps a pair for each item: the item under files and a record under info. The
    // record's name is the full name with the suffix added, so Preview.html gives
    // Preview.html.trashinfo.
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("data/Trash/info/") + name + QStringLiteral(".trashinfo"))));
}

// Closing the window when a scratch file was never made: nothing happens, nothing is thrown.
void TestPlatform::deleteToRecycleBinMissingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const EnvironmentOverride home("HOME", dir.filePath(QStringLiteral("home")));
    const EnvironmentOverride data("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("home")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("data")));

    // There is no check around the call, because an exception escaping from it fails the test by
    // itself.
    DeleteToRecycleBin(dir.filePath(QStringLiteral("1.jpg")));

    // entryList of a folder that does not exist is empty too, so this holds whether or not the
    // call made the trash folders.
    QVERIFY(QDir(dir.filePath(QStringLiteral("data/Trash/files")))
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                .isEmpty());
}

// Every run trashes the same scratch names; a later one must not fail for the earlier one.
void TestPlatform::deleteToRecycleBinSameNameTwice()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const EnvironmentOverride home("HOME", dir.filePath(QStringLiteral("home")));
    const EnvironmentOverride data("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("home")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("data")));
    const QString path = dir.filePath(QStringLiteral("1.jpg"));

    WriteBytes(path, "first");
    DeleteToRecycleBin(path);
    // The first call moved the file away, so this makes a new file at the same path, and its name
    // is already taken in the trash.
    WriteBytes(path, "second");
    DeleteToRecycleBin(path);

    QVERIFY(!QFileInfo::exists(path));
    // The name the second file gets in the trash is not fixed, so the contents are compared
    // instead of the names. They are sorted because the listing follows those names.
    QDir files(dir.filePath(QStringLiteral("data/Trash/files")));
    QStringList contents;
    for (const QString& entry : files.entryList(QDir::Files))
        contents.append(QString::fromLatin1(FileBytes(files.filePath(entry))));
    contents.sort();
    // The extra parentheses keep the macro from taking the comma inside the braces as a separator
    // between its arguments.
    QCOMPARE(contents, (QStringList{"first", "second"}));
}

// This main sets up a QCoreApplication and no GUI, so the tests run without a display.
QTEST_GUILESS_MAIN(TestPlatform)

#include "test_platform.moc"
