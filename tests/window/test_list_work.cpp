// The user's list is never lost: a cancelled command leaves it as it was, every change can be
// undone and redone, rows move by drag and by keys and the save follows their order, the previews
// follow the list, and the columns show their texts whole.

#include "main_window.h"
#include "ansi_codepage.h"
#include "list_history.h"
#include "list_snapshot.h"
#include "command_texts.h"
#include "outcome_texts.h"
#include "save_results.h"
#include "row_moves.h"
#include "fake_browser.h"
#include "fakes.h"
#include "network.h"
#include "offscreen_screen.h"
#include "pictures.h"
#include "test_server.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// A file that cannot be opened reads as empty, so a missing file fails a comparison with real
// bytes instead of needing a check of its own.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test builds its own window with fresh settings and reaches the widgets by their object
// names. The helpers read the table as plain texts, so a whole list can be kept before a command
// and compared after it.
struct Fixture : WindowFixture {
    Fixture() : WindowFixture(/*freshSettings=*/true) {}

    QTableWidget* list() const { return find<QTableWidget>("pictureList"); }
    QString path(const QString& name) const { return window->workingFolder() + u'/' + name; }
    // A cell without an item counts as an empty text, so the result has one entry for each row and
    // two columns can be compared place by place.
    QStringList column(int c) const
    {
        QStringList texts;
        for (int row = 0; row < list()->rowCount(); ++row)
            texts.append(list()->item(row, c) ? list()->item(row, c)->text() : QString());
        return texts;
    }
    // Every column's texts, row by row.
    QList<QStringList> rows() const { return {column(0), column(1), column(2), column(3)}; }
    // Writes straight into the table, past the commands, so no undo step arises from it and the
    // picture count label stays as it was. Tests that look at the count set that label themselves.
    void setRows(const QStringList& addresses)
    {
        QTableWidget* pictureList = list();
        pictureList->setRowCount(int(addresses.size()));
        for (int row = 0; row < addresses.size(); ++row) {
            // The number is padded to two digits with zeros: row 0 becomes "第 01 张" and row 11 "第
            // 12 张".
            pictureList->setItem(row, 0, new QTableWidgetItem(QStringLiteral("第 %1 张").arg(row + 1, 2, 10, QChar(u'0'))));
            pictureList->setItem(row, 1, new QTableWidgetItem(addresses[row]));
            pictureList->setItem(row, 2, new QTableWidgetItem(QStringLiteral("%1K").arg(row + 1)));
            // One arg() fills both places marked %1, so row 2 reads "102×102".
            pictureList->setItem(row, 3, new QTableWidgetItem(QStringLiteral("%1×%1").arg(100 + row)));
        }
    }
    // The click goes to the viewport, which takes an item view's mouse events, and to the middle
    // of the address cell. Ctrl or Shift in the modifiers adds to the selection as it would for a
    // user; without them the click replaces it.
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {}) const
    {
        QTableWidget* pictureList = list();
        QTest::mouseClick(pictureList->viewport(), Qt::LeftButton, modifiers, pictureList->visualRect(pictureList->model()->index(row, 1)).center());
    }
    // Puts a page with these pictures into the fake browser and runs the harvest on it. The
    // callers read the list right after this returns, so they rely on the click coming back only
    // when the harvest is over.
    void harvest(const QStringList& addresses) const
    {
        QList<ImageElement> images;
        for (const QString& address : addresses)
            images.append({QString(), address});
        browsingPane()->document = FakeBrowser::Document::Of(images);
        // The served test pictures are only a few pixels wide, so the minimum size must be zero
        // for them to stay in the list.
        find<QLineEdit>("minimumSizeEdit")->setText(QStringLiteral("0"));
        click("harvestButton");
    }
    // The picture that the single-picture pane shows; empty when it shows none.
    QString shownPicture() const
    {
        // The pane's last navigation decides, not the page file: Preview.html may still lie on
        // disk from an earlier picture when the pane has gone to about:blank.
        if (picturePane()->navigations.isEmpty() || picturePane()->navigations.last() == u"about:blank")
            return {};
        // The page is decoded from the ANSI code page before the search, so the address comes back
        // as the text that the list holds.
        const QString page = DecodeAnsi(ReadAll(path(QStringLiteral("Preview.html"))));
        const qsizetype start = page.indexOf(QStringLiteral("<img src=\""));
        if (start < 0)
            return {};
        // Ten is the length of the searched text <img src=", so this is the address's first
        // character, and the address runs to the next quote.
        const qsizetype from = start + 10;
        return page.mid(from, page.indexOf(u'"', from) - from);
    }
    // Shortcuts such as Ctrl+Z reach their action only in the active window, so a test that
    // presses them, and does not trigger the action itself, calls this first.
    void activate() const
    {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        list()->setFocus();
    }
};

// Answers that wait until the test lets them go (or, so that nothing waits for ever, 30 s).
class HeldAnswers {
public:
    // The release is lasting: requests waiting now are all woken, and one that comes later finds
    // released_ set and is answered at once. Calling it again changes nothing.
    void release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    // Counts the requests that have reached a held handler, so a test can tell that a command is
    // truly in the middle of a transfer before it cancels.
    int started()
    {
        std::lock_guard lock(mutex_);
        return started_;
    }
    // The handler keeps a pointer to this object and runs on the server's threads, so the object
    // must outlive the server: the tests declare it before their TestServer. The bytes and the
    // type are copied into the handler and may go away.
    void serve(TestServer& server, const std::string& path, const std::string& bytes, const std::string& type)
    {
        server.http().Get(path, [this, bytes, type](const httplib::Request&, httplib::Response& response) {
            std::unique_lock lock(mutex_);
            // Counted before the wait; counted after it, the test would never see a request that
            // is being held.
            ++started_;
            // The wait gives up the mutex, so started() and other held requests get through
            // meanwhile. The condition is tested first and after each wake-up, so a release that
            // came before the wait is not missed and a stray wake-up does not answer early.
            changed_.wait_for(lock, std::chrono::seconds(30), [this] { return released_; });
            response.set_content(bytes, type);
        });
    }

private:
    // Guards released_ and started_, which the server's threads and the test's thread both use.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
    int started_ = 0;
};

QStringList Urls(const TestServer& server, const QStringList& paths)
{
    QStringList urls;
    for (const QString& path : paths)
        urls.append(server.url(path));
    return urls;
}

// The count text serves as the state's name, so the history test can tell states apart without
// filling any rows.
ListState State(const QString& name)
{
    ListState state;
    state.count = name;
    return state;
}

} // namespace

class ListWorkTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void listHistory_data();
    void listHistory();
    void listSnapshot_data();
    void listSnapshot();
    void rowMoves_data();
    void rowMoves();
    void outcomeTexts_data();
    void outcomeTexts();

    void itemCommandWantsAWebAddress_data();
    void itemCommandWantsAWebAddress();
    void cancelLeavesTheListAsItWas_data();
    void cancelLeavesTheListAsItWas();
    void undoAndRedoHarvestDeleteAndReorder();
    void undoKeepsTwentySteps();
    void undoFromMenuAndPopup();
    void undoTextsNameTheChange();
    void listMenuMovesAndCopies();
    void lastListComesBack();
    void damagedLastListRestoresNothing_data();
    void damagedLastListRestoresNothing();
    void rowsMoveAndTheSaveFollows_data();
    void rowsMoveAndTheSaveFollows();
    void dropFromElsewhereAddsNothing();
    void numberHeaderShowsTheSortArrow();
    void previewsFollowTheList();
    void columnsFitTheirTexts();
    void windowWidthStaysDuringHarvest();
    void cancelledSaveLeavesNoEmptyFolder();

