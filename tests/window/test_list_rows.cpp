// The rows the commands put into the picture list, and the list's own handling of them.

#include "app_error.h"
#include "gallery_rows.h"
#include "list_rows.h"
#include "picture_list.h"
#include "pictures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A probe of the size whose store file holds the bytes (none without bytes); a failed one ended
// with the given result.
PictureProbe Probe(std::int64_t size, const QByteArray& bytes = {},
                   TransferResult failure = {TransferResult::Kind::HttpStatus, 404})
{
    // The folder and counter are shared by every call. Being static, the folder lasts until the
    // program ends, so paths stored in data rows still work when a test reads them later, and the
    // counter gives each file its own name.
    static QTemporaryDir folder;
    static int files = 0;
    // A negative size marks a failed probe: Probe(-1) ends with HttpStatus 404 unless the caller
    // passes another failure. From zero up the result is Done and the failure argument is ignored.
    PictureProbe probe{size, {}, {}, size < 0 ? failure : TransferResult{TransferResult::Kind::Done}};
    if (!bytes.isEmpty()) {
        probe.path = folder.filePath(QString::number(++files));
        QFile file(probe.path);
        // The write is part of the condition, so a short write also stops the run. The file is
        // flushed and closed when the block ends, before the probe is handed out.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(probe.path));
    }
    return probe;
}

} // namespace

class ListRowsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before the test, which is then called once per row. The column names must match those
    // in QFETCH and QTEST.
    void chooseHarvestedPictures_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QList<PictureProbe>>("probes");
        QTest::addColumn<QString>("threshold");
        QTest::addColumn<int>("minWidth");
        QTest::addColumn<QStringList>("retained");
        QTest::addColumn<int>("failed");

        const QStringList abc{"http://h/a.jpg", "http://h/b.jpg", "http://h/c.jpg"};
        // A threshold of "1" means 1024 bytes, so 2048 and 1025 pass, while the failed probe is
        // counted apart.
        QTest::newRow("strictly larger than the threshold, in page order, failures counted")
            << abc << QList<PictureProbe>{Probe(2048), Probe(-1), Probe(1025)} << QStringLiteral("1") << 0
            << QStringList{"http://h/a.jpg", "http://h/c.jpg"} << 1;
        // 1024 is not above 1024. A picture left out for its size is not a failure, hence the
        // count of 0.
        QTest::newRow("a picture of exactly the threshold stays out")
            << abc << QList<PictureProbe>{Probe(1024), Probe(1024), Probe(1024)} << QStringLiteral("1") << 0
            << QStringList() << 0;
        // Both pictures pass the zero threshold with 9000 bytes, so only the width decides: 750
        // reaches 700, 60 does not.
        QTest::newRow("the width read from the stored file")
            << abc.mid(0, 2) << QList<PictureProbe>{Probe(9000, pictures::Jpeg(750, 10)), Probe(9000, pictures::Jpeg(60, 60))}
            << QStringLiteral("0") << 700 << QStringList{"http://h/a.jpg"} << 0;
        QTest::newRow("nothing probed: the threshold is not read")
            << QStringList() << QList<PictureProbe>() << QStringLiteral("not a number") << 0 << QStringList() << 0;
    }
    void chooseHarvestedPictures()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QList<PictureProbe>, probes);
        QFETCH(QString, threshold);
        QFETCH(int, minWidth);
        HarvestSettings settings;
        settings.minWidth = minWidth;
        const HarvestChoice choice = ChooseHarvestedPictures(addresses, probes, threshold, settings);
        QTEST(choice.retained, "retained");
        // The cast is needed because QTEST compares with a column declared as int.
        QTEST(int(choice.failures.size()), "failed");
        // The two lists are matched by index, so a retained picture without a known pixel size
        // must still hold a place.
        QCOMPARE(choice.retainedPixels.size(), choice.retained.size());
    }

    // The pixel sizes are read from the probes' files once, when choosing: the rows take them from
    // the choice, whatever files the rows' own probes name.
    void rowsTakeThePixelSizesOfTheChoice()
    {
        const HarvestChoice choice = ChooseHarvestedPictures(
            {"http://h/a.jpg", "http://h/b.webp", "http://h/c.jpg"},
            {Probe(9000, pictures::Jpeg(750, 1100)), Probe(9000, pictures::AnimatedWebp(120, 90)), Probe(9000)},
            QStringLiteral("0"), HarvestSettings{});
        // The third probe has no stored file, so its entry is an invalid QSize, which becomes an
        // empty text in the rows.
        QCOMPARE(choice.retainedPixels, (QList<QSize>{QSize(750, 1100), QSize(120, 90), QSize()}));
        // If the files were read again here, the third text would be 10×10 instead of empty.
        const ListRows rows = HarvestRows(choice, {Probe(9000), Probe(9000), Probe(9000, pictures::Png(10, 10))});
        QCOMPARE(rows.pixelTexts, (QStringList{"750×1100", "120×90", QString()}));
    }

    // Each failed probe's result goes with the choice, in the page's order, for the message.
    void failedProbesKeepTheirResults()
    {
        const HarvestChoice choice = ChooseHarvestedPictures(
            {"http://h/a.jpg", "http://h/b.jpg", "http://h/c.jpg"},
            {Probe(-1, {}, {TransferResult::Kind::TooLarge}), Probe(-1), Probe(5000)}, QStringLiteral("1"),
            HarvestSettings{});
        // A failed comparison leaves the test at once, which keeps the indexing below within
        // range.
        QCOMPARE(choice.failures.size(), 2);
        QCOMPARE(choice.failures[0].kind, TransferResult::Kind::TooLarge);
        QCOMPARE(choice.failures[1].kind, TransferResult::Kind::HttpStatus);
        QCOMPARE(choice.failures[1].status, 404);
        QCOMPARE(choice.retained, QStringList{"http://h/c.jpg"});
    }

    // The text must be a number as a whole: "12kb" is not read as 12. One probe is passed because
    // the threshold is not read without any.
    void badThresholdIsAnError()
    {
        QVERIFY_THROWS_EXCEPTION(AppError, ChooseHarvestedPictures({"http://h/a.jpg"}, {Probe(10)},
                                                                   QStringLiteral("12kb"), HarvestSettings{}));
    }

    void harvestAndItemRows()
    {
        const HarvestChoice chosen{{"http://h/a.jpg", "http://h/b.jpg"}, {QSize(750, 1100), QSize()}, {}};
        // 1536 bytes is one and a half K and shows as "2K". The negative size is written out as it
        // is, unlike in the gallery rows below.
        const ListRows harvest = HarvestRows(chosen, {Probe(1536), Probe(-1)});
        QCOMPARE(harvest.captions, (QStringList{"第 01 张", "第 02 张"}));
        QCOMPARE(harvest.addresses, (QStringList{"http://h/a.jpg", "http://h/b.jpg"}));
        QCOMPARE(harvest.sizeTexts, (QStringList{"2K", "-1B"}));
        QCOMPARE(harvest.pixelTexts, (QStringList{"750×1100", QString()}));

        // The second list follows the first and the numbering runs on across both, without the
        // leading zero of the harvest captions.
        const ListRows item = ItemRows({{"http://h/m1.jpg", "http://h/m2.jpg"}, {"http://h/red.jpg"}});
        QCOMPARE(item.captions, (QStringList{"第 1 张", "第 2 张", "第 3 张"}));
        QCOMPARE(item.addresses, (QStringList{"http://h/m1.jpg", "http://h/m2.jpg", "http://h/red.jpg"}));
        QCOMPARE(item.sizeTexts, (QStringList{"主图", "主图", "主图"}));
        QVERIFY(item.pixelTexts.isEmpty());
        QVERIFY(ItemRows({}).captions.isEmpty());

        // Addresses and sizes pair up by index. Zero is a real size and shows as "0B"; only the
        // negative one becomes a failure text.
        const QList<preview::GalleryRow> gallery =
            GalleryRows({"http://h/a.jpg", "http://h/b.jpg", "http://h/c.jpg", "http://h/d.jpg"}, {10, 2048, 0, -1});
        QCOMPARE(gallery.size(), 4);
        QCOMPARE(gallery[0].address, QStringLiteral("http://h/a.jpg"));
        QCOMPARE(gallery[0].sizeText, QStringLiteral("10B"));
        QCOMPARE(gallery[1].sizeText, QStringLiteral("2K"));
        QCOMPARE(gallery[2].sizeText, QStringLiteral("0B"));
        // A picture that could not be fetched is told as such, never as a size of -1.
        QCOMPARE(gallery[3].sizeText, QStringLiteral("下载失败"));
    }

    // Filling replaces every row and the selection; each cell carries its text as its tip.
    void listFillsAndReadsBack()
    {
        PictureList list;
        list.setColumnCount(4);
        list.fill(HarvestRows({{"http://h/a.jpg"}, {}, {}}, {Probe(10)}));
        // Without a selected row here, the empty selection checked after the second fill would
        // prove nothing.
        list.selectRow(0);
        list.fill(ItemRows({{"http://h/m1.jpg", "http://h/m2.jpg"}, {}}));
        QCOMPARE(list.rowCount(), 2);
        QCOMPARE(list.addresses(), (QStringList{"http://h/m1.jpg", "http://h/m2.jpg"}));
        QVERIFY(list.selectedRowNumbers().isEmpty());
        QCOMPARE(list.item(1, 0)->text(), QStringLiteral("第 2 张"));
        QCOMPARE(list.item(1, 1)->toolTip(), QStringLiteral("http://h/m2.jpg"));
        // Item rows bring no pixel texts, yet the cell must exist: item() returns null for a cell
        // never set.
        QCOMPARE(list.item(1, 3)->text(), QString());
    }

    // Rows move whole by caption; the rows selected before stay selected wherever they land.
    void sortKeepsRowsWholeAndSelected()
    {
        PictureList list;
        list.setColumnCount(4);
        list.fill({{"第 3 张", "第 1 张", "第 2 张"}, {"c", "a", "b"}, {"3K", "1K", "2K"}, {}});
        // Rows 0 and 2 carry captions 3 and 2. After sorting they sit at rows 2 and 1, reported in
        // ascending order as 1 and 2.
        list.selectRowNumbers({0, 2});
        list.sortByCaption();
        QCOMPARE(list.addresses(), (QStringList{"a", "b", "c"}));
        QCOMPARE(list.item(2, 2)->text(), QStringLiteral("3K"));
        QCOMPARE(list.selectedRowNumbers(), (QList<int>{1, 2}));
    }
};

// The list under test is a widget and needs the application object that this macro creates before
// running the slots.
QTEST_MAIN(ListRowsTest)
#include "test_list_rows.moc"