private:
    // Holds the settings of the whole run; the folder is deleted with the test object, after the
    // last test.
    QTemporaryDir settingsFolder_;
};

// Runs once before the other tests. QSettings::setPath affects only settings objects made after
// it, so it has to come before the first window, or the tests would read and write the user's own
// settings.
void ListWorkTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(settingsFolder_.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder_.path());
}

// ---- Plain rules ----

namespace {

// The two rows differ on purpose: the second has a query in its address, a word in place of a
// size, no pixel text and a referrer policy of its own on top of the page's. A reader that drops
// any of these fails the comparison.
ListState SnapshotSample()
{
    ListState state;
    state.rows.captions = QStringList{"第 01 张", "第 02 张"};
    state.rows.addresses = QStringList{"https://img.example/a.jpg", "http://img.example/b.png?x=1"};
    state.rows.sizeTexts = QStringList{"12.5K", "主图"};
    state.rows.pixelTexts = QStringList{"750×1100", ""};
    state.source = PictureSource(QStringLiteral("https://item.example/item.htm?id=1"), ReferrerPolicy::Origin);
    state.source.addAddressPolicies(QStringLiteral("http://img.example/b.png?x=1"), ReferrerPolicy::NoReferrer);
    state.count = QStringLiteral("2");
    return state;
}

// The sample's file with one part replaced.
QByteArray SnapshotWith(const char* from, const char* to)
{
    QByteArray text = ListSnapshotText(SnapshotSample());
    // replace() leaves a text without the searched part as it is, so the row would then test the
    // undamaged file. Stopping the run shows at once that the file's layout and the searched text
    // have parted.
    if (!text.contains(from))
        qFatal("no %s in the sample's file", from);
    return text.replace(from, to);
}

// Builds the file by hand, so the number of rows can pass the cap. Each row holds four texts and a
// number; the comma goes before every row but the first, so two rows give [[...],[...]] and none
// gives [].
QByteArray SnapshotOfRows(int rows)
{
    QByteArray text = R"({"version":1,"page":"","pagePolicies":0,"count":"","rows":[)";
    for (int row = 0; row < rows; ++row)
        text += QByteArray(row ? "," : "") + R"(["c","http://h/p.jpg","","",0])";
    return text + "]}";
}

} // namespace

// Most refused rows change one detail of a file that is otherwise good, so a failure points to the
// check that let it through. A new check in the reader wants a row of its own here.
void ListWorkTest::listSnapshot_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("read");
    QTest::newRow("the program's own file gives the state back") << ListSnapshotText(SnapshotSample()) << true;
    // A state without rows is still a state: the reader must give back a value, not the empty
    // result that stands for a bad file.
    QTest::newRow("an empty list") << ListSnapshotText(ListState{}) << true;
    // This row and the next stand on both sides of the limit: exactly kMaxListSnapshotRows rows
    // are read, and one more makes the whole file refused, not shortened.
    QTest::newRow("rows up to the cap") << SnapshotOfRows(kMaxListSnapshotRows) << true;
    QTest::newRow("a row over the cap") << SnapshotOfRows(kMaxListSnapshotRows + 1) << false;
    QTest::newRow("an empty file") << QByteArray() << false;
    // Only the first 120 bytes are kept, so the JSON ends before its brackets close.
    QTest::newRow("cut short") << ListSnapshotText(SnapshotSample()).left(120) << false;
    QTest::newRow("not JSON") << QByteArray("\x89PNG\r\n\x1a\n") << false;
    QTest::newRow("a JSON array") << QByteArray("[1,2,3]") << false;
    // The space after the colon is how the program writes its file; the searched text must match
    // that layout to the letter. The files typed by hand in this table have no such space.
    QTest::newRow("another version") << SnapshotWith("\"version\": 1", "\"version\": 2") << false;
    QTest::newRow("no version") << SnapshotWith("\"version\": 1", "\"versio\": 1") << false;
    QTest::newRow("rows not a list") << QByteArray(R"({"version":1,"page":"","pagePolicies":0,"count":"","rows":{}})") << false;
    // Taking out the size text moves the values after it one place forward, so the row is one
    // value short.
    QTest::newRow("a row of three texts") << SnapshotWith("\"12.5K\",", "") << false;
    QTest::newRow("a row that is a text") << QByteArray(R"({"version":1,"page":"","pagePolicies":0,"count":"","rows":["x"]})") << false;
    QTest::newRow("a number for a caption") << SnapshotWith("\"第 01 张\"", "7") << false;
    QTest::newRow("a local file for an address") << SnapshotWith("https://img.example/a.jpg", "file:///etc/passwd") << false;
    QTest::newRow("a script for an address") << SnapshotWith("https://img.example/a.jpg", "javascript:alert(1)") << false;
    QTest::newRow("a local page as the source") << SnapshotWith("https://item.example/item.htm?id=1", "file:///home/u/a.htm") << false;
    // The doubled backslash puts the two characters \n into the file, a valid JSON escape. The
    // parser turns it into a real line break, so the refusal must come from the check of the
    // caption, not from the parsing.
    QTest::newRow("a line break in a caption") << SnapshotWith("第 01 张", "第 01\\n张") << false;
    // One character over the text cap. The temporary byte array lives until the whole statement
    // ends, so the pointer stays good during the call.
    QTest::newRow("a text over the cap") << SnapshotWith("12.5K", QByteArray(kMaxListSnapshotText + 1, 'K').constData()) << false;
    // The sample's page policy is written as 8, the text searched for here; if the sample gets
    // another policy, this row and the next must follow.
    QTest::newRow("policies the program does not know") << SnapshotWith("\"pagePolicies\": 8", "\"pagePolicies\": 4096") << false;
    QTest::newRow("negative policies") << SnapshotWith("\"pagePolicies\": 8", "\"pagePolicies\": -1") << false;
    QTest::newRow("a file over the size cap") << QByteArray(kMaxListSnapshotBytes + 1, ' ') << false;
}

// Every row checks whether the file is read or refused; only the program's own file is also
// compared value by value with the state it was written from.
void ListWorkTest::listSnapshot()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, read);
    const std::optional<ListState> state = ListStateOfSnapshot(file);
    QCOMPARE(state.has_value(), read);
    // The row is picked by the start of its name, so renaming it in the table would silently drop
    // the comparison of the contents.
    if (read && QByteArray(QTest::currentDataTag()).startsWith("the program's")) {
        const ListState sample = SnapshotSample();
        QCOMPARE(state->rows, sample.rows);
        QCOMPARE(state->count, sample.count);
        QCOMPARE(state->source.page, sample.source.page);
        // The policies are compared by what they give for an address, not by how they are stored.
        // The sample has one address with only the page's policy and one with an addition of its
        // own.
        for (const QString& address : sample.rows.addresses)
            QCOMPARE(state->source.policiesFor(address), sample.source.policiesFor(address));
    }
}

void ListWorkTest::listHistory_data()
{
    // Steps: "a" a change to state a, "u" undo, "r" redo. The list starts as state "0".
    QTest::addColumn<int>("depth");
    // Each step is one letter, so "a", "b", "u" means two changes and one undo: the list goes 0,
    // a, b and back to a, with one undo step left.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("undoSteps");
    QTest::addColumn<bool>("canRedo");
    QTest::newRow("nothing to undo") << 50 << QStringList{"u", "r"} << "0" << 0 << false;
    QTest::newRow("an undo gives the state before") << 50 << QStringList{"a", "b", "u"} << "a" << 1 << true;
    QTest::newRow("undo to the start") << 50 << QStringList{"a", "b", "u", "u", "u"} << "0" << 0 << true;
    QTest::newRow("a redo goes the other way") << 50 << QStringList{"a", "b", "u", "u", "r"} << "a" << 1 << true;
    QTest::newRow("redo to the last") << 50 << QStringList{"a", "b", "u", "u", "r", "r", "r"} << "b" << 2 << false;
    // After the undo the list stands at a with b to redo. The change to c records a and drops b,
    // so the redo does nothing, and the states 0 and a are left to undo.
    QTest::newRow("a change forgets the redo") << 50 << QStringList{"a", "b", "u", "c", "r"} << "c" << 2 << false;
    // With a depth of 2 the three changes record 0, a and b, and 0 falls out. Two undos lead from
    // c over b to a; the third finds nothing, so a stays and the start is out of reach.
    QTest::newRow("the depth keeps the newest") << 2 << QStringList{"a", "b", "c", "u", "u", "u"} << "a" << 0 << true;
}

// The history holds only the other states; the one on show belongs to the caller. That is why undo
// and redo are given the current state: it must be kept for the way back.
void ListWorkTest::listHistory()
{
    QFETCH(int, depth);
    QFETCH(QStringList, steps);
    QFETCH(QString, shown);
    QFETCH(int, undoSteps);
    QFETCH(bool, canRedo);
    ListHistory history(depth);
    ListState current = State(QStringLiteral("0"));
    for (const QString& step : steps) {
        if (step == u"u") {
            // An empty answer means there is no step to take, and the current state stays as it
            // is.
            if (const auto earlier = history.undo(current))
                current = *earlier;
        } else if (step == u"r") {
            if (const auto later = history.redo(current))
                current = *later;
        } else {
            // The state before the change is what gets recorded, so this has to come before
            // current is replaced.
            history.record(current);
            current = State(step);
        }
    }
    QCOMPARE(current.count, shown);
    QCOMPARE(history.undoSteps(), undoSteps);
    QCOMPARE(history.canRedo(), canRedo);
}

// The order lists, for each new place, the old row that now stands there: {0, 2, 1, 3} means that
// old row 2 has come to the second place.
void ListWorkTest::rowMoves_data()
{
    QTest::addColumn<QString>("how");  // "step" (Ctrl+↑/↓) or "before" (a drop)
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("where");  // the step, or the row the drop goes before
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("one row up") << "step" << 4 << QList<int>{2} << -1 << QList<int>{0, 2, 1, 3};
    QTest::newRow("one row down") << "step" << 4 << QList<int>{1} << 1 << QList<int>{0, 2, 1, 3};
    QTest::newRow("a block up") << "step" << 5 << QList<int>{2, 3} << -1 << QList<int>{0, 2, 3, 1, 4};
    QTest::newRow("the top row stays") << "step" << 3 << QList<int>{0} << -1 << QList<int>{0, 1, 2};
    QTest::newRow("the bottom row stays") << "step" << 3 << QList<int>{2} << 1 << QList<int>{0, 1, 2};
    // Rows 0 and 1 have no free place above them and stay, without swapping with each other. Row 3
    // has the unselected row 2 above it and changes places with it.
    QTest::newRow("a block at the top stays, a row apart still moves")
        << "step" << 5 << QList<int>{0, 1, 3} << -1 << QList<int>{0, 1, 3, 2, 4};
    QTest::newRow("nothing selected") << "step" << 3 << QList<int>{} << 1 << QList<int>{0, 1, 2};
    QTest::newRow("dropped at the top") << "before" << 4 << QList<int>{2} << 0 << QList<int>{2, 0, 1, 3};
    // The row to drop before may equal the number of rows, here 4 of 4, and then means the end of
    // the list.
    QTest::newRow("dropped after the last") << "before" << 4 << QList<int>{0} << 4 << QList<int>{1, 2, 3, 0};
    // The selection is given as 3, 0 but the rows land in list order. Of the others, row 1 stands
    // before the drop place 2, then come 0 and 3, then 2 and 4.
    QTest::newRow("rows apart dropped together, in their order")
        << "before" << 5 << QList<int>{3, 0} << 2 << QList<int>{1, 0, 3, 2, 4};
    QTest::newRow("dropped on itself") << "before" << 3 << QList<int>{1} << 1 << QList<int>{0, 1, 2};
    // Row 7 does not exist in a list of three, so only row 1 is moved; the result still names each
    // of the three rows once.
    QTest::newRow("rows that no longer stand are left out") << "before" << 3 << QList<int>{1, 7} << 0 << QList<int>{1, 0, 2};
}

// Both functions only work out an order and leave the list alone, so the rule can be tested
// without a window.
void ListWorkTest::rowMoves()
{
    QFETCH(QString, how);
    QFETCH(int, rows);
    QFETCH(QList<int>, selected);
    QFETCH(int, where);
    QFETCH(QList<int>, order);
    QCOMPARE(how == u"step" ? RowsMovedByStep(rows, selected, where) : RowsMovedBefore(rows, selected, where), order);
}

// The messages are made here, while the table is built, and the test only compares two texts.
void ListWorkTest::outcomeTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a cancelled harvest or item command") << CancelledListMessage() << "已取消，列表未改变。";
    QTest::newRow("the cancel note after a message") << WithCancelNote("图片下载完成！") << "图片下载完成！\n已取消。";
    QTest::newRow("no second note on a message that says it")
        << WithCancelNote(CancelledListMessage()) << "已取消，列表未改变。";
    // The second number is the whole list, not the rest: 6 saved of 12 leaves 6 unsaved.
    QTest::newRow("a cancelled save") << CancelledSaveMessage(6, 12) << "已取消：已保存 6 张，6 张未保存。";
    QTest::newRow("a cancelled save before any picture") << CancelledSaveMessage(0, 3) << "已取消：已保存 0 张，3 张未保存。";
    QTest::newRow("a finished save names its folder")
        << FinishedSaveMessage("图片下载完成！", 17, 17, "/home/u/KmImg1")
        << QStringLiteral("图片下载完成！\n已保存 17 张到 ") + QDir::toNativeSeparators("/home/u/KmImg1");
    // Nothing written has two causes with different messages: here the list had three pictures and
    // none was saved, while the next row has an empty list.
    QTest::newRow("a finished save that wrote nothing names no folder")
        << FinishedSaveMessage("图片下载完成！", 0, 3, "/home/u/KmImg1") << "图片下载完成！\n没有保存任何图片。";
    QTest::newRow("a finished save of an empty list")
        << FinishedSaveMessage("图片下载完成！", 0, 0, "/home/u/KmImg1") << "图片下载完成！\n列表中没有图片。";
    const SavedPicture saved{SaveStatus::Saved, {}};
    const SavedPicture failed{SaveStatus::Failed, {}};
    const SavedPicture text{SaveStatus::NotPicture, {}};
    // Four of the six pictures have a result and two of those were written. The failed one and the
    // one that was no picture count in neither number, so the unsaved are 6 - 4 = 2.
    QTest::newRow("a cancelled save counts only the pictures written")
        << SaveClosingMessage({saved, failed, text, saved}, 6, "图片下载完成！", "/home/u/KmImg1", true)
        << "已取消：已保存 2 张，2 张未保存。";
    // Every picture has its result here, so nothing is unsaved, and the message gives only the two
    // written out of four.
    QTest::newRow("a finished save counts only the pictures written")
        << SaveClosingMessage({saved, failed, text, saved}, 4, "图片下载完成！", "/home/u/KmImg1", false)
        << QStringLiteral("图片下载完成！\n已保存 2 张到 ") + QDir::toNativeSeparators("/home/u/KmImg1");
}

void ListWorkTest::outcomeTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

// ---- The item command's address ----

void ListWorkTest::itemCommandWantsAWebAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("a colon missing") << "htp//item.taobao.com/item.htm?id=1";
    // A marketplace's item address without its scheme takes https; any other stays no web address.
    QTest::newRow("no scheme, no marketplace") << "shop.example.com/item.htm?id=1";
    // Spaces alone: the box is not empty, yet it must be treated as if it were.
    QTest::newRow("nothing typed") << "  ";
    QTest::newRow("a local file") << "file:///etc/passwd";
    // The scheme is right but the three slashes leave no host, so looking at the start of the text
    // is not enough.
    QTest::newRow("no host") << "https:///item.htm";
}

// A refused address must stop the command before it does anything: one message, the same rows, no
// page opened and no undo step.
void ListWorkTest::itemCommandWantsAWebAddress()
{
    QFETCH(QString, address);
    Fixture f;
    f.setRows({"http://h/1.jpg", "http://h/2.jpg"});
    const QList<QStringList> before = f.rows();
    f.find<QLineEdit>("addressEdit")->setText(address);
    f.click("itemPicturesButton");
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("请输入 http:// 或 https:// 开头的宝贝地址"));
    QCOMPARE(f.rows(), before);
    QVERIFY(f.galleryPane()->navigations.isEmpty());
    QVERIFY(!f.find<QAction>("actUndo")->isEnabled());
}

// ---- Cancel ----

void ListWorkTest::cancelLeavesTheListAsItWas_data()
{
    // The value is the object name of the button that starts the command; both commands go through
    // the same preparation and the same checks.
    QTest::addColumn<QString>("command");
    QTest::newRow("harvest") << "harvestButton";
    QTest::newRow("item command") << "itemPicturesButton";
}

// The command runs inside click(), which returns only when it is over, so the cancel has to come
// from a timer that fires while the command waits for its transfers. The state kept before the
// click is then compared with the one after it.
void ListWorkTest::cancelLeavesTheListAsItWas()
{
    QFETCH(QString, command);
    HeldAnswers held;
    TestServer server;
    // Declared after the server, so it runs before the server is torn down, also when a check
    // fails halfway. The held requests are let go then and need not sit out their 30 seconds.
    const auto releaseHeld = qScopeGuard([&held] { held.release(); });
    // This picture is answered at once and the other is held, so the harvest can already have a
    // result in hand when it is cancelled, and that result must not reach the list.
    server.serveBytes("/quick.jpg", pictures::Jpeg(8, 8).toStdString());
    held.serve(server, "/slow.jpg", pictures::Jpeg(8, 8).toStdString(), "image/jpeg");
    held.serve(server, "/item.htm", "<html><title>女装-淘宝网</title></html>", "text/html");

    Fixture f;
    f.setRows({"http://h/1.jpg", "http://h/2.jpg", "http://h/3.jpg"});
    f.find<QLabel>("pictureCountLabel")->setText(QStringLiteral("3"));
    // Selects a row first, so the panes have something to show that the cancelled command could
    // wrongly replace.
    f.clickRow(1);
    const QList<QStringList> before = f.rows();
    const QStringList galleries = f.galleryPane()->navigations;
    const QStringList pictures = f.picturePane()->navigations;
    const QString count = f.find<QLabel>("stat1RowCount")->text();

    f.browsingPane()->document = FakeBrowser::Document::Of({{QString(), server.url("/quick.jpg")}, {QString(), server.url("/slow.jpg")}});
    f.find<QLineEdit>("minimumSizeEdit")->setText(QStringLiteral("0"));
    f.find<QLineEdit>("addressEdit")->setText(server.url("/item.htm"));
    bool pressed = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, f.window.get(), [&] {
        // Waits until the server has a request in hand, so Escape comes in the middle of the work
        // and not before it. The flag keeps later ticks from pressing it again.
        if (!pressed && held.started() > 0) {
            pressed = true;
            QTest::keyClick(f.list(), Qt::Key_Escape);
        }
    });
    watch.start();
    f.click(qPrintable(command));
    watch.stop();
    // Without this a command that ended before the key was pressed would not have been cancelled
    // at all, and the checks below would speak of something else.
    QVERIFY(pressed);

    QCOMPARE(f.rows(), before);
    QCOMPARE(f.find<QLabel>("pictureCountLabel")->text(), QStringLiteral("3"));
    QCOMPARE(f.find<QLabel>("stat1RowCount")->text(), count);
    QCOMPARE(f.galleryPane()->navigations, galleries);
    QCOMPARE(f.picturePane()->navigations, pictures);
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("已取消，列表未改变。"));
    // Nothing changed, so there is nothing to undo.
    QVERIFY(!f.find<QAction>("actUndo")->isEnabled());
    // The gauges stay where the command stopped: the transfers it cut short do not fill them.
    for (const char* name : {"harvestGauge", "probeProgress"}) {
        const auto* gauge = f.find<QProgressBar>(name);
        QVERIFY2(gauge->value() < gauge->maximum(), name);
    }
}

// ---- Undo and redo ----

void ListWorkTest::undoAndRedoHarvestDeleteAndReorder()
{
    // Three different changes are made and the list is kept after each one. Undo must then pass
    // through the kept lists backwards, and redo forwards, each of them whole and not only its
    // addresses.
    TestServer server;
    for (const char* path : {"/a.jpg", "/b.jpg", "/c.jpg"})
        server.serveBytes(path, pictures::Jpeg(8, 8).toStdString());
    Fixture f;
    f.activate();
    f.setRows({"http://h/mine1.jpg", "http://h/mine2.jpg"});
    f.find<QLabel>("pictureCountLabel")->setText(QStringLiteral("2"));
    const QList<QStringList> curated = f.rows();

    f.harvest(Urls(server, {"/a.jpg", "/b.jpg", "/c.jpg"}));
    const QList<QStringList> harvested = f.rows();
    QCOMPARE(f.column(1), Urls(server, {"/a.jpg", "/b.jpg", "/c.jpg"}));

    f.clickRow(0);
    f.click("deleteRowsButton");  // OK: the first row goes
    const QList<QStringList> deleted = f.rows();
    QCOMPARE(f.column(1), Urls(server, {"/b.jpg", "/c.jpg"}));

    f.clickRow(1);
    // Moves the last row up, so b, c becomes c, b.
    QTest::keyClick(f.list(), Qt::Key_Up, Qt::ControlModifier);
    const QList<QStringList> reordered = f.rows();
    QCOMPARE(f.column(1), Urls(server, {"/c.jpg", "/b.jpg"}));

    // Ctrl+Z steps back through every change, to the list the user had made.
    auto* undo = f.find<QAction>("actUndo");
    auto* redo = f.find<QAction>("actRedo");
    QVERIFY(undo->isEnabled());
    QVERIFY(!redo->isEnabled());
    // The list now stands at the reordered state, so the first undo leads to the one before it,
    // the list after the delete.
    for (const QList<QStringList>& expected : {deleted, harvested, curated}) {
        f.list()->setFocus();
        QTest::keyClick(f.list(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.rows(), expected);
    }
    QCOMPARE(f.find<QLabel>("pictureCountLabel")->text(), QStringLiteral("2"));
    QCOMPARE(f.find<QLabel>("stat1RowCount")->text(), QStringLiteral("共 2 张"));
    QVERIFY(!undo->isEnabled());
    QTest::keyClick(f.list(), Qt::Key_Z, Qt::ControlModifier);  // nothing more to undo
    QCOMPARE(f.rows(), curated);

    // Ctrl+Y goes the other way.
    for (const QList<QStringList>& expected : {harvested, deleted, reordered}) {
        QTest::keyClick(f.list(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(f.rows(), expected);
    }
    QCOMPARE(f.find<QLabel>("pictureCountLabel")->text(), QStringLiteral("3"));
    QVERIFY(!redo->isEnabled());

    // The address box keeps its own undo of what was typed.
    auto* addressEdit = f.find<QLineEdit>("addressEdit");
    addressEdit->setFocus();
    QTest::keyClicks(addressEdit, QStringLiteral("x"));
    // A focused line edit takes Ctrl+Z for itself before the window's shortcut sees it. Had the
    // list's undo run, the rows would be back in the order they had before the move.
    QTest::keyClick(addressEdit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.rows(), reordered);
}

// Twenty-five moves give 26 kept states, with the start at index 0. Twenty undos lead from
// states[25] to states[5], and twenty redos back to states[25].
void ListWorkTest::undoKeepsTwentySteps()
{
    Fixture f;
    f.setRows({"http://h/1.jpg", "http://h/2.jpg", "http://h/3.jpg"});
    QList<QList<QStringList>> states{f.rows()};
    auto* pictureList = f.list();
    for (int step = 0; step < 25; ++step) {
        // Each step moves the top row one down.
        f.clickRow(0);
        // The moved row stays selected, so without the click before it the next key would push the
        // same row further down. Swapping the two top rows makes each state differ from its
        // neighbours, so an undo without effect is noticed.
        QTest::keyClick(pictureList, Qt::Key_Down, Qt::ControlModifier);
        states.append(f.rows());
    }
    auto* undo = f.find<QAction>("actUndo");
    auto* redo = f.find<QAction>("actRedo");
    for (int back = 1; back <= 20; ++back) {
        QVERIFY(undo->isEnabled());
        undo->trigger();
        QCOMPARE(f.rows(), states[25 - back]);
    }
    for (int forth = 1; forth <= 20; ++forth) {
        redo->trigger();
        QCOMPARE(f.rows(), states[5 + forth]);
    }
    QVERIFY(!redo->isEnabled());
}

void ListWorkTest::undoFromMenuAndPopup()
{
    Fixture f;
    QStringList menus;
    for (QAction* action : f.window->menuBar()->actions())
        menus.append(action->text());
    // value() gives an empty text when there are too few menus, so the comparison fails instead of
    // reading past the end.
    QCOMPARE(menus.value(1), QStringLiteral("编辑(&E)"));
    auto* edit = f.find<QMenu>("editMenu");
    QCOMPARE(edit->actions().size(), 4);  // and, after a line, 恢复上次的列表
    QCOMPARE(edit->actions()[0]->text(), QStringLiteral("撤销"));
    QCOMPARE(edit->actions()[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    QCOMPARE(edit->actions()[1]->text(), QStringLiteral("重做"));
    QCOMPARE(edit->actions()[1]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Y")));
    auto* listMenu = f.find<QMenu>("listMenu");
    // The popup holds the very same action objects as the menu, so text, shortcut and enabled
    // state cannot differ between the two.
    QVERIFY(listMenu->actions().contains(edit->actions()[0]));
    QVERIFY(listMenu->actions().contains(edit->actions()[1]));

    f.setRows({"http://h/1.jpg", "http://h/2.jpg", "http://h/3.jpg"});
    const QList<QStringList> before = f.rows();
    f.clickRow(0);
    f.click("deleteRowsButton");
    QCOMPARE(f.list()->rowCount(), 2);
    edit->actions()[0]->trigger();
    QCOMPARE(f.rows(), before);
    edit->actions()[1]->trigger();
    QCOMPARE(f.column(1), (QStringList{"http://h/2.jpg", "http://h/3.jpg"}));

    // A delete the user cancels and a sort that changes nothing leave no step.
    edit->actions()[0]->trigger();
    // The delete has just been undone, so there is nothing to undo and one step to redo. The two
    // commands that follow must leave both as they are.
    QVERIFY(!edit->actions()[0]->isEnabled());
    // The next question is answered with no; without a prepared answer, as in the delete above,
    // the dialogs agree.
    f.dialogs.answers = {false};
    f.clickRow(0);
    f.click("deleteRowsButton");
    auto* header = f.list()->horizontalHeader();
    // Clicks the number column's header, five pixels in from its left edge and at half its height.
    // The rows already stand in the order of their numbers, so the sort has nothing to change.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    QVERIFY(!edit->actions()[0]->isEnabled());
    QVERIFY(edit->actions()[1]->isEnabled());  // the redo stays
}

void ListWorkTest::undoTextsNameTheChange()
{
    Fixture f;
    auto* undo = f.find<QAction>("actUndo");
    auto* redo = f.find<QAction>("actRedo");
    f.setRows({"http://h/1.jpg", "http://h/2.jpg", "http://h/3.jpg", "http://h/4.jpg"});
    f.activate();
    f.list()->selectAll();
    // The plain click drops the selection of all rows, Shift stretches it to row 2 and Ctrl adds
    // row 3. That makes three rows, the number the undo text must name.
    f.clickRow(1);
    f.clickRow(2, Qt::ShiftModifier);
    f.clickRow(3, Qt::ControlModifier);
    f.click("deleteRowsButton");
    QCOMPARE(f.list()->rowCount(), 1);
    QCOMPARE(undo->text(), QStringLiteral("撤销删除 3 行"));
    QCOMPARE(redo->text(), QStringLiteral("重做"));
    // The name goes along with its step: the undo action falls back to its bare word and the redo
    // action takes the name over.
    undo->trigger();
    QCOMPARE(undo->text(), QStringLiteral("撤销"));
    QCOMPARE(redo->text(), QStringLiteral("重做删除 3 行"));

    f.clickRow(2);
    QTest::keyClick(f.list(), Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(undo->text(), QStringLiteral("撤销上移"));
    QCOMPARE(redo->text(), QStringLiteral("重做"));  // a new change forgets the redo
    // No click is needed before this key, since the row moved up is still selected, and it now
    // goes back down.
    QTest::keyClick(f.list(), Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(undo->text(), QStringLiteral("撤销下移"));
    undo->trigger();
    QCOMPARE(undo->text(), QStringLiteral("撤销上移"));
    QCOMPARE(redo->text(), QStringLiteral("重做下移"));
    // The header's sort names itself too.
    f.list()->selectRow(0);
    QTest::keyClick(f.list(), Qt::Key_Down, Qt::ControlModifier);
    auto* header = f.list()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    QCOMPARE(undo->text(), QStringLiteral("撤销排序"));
}

void ListWorkTest::listMenuMovesAndCopies()
{
    Fixture f;
    auto* listMenu = f.find<QMenu>("listMenu");
    QStringList entries;
    for (QAction* action : listMenu->actions())
        entries.append(action->text());
    QCOMPARE(entries.mid(0, 4), (QStringList{"删除此记录", "上移", "下移", "复制图片地址"}));

    f.setRows({"http://h/1.jpg", "http://h/2.jpg", "http://h/3.jpg"});
    // The entry is looked up at each use by its exact text. qFatal does not return, so a missing
    // entry stops the run and the lambda never ends without a result.
    const auto entry = [&](const QString& text) {
        for (QAction* action : listMenu->actions()) {
            if (action->text() == text)
                return action;
        }
        qFatal("no entry %s", qPrintable(text));
    };
    f.clickRow(1);
    entry(QStringLiteral("上移"))->trigger();
    QCOMPARE(f.column(1), (QStringList{"http://h/2.jpg", "http://h/1.jpg", "http://h/3.jpg"}));
    QCOMPARE(f.list()->selectedRanges().size(), 1);
    QCOMPARE(f.list()->selectedRanges().front().topRow(), 0);  // the moved row stays selected
    entry(QStringLiteral("下移"))->trigger();
    // The second step works only because the first kept the row selected: 2, 1, 3 becomes 1, 2, 3
    // and then 1, 3, 2.
    entry(QStringLiteral("下移"))->trigger();
    QCOMPARE(f.column(1), (QStringList{"http://h/1.jpg", "http://h/3.jpg", "http://h/2.jpg"}));
    QCOMPARE(f.find<QAction>("actUndo")->text(), QStringLiteral("撤销下移"));

    f.clickRow(0);
    f.clickRow(2, Qt::ControlModifier);
    entry(QStringLiteral("复制图片地址"))->trigger();
    // The addresses come in list order with a line feed between them and none at the end. The
    // unselected row between the two is left out.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("http://h/1.jpg\nhttp://h/2.jpg"));
}

// Three windows follow one another: the first closes with rows, the second closes empty, and the
// third must still be able to restore the first one's list.
void ListWorkTest::lastListComesBack()
{
    const QString file = ListSnapshotPath();
    // Other tests may have left a last list behind, which would make the check that the file
    // exists pass without the close having written anything.
    QFile::remove(file);
    QList<QStringList> before;
    {
        // The block destroys the first window before the next is made, as if the program had been
        // ended and started again.
        Fixture f;
        f.setRows({"http://h/3.jpg", "http://h/1.jpg", "http://h/2.jpg"});
        f.find<QLabel>("pictureCountLabel")->setText(QStringLiteral("3"));
        before = f.rows();
        // Closing asks nothing.
        QVERIFY(f.window->close());
        QVERIFY(f.dialogs.shown.isEmpty());
    }
    QVERIFY(QFileInfo::exists(file));
    // The list's file lies in the same folder as the settings, which initTestCase has moved to the
    // temporary folder.
    QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(QSettings(QSettings::IniFormat, QSettings::UserScope,
                                                                   QStringLiteral("Vantiro"), QStringLiteral("dudeda")).fileName()).absolutePath());
    {
        // A window closed with an empty list keeps the last list with rows.
        Fixture f;
        QVERIFY(f.window->close());
    }
    Fixture f;
    // The last list does not come back by itself; a new window starts empty until the command is
    // used.
    QCOMPARE(f.list()->rowCount(), 0);
    auto* restore = f.find<QAction>("actRestoreList");
    QVERIFY(f.find<QMenu>("editMenu")->actions().contains(restore));
    QCOMPARE(restore->text(), QStringLiteral("恢复上次的列表"));
    restore->trigger();
    QCOMPARE(f.rows(), before);
    QCOMPARE(f.find<QLabel>("pictureCountLabel")->text(), QStringLiteral("3"));
    QVERIFY(f.dialogs.shown.isEmpty());
    auto* undo = f.find<QAction>("actUndo");
    QCOMPARE(undo->text(), QStringLiteral("撤销恢复上次的列表"));
    // The restore is a change like any other: undoing it gives back the empty list, and redoing it
    // brings the rows again.
    undo->trigger();
    QCOMPARE(f.list()->rowCount(), 0);
    f.find<QAction>("actRedo")->trigger();
    QCOMPARE(f.rows(), before);
}

void ListWorkTest::damagedLastListRestoresNothing_data()
{
    QTest::addColumn<QByteArray>("file");
    // An empty array stands for no file at all: the test writes nothing for it.
    QTest::newRow("no file") << QByteArray();
    QTest::newRow("broken JSON") << QByteArray(R"({"version":1,"rows":[["第 1 张","http://h/1.jpg")");
    // The JSON and the version are good here; only the address is not of the web, and that alone
    // must keep the whole list from coming back.
    QTest::newRow("a row pointing at a local file")
        << QByteArray(R"({"version":1,"page":"","pagePolicies":0,"count":"1","rows":[["第 1 张","file:///etc/passwd","","",0]]})");
    QTest::newRow("a file over the cap") << QByteArray(kMaxListSnapshotBytes + 10, '[');
}

// The window holds a row of its own, so a restore that empties the list before it has read the
// file is noticed.
void ListWorkTest::damagedLastListRestoresNothing()
{
    QFETCH(QByteArray, file);
    const QString path = ListSnapshotPath();
    // Removed first, since a good file left by another test would be restored in the row that
    // wants none.
    QFile::remove(path);
    if (!file.isEmpty()) {
        QSaveFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
        // QSaveFile writes beside its target and puts the file in place only at commit(), so the
        // command would find nothing without it.
        QVERIFY(out.commit());
    }
    Fixture f;
    f.setRows({"http://h/9.jpg"});
    const QList<QStringList> before = f.rows();
    f.find<QAction>("actRestoreList")->trigger();
    QCOMPARE(f.rows(), before);
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("没有可以恢复的上次列表。"));
    QVERIFY(!f.find<QAction>("actUndo")->isEnabled());
    // Takes the damaged file away, so no later test starts with it.
    QFile::remove(path);
}

// ---- Moving rows ----

void ListWorkTest::rowsMoveAndTheSaveFollows_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QStringList>("order");   // the pictures' names, top to bottom, after the move
    QTest::addColumn<QString>("current");     // the picture the pane shows afterwards: the last clicked
    // The pictures start as a, b, c, d, and the selected numbers are rows of that order: row 2 is
    // c, which goes up past b.
    QTest::newRow("Ctrl+Up") << "up" << QList<int>{2} << QStringList{"a", "c", "b", "d"} << "c";
    QTest::newRow("Ctrl+Down, two rows") << "down" << QList<int>{0, 1} << QStringList{"c", "a", "b", "d"} << "b";
    QTest::newRow("drag to the top") << "drag-top" << QList<int>{3} << QStringList{"d", "a", "b", "c"} << "d";
    // Rows 0 and 2 are a and c. They land behind b and d in the order they had, and c was clicked
    // last, so the pane shows it.
    QTest::newRow("drag two rows to the end") << "drag-end" << QList<int>{0, 2} << QStringList{"b", "d", "a", "c"} << "c";
}

void ListWorkTest::rowsMoveAndTheSaveFollows()
{
    QFETCH(QString, how);
    QFETCH(QList<int>, selected);
    QFETCH(QStringList, order);
    QFETCH(QString, current);
    TestServer server;
    QMap<QString, QByteArray> bytes;
    int shade = 0;
    for (const QString& name : QStringList{"a", "b", "c", "d"}) {
        // Each picture gets its own shade, 40, 80, 120 or 160, so the bytes of a saved file tell
        // which picture it is.
        bytes[name] = pictures::Jpeg(4, 4, ++shade * 40);
        server.serveBytes("/" + name.toStdString() + ".jpg", bytes[name].toStdString());
    }
    Fixture f;
    f.setRows(Urls(server, {"/a.jpg", "/b.jpg", "/c.jpg", "/d.jpg"}));
    QTableWidget* pictureList = f.list();
    // The first click is plain and the others hold Ctrl, so the last row of the list becomes the
    // current one and decides what the pane shows.
    f.clickRow(selected.front());
    for (int row : selected.mid(1))
        f.clickRow(row, Qt::ControlModifier);

    if (how == u"up" || how == u"down") {
        QTest::keyClick(pictureList, how == u"up" ? Qt::Key_Up : Qt::Key_Down, Qt::ControlModifier);
    } else {
        // The rows' own drag, dropped within the list.
        QModelIndexList dragged;
        for (int row : selected)
            dragged.append(pictureList->model()->index(row, 1));
        // The list's own model makes the data, as in a real drag, so the list can know the rows as
        // its own. The data must live until the drop has been handled.
        std::unique_ptr<QMimeData> data(pictureList->model()->mimeData(dragged));
        QVERIFY(data);
        // Two pixels below the top edge of row 0 means before that row. Ten pixels below the last
        // row is the empty space under the list, which means the end.
        const QPoint at = how == u"drag-top" ? pictureList->visualRect(pictureList->model()->index(0, 1)).topLeft() + QPoint(5, 2)
                                             : QPoint(5, pictureList->visualRect(pictureList->model()->index(3, 1)).bottom() + 10);
        // The events are sent by hand in the order a drag gives them: enter, move, drop. They go
        // to the viewport, which takes a scroll area's drag events, and each must be accepted.
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(pictureList->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(pictureList->viewport(), &move);
        QVERIFY(move.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(pictureList->viewport(), &drop);
        QVERIFY(drop.isAccepted());
        // A copy to the drag: the rows it started from are never taken away after it.
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
    }
    QStringList expected;
    for (const QString& name : order)
        expected.append(server.url("/" + name + ".jpg"));
    QCOMPARE(f.column(1), expected);
    // The captions go with their rows; the moved rows stay selected.
    QCOMPARE(pictureList->selectionModel()->selectedRows().size(), selected.size());
    // The move must not change the preview: the pane still shows the picture clicked last,
    // wherever its row stands now.
    QCOMPARE(f.shownPicture(), server.url("/" + current + ".jpg"));

    // The save numbers the files in the list's order.
    QTemporaryDir target;
    f.dialogs.folder = target.path();
    f.click("saveButton");
    // The save makes one folder of its own inside the chosen one, and its name is taken from the
    // disk, not assumed.
    const QStringList made = QDir(target.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(made.size(), 1);
    const QDir saved(target.filePath(made.front()));
    // File 1.jpg must hold the top row's picture, 2.jpg the next one, and so on. A missing file
    // reads as empty and so fails as well.
    for (int i = 0; i < order.size(); ++i)
        QCOMPARE(ReadAll(saved.filePath(QStringLiteral("%1.jpg").arg(i + 1))), bytes[order[i]]);
}

void ListWorkTest::dropFromElsewhereAddsNothing()
{
    Fixture f;
    f.setRows({"http://h/1.jpg", "http://h/2.jpg"});
    const QList<QStringList> before = f.rows();
    QMimeData link;
    link.setUrls({QUrl(QStringLiteral("http://elsewhere/x.jpg"))});
    const QPoint at = f.list()->visualRect(f.list()->model()->index(0, 1)).center();
    // A link from another program carries web addresses, not the list's own rows, so the list must
    // refuse it when it enters, even though a copy and a move are both offered.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &link, Qt::LeftButton, {});
    QApplication::sendEvent(f.list()->viewport(), &enter);
    QVERIFY(!enter.isAccepted());
    // The drop is sent although the enter was refused, to show that the drop itself also leaves
    // the rows and the undo alone.
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &link, Qt::LeftButton, {});
    QApplication::sendEvent(f.list()->viewport(), &drop);
    QCOMPARE(f.rows(), before);
    QVERIFY(!f.find<QAction>("actUndo")->isEnabled());
}

void ListWorkTest::numberHeaderShowsTheSortArrow()
{
    TestServer server;
    for (const char* path : {"/a.jpg", "/b.jpg", "/c.jpg"})
        server.serveBytes(path, pictures::Jpeg(8, 8).toStdString());
    Fixture f;
    QHeaderView* header = f.list()->horizontalHeader();
    QVERIFY(header->isSortIndicatorShown());
    f.harvest(Urls(server, {"/a.jpg", "/b.jpg", "/c.jpg"}));
    QCOMPARE(header->sortIndicatorSection(), 0);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);

    // Rows moved by hand stand in no sorted order: no arrow until the header sorts them again.
    f.clickRow(2);
    QTest::keyClick(f.list(), Qt::Key_Up, Qt::ControlModifier);
    // Any section other than 0 will do; what counts is that the number column no longer claims to
    // be in order.
    QVERIFY(header->sortIndicatorSection() != 0);
    // After the move the rows stand a, c, b. The click on the size column must sort by the number
    // as well and bring back a, b, c with the arrow on column 0; the click on the number column
    // then finds them in order.
    for (int column : {2, 0}) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        // Lets work that was queued by the click finish before the rows and the arrow are read.
        QCoreApplication::processEvents();
        QCOMPARE(f.column(1), Urls(server, {"/a.jpg", "/b.jpg", "/c.jpg"}));
        QCOMPARE(header->sortIndicatorSection(), 0);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    }
    // The sort can be undone like any change.
    f.find<QAction>("actUndo")->trigger();
    // One undo is enough to get back to a, c, b: the second click changed nothing and so left no
    // step of its own.
    QCOMPARE(f.column(1), Urls(server, {"/a.jpg", "/c.jpg", "/b.jpg"}));
}

// ---- The previews ----

void ListWorkTest::previewsFollowTheList()
{
    Fixture f;
    f.setRows({"http://h/1.jpg", "http://h/2.jpg", "http://h/3.jpg"});
    f.clickRow(1);
    QCOMPARE(f.shownPicture(), QStringLiteral("http://h/2.jpg"));

    // Deleting another row leaves the pane as it is; deleting the shown one empties it.
    f.clickRow(0);
    QCOMPARE(f.shownPicture(), QStringLiteral("http://h/1.jpg"));
    // Selects the row without a click, so the picture on show and the row to delete are two
    // different ones.
    f.list()->selectRow(2);
    f.click("deleteRowsButton");
    QCOMPARE(f.column(1), (QStringList{"http://h/1.jpg", "http://h/2.jpg"}));
    QCOMPARE(f.shownPicture(), QStringLiteral("http://h/1.jpg"));
    f.clickRow(0);
    f.click("deleteRowsButton");
    QCOMPARE(f.shownPicture(), QString());
    // The pane has to be sent to the blank page; leaving it alone would keep the deleted picture
    // in sight.
    QCOMPARE(f.picturePane()->navigations.last(), QStringLiteral("about:blank"));

    // A right-click shows the row under the pointer, in the selection or not.
    f.setRows({"http://h/1.jpg", "http://h/2.jpg", "http://h/3.jpg"});
    for (int row : {2, 0}) {
        QTableWidget* pictureList = f.list();
        const QPoint at = pictureList->visualRect(pictureList->model()->index(row, 1)).center();
        // The event carries the place twice, within the viewport to find the row and on the screen
        // to place the menu.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, pictureList->viewport()->mapToGlobal(at));
        QApplication::sendEvent(pictureList->viewport(), &event);
        // The menu may open only after the event has been handled, so this keeps the event loop
        // turning until it shows. It is hidden again so the next round waits for a new opening.
        QTRY_VERIFY(f.find<QMenu>("listMenu")->isVisible());
        f.find<QMenu>("listMenu")->hide();
        QCOMPARE(f.shownPicture(), QStringLiteral("http://h/%1.jpg").arg(row + 1));
        QCOMPARE(pictureList->currentRow(), row);
    }
}

// ---- Columns and the window's width ----

void ListWorkTest::columnsFitTheirTexts()
{
    Fixture f;
    f.window->showMaximized();
    f.find<QTabWidget>("paneTabs")->setCurrentWidget(f.find<QWidget>("listTab"));  // the list's tab in front
    QTableWidget* pictureList = f.list();
    // Widths mean something only once the tab is laid out; the limit of 400 pixels makes sure the
    // wide window has arrived.
    QTRY_VERIFY(pictureList->isVisible() && pictureList->viewport()->width() > 400);
    QHeaderView* header = pictureList->horizontalHeader();
    QCOMPARE(pictureList->textElideMode(), Qt::ElideMiddle);
    // Wrapped at a "-" or "/", an address would be cut at its end after all.
    QVERIFY(!pictureList->wordWrap());
    for (int column : {0, 2, 3})
        QCOMPARE(header->sectionResizeMode(column), QHeaderView::Interactive);
    QCOMPARE(header->sectionResizeMode(1), QHeaderView::Stretch);

    // The cell's text stands between the style's margins, and no less wide than itself.
    const int margins = 2 * (pictureList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, pictureList) + 1);
    // Sample texts of the size and pixel columns, among them long ones such as "1,023K" and
    // "1920×1080". If the program comes to write longer texts, they belong here too.
    const struct {
        int column;
        const char16_t* text;
    } cells[] = {{2, u"1.57M"}, {2, u"1,023K"}, {3, u"750×1100"}, {3, u"1920×1080"}};
    for (const auto& cell : cells) {
        const QString text = QString::fromUtf16(cell.text);
        const int room = pictureList->columnWidth(cell.column) - margins;
        QVERIFY2(pictureList->fontMetrics().horizontalAdvance(text) <= room, qPrintable(text));
        // elidedText gives the text back unchanged only when it fits, so this asks Qt itself
        // whether the cell would be cut, beside the plain comparison of widths.
        QCOMPARE(pictureList->fontMetrics().elidedText(text, Qt::ElideMiddle, room), text);
    }
    // The address column takes the rest of the list's width.
    int widths = 0;
    for (int column = 0; column < 4; ++column)
        widths += pictureList->columnWidth(column);
    // One pixel of difference is allowed; more would mean a gap at the right or columns reaching
    // past the edge.
    QVERIFY2(std::abs(widths - pictureList->viewport()->width()) <= 1, qPrintable(QStringLiteral("%1 %2").arg(widths).arg(pictureList->viewport()->width())));
}

void ListWorkTest::windowWidthStaysDuringHarvest()
{
    TestServer server;
    QStringList paths;
    // With 120 pictures the progress count grows from one digit to three, which would push a
    // window wider if its width followed the label.
    for (int i = 1; i <= 120; ++i) {
        paths.append(QStringLiteral("/p%1.jpg").arg(i));
        server.serveBytes(paths.last().toStdString(), pictures::Jpeg(8, 8, i).toStdString());
    }
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // Lets the first layout settle, so the width kept next is the final one and not one in
    // passing.
    QCoreApplication::processEvents();
    const int width = f.window->width();
    int widest = width;
    QTimer watch;
    watch.setInterval(1);
    // Looks at the width while the harvest runs, so a window that grows and shrinks back before
    // the end is caught too.
    QObject::connect(&watch, &QTimer::timeout, f.window.get(), [&] { widest = std::max(widest, f.window->width()); });
    watch.start();
    f.harvest(Urls(server, paths));
    watch.stop();
    QCOMPARE(f.list()->rowCount(), 120);
    QCOMPARE(widest, width);
    QCOMPARE(f.window->width(), width);

    // The count as it stands while the harvest's box waits, and longer: the width stays.
    auto* progress = f.find<QLabel>("stat1Progress");
    // The second text is far longer than a real count, so the rule is tested apart from the number
    // of pictures.
    for (const QString& text : {QStringLiteral("正在下载 120 / 120"), QStringLiteral("正在下载 99999 / 99999 正在下载 99999 / 99999")}) {
        progress->setText(text);
        QCoreApplication::processEvents();
        QCOMPARE(f.window->width(), width);
        // The layout's smallest width must stay within the window as well, or the next layout
        // could force the window wider.
        QVERIFY(f.window->minimumSizeHint().width() <= width);
    }
}

// ---- The save ----

void ListWorkTest::cancelledSaveLeavesNoEmptyFolder()
{
    // The held answers come before the server and the guard after it: the guard then runs first,
    // and the object the handlers point to goes last.
    HeldAnswers held;
    TestServer server;
    const auto releaseHeld = qScopeGuard([&held] { held.release(); });
    held.serve(server, "/slow1.jpg", pictures::Jpeg(8, 8).toStdString(), "image/jpeg");
    held.serve(server, "/slow2.jpg", pictures::Jpeg(8, 8).toStdString(), "image/jpeg");
    Fixture f;
    QTemporaryDir target;
    f.dialogs.folder = target.path();
    f.setRows(Urls(server, {"/slow1.jpg", "/slow2.jpg"}));
    bool pressed = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, f.window.get(), [&] {
        // Both pictures must be in transfer before the key is pressed, so the save has to fetch
        // them side by side. Neither can be finished at that moment, which makes the expected
        // message 0 saved and 2 unsaved.
        if (!pressed && held.started() == 2) {
            pressed = true;
            QTest::keyClick(f.list(), Qt::Key_Escape);
        }
    });
    watch.start();
    f.click("saveButton");
    watch.stop();
    QVERIFY(pressed);
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("已取消：已保存 0 张，2 张未保存。"));
    // A save that wrote nothing must leave nothing in the chosen folder, so the user does not find
    // an empty folder after a cancel.
    QVERIFY(QDir(target.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    // Nor may a folder be opened for the user when there is nothing in it to see.
    QVERIFY(f.shell.opened.isEmpty());
    QCOMPARE(f.list()->rowCount(), 2);
}

int main(int argc, char* argv[])
{
    // Made before the application and so deleted after it, since the screen may use the folder as
    // long as the application lives.
    QTemporaryDir screenFolder;
    // Has to come before QApplication, whose constructor chooses and starts the platform's screen;
    // settings made later would have no effect on it.
    ConfigureTestScreen(screenFolder);
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    ListWorkTest test;
    // The result is the number of failed tests, so a run without failures ends with 0.
    return QTest::qExec(&test, argc, argv);
}

#include "test_list_work.moc"
