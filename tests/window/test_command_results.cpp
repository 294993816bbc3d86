// The addresses, file names and closing words that the window's commands compute from plain values.

#include "save_results.h"
#include "command_texts.h"
#include "failure_reasons.h"
#include "harvest_addresses.h"
#include "number_boxes.h"
#include "app_error.h"

#include <QTest>

// Lets QTest::addColumn and QFETCH carry a whole HarvestSettings as one cell of the settingsLine
// table. The macro specializes a template, so it stands at file scope, ahead of the class that
// needs it.
Q_DECLARE_METATYPE(HarvestSettings)

class CommandResultsTest : public QObject {
    Q_OBJECT

private slots:
    // The rows pin the sort order of the reasons: larger counts first, then, among equal counts,
    // HTTP statuses by rising number, and after them the other kinds in a fixed order of their
    // own.
    void failureReasons_data()
    {
        using Kind = TransferResult::Kind;
        QTest::addColumn<QList<TransferResult>>("failures");
        QTest::addColumn<QString>("reasons");
        QTest::newRow("no failure") << QList<TransferResult>{} << QString();
        // The timeout comes first in the input with a count of 1, the 403 follows with a count of
        // 2: the count decides, not the order of arrival.
        QTest::newRow("the most frequent first")
            << QList<TransferResult>{{Kind::TimedOut}, {Kind::HttpStatus, 403}, {Kind::HttpStatus, 403}}
            << QString("2 张 403，1 张超时");
        QTest::newRow("each status a reason of its own, ties by number")
            << QList<TransferResult>{{Kind::HttpStatus, 404}, {Kind::HttpStatus, 403}, {Kind::HttpStatus, 500}}
            << QString("1 张 403，1 张 404，1 张 500");
        // Ten results of ten reasons, each with count 1, so only the order of the kinds is left to
        // sort by. Done in a list of failures reads 无法写入: the transfer ended well, so what failed
        // was writing the file.
        QTest::newRow("ties in the order of the kinds")
            << QList<TransferResult>{{Kind::Done},       {Kind::Refused}, {Kind::Cancelled}, {Kind::Tls},
                                     {Kind::Interrupted}, {Kind::Connection}, {Kind::Dns},  {Kind::TooLarge},
                                     {Kind::TimedOut},    {Kind::HttpStatus, 410}}
            << QString("1 张 410，1 张超时，1 张过大，1 张域名无法解析，1 张无法连接，1 张连接中断，1 张证书无效，"
                       "1 张已取消，1 张地址不允许，1 张无法写入");
        // TooSlow has words of its own and is not added to the timeouts; here its count of 2 also
        // puts it ahead of both single reasons.
        QTest::newRow("bytes too slow are not nothing in time")
            << QList<TransferResult>{{Kind::TooSlow}, {Kind::TimedOut}, {Kind::TooSlow}, {Kind::TooLarge}}
            << QString("2 张下载太慢，1 张超时，1 张过大");
        // The third result carries an error text and the second none, yet both count as one
        // reason: results are grouped by kind, not by their details. With 2 against 1 they pass
        // the 403, which would lead in a tie.
        QTest::newRow("a count outweighs the order")
            << QList<TransferResult>{{Kind::HttpStatus, 403}, {Kind::Connection}, {Kind::Connection, 0, "refused"}}
            << QString("2 张无法连接，1 张 403");
        // The 200 and the 0 would split this into two reasons if the status were part of every
        // group. It counts for Kind::HttpStatus alone, so the two make 2 张过大.
        QTest::newRow("a status told with another kind is no status reason")
            << QList<TransferResult>{{Kind::TooLarge, 200}, {Kind::TooLarge, 0}} << QString("2 张过大");
    }
    void failureReasons()
    {
        QFETCH(QList<TransferResult>, failures);
        QTEST(FailureReasons(failures), "reasons");
    }

    void harvestAddresses_data()
    {
        QTest::addColumn<QList<ImageElement>>("pictures");
        QTest::addColumn<bool>("originals");
        QTest::addColumn<QStringList>("addresses");
        // The first element is a thumbnail whose address is the original's plus _50x50.jpg; the
        // second has a name and a source that are only joined. Both rows with pictures share the
        // list, so they differ in the originals switch alone.
        const QList<ImageElement> pictures{{QString(), QStringLiteral("http://h/a.jpg_50x50.jpg")},
                                           {QStringLiteral("a"), QStringLiteral("b")}};
        QTest::newRow("name directly before the source") << pictures << false
                                                         << QStringList{"http://h/a.jpg_50x50.jpg", "ab"};
        QTest::newRow("originals for renditions") << pictures << true << QStringList{"http://h/a.jpg", "ab"};
        QTest::newRow("no pictures") << QList<ImageElement>() << true << QStringList();
    }
    void harvestAddresses()
    {
        QFETCH(QList<ImageElement>, pictures);
        QFETCH(bool, originals);
        QTEST(HarvestAddresses(pictures, originals), "addresses");
    }

    // The rows draw one rule: the source stands alone when it is an http or https address and the
    // joined text is not one; otherwise name and source are joined, even where the result cannot
    // be fetched, as with "ab".
    void harvestAddress_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("address");
        QTest::newRow("no name: the source") << "" << "http://h/a.jpg" << "http://h/a.jpg";
        QTest::newRow("a name before a web source: the source")
            << "logo" << "http://h/a.jpg" << "http://h/a.jpg";
        QTest::newRow("a name before an https source: the source")
            << "banner 1" << "https://h/a.jpg" << "https://h/a.jpg";
        QTest::newRow("a name that makes a web address with the source: joined")
            << "http://h/" << "a.jpg" << "http://h/a.jpg";
        // Neither half is a web address here; only the joined text is, so a check of the source
        // alone would not be enough.
        QTest::newRow("a scheme as name and the rest as source: joined") << "http:" << "//h/a.jpg" << "http://h/a.jpg";
        QTest::newRow("neither a web address: joined") << "a" << "b" << "ab";
        QTest::newRow("a data source with a name: joined")
            << "logo" << "data:image/gif;base64,R0lG" << "logodata:image/gif;base64,R0lG";
        QTest::newRow("a source of another scheme with a name: joined") << "x" << "ftp://h/a.jpg" << "xftp://h/a.jpg";
        QTest::newRow("a joined text that is a web address of its own: joined")
            << "http://h/" << "http://g/a.jpg" << "http://h/http://g/a.jpg";
    }
    // An element's name joined to its source only where that still makes an address to fetch.
    void harvestAddress()
    {
        QFETCH(QString, name);
        QFETCH(QString, src);
        QTEST(HarvestAddress(name, src), "address");
    }

    // Each harvested address keeps the policies of every element that names it, original or not.
    void harvestSource()
    {
        const QList<ImageElement> pictures{
            {QString(), QStringLiteral("http://h/a.jpg_50x50.jpg"), {QStringLiteral("no-referrer")}},
            {QString(), QStringLiteral("http://h/a.jpg")},
            {QString(), QStringLiteral("http://h/b.jpg"), {QStringLiteral("origin"), QStringLiteral("same-origin")}},
            {QString(), QStringLiteral("http://h/c.jpg"), {QStringLiteral("made-up")}},
        };
        const PictureSource source = HarvestSource(QStringLiteral("http://h/page"), pictures, true);
        QCOMPARE(source.page, QStringLiteral("http://h/page"));
        // The second element names the same address without a policy and must not wipe out the
        // no-referrer that the thumbnail brought.
        QCOMPARE(source.policiesFor(QStringLiteral("http://h/a.jpg")), ReferrerPolicies(ReferrerPolicy::NoReferrer));
        QCOMPARE(source.policiesFor(QStringLiteral("http://h/b.jpg")),
                 ReferrerPolicy::Origin | ReferrerPolicy::SameOrigin);
        // An unknown policy name adds no flag, so the address is left with the empty set, as if
        // its element had named no policy.
        QCOMPARE(source.policiesFor(QStringLiteral("http://h/c.jpg")), ReferrerPolicies());
        QCOMPARE(HarvestSource(QStringLiteral("http://h/page"), pictures, false)
                     .policiesFor(QStringLiteral("http://h/a.jpg")), ReferrerPolicies());
    }

    void originalsListed()
    {
        const QList<ImageElement> pictures{{QString(), QStringLiteral("http://h/a.jpg_50x50.jpg")},
                                           {QString(), QStringLiteral("http://h/b.jpg_60x60q90.jpg")},
                                           {QString(), QStringLiteral("http://h/c.jpg")},
                                           {QString(), QStringLiteral("http://h/a.jpg_100x100.jpg")}};
        // Two thumbnails of one picture list one original; a picture that was no thumbnail counts not.
        QCOMPARE(OriginalsListed(pictures, {"http://h/a.jpg", "http://h/c.jpg"}), 1);
        // Adding b.jpg raises the count from 1 to 2, which also shows that a size ending with a
        // quality part, _60x60q90.jpg, is recognised as a thumbnail's.
        QCOMPARE(OriginalsListed(pictures, {"http://h/a.jpg", "http://h/b.jpg", "http://h/c.jpg"}), 2);
        // The pictures still hold thumbnails, but none of their originals is in the list, so
        // nothing counts.
        QCOMPARE(OriginalsListed(pictures, {}), 0);
    }

    // settingsLine() passes the same counts to every row: 5 thumbnails replaced, 1 duplicate
    // merged, 2 pictures filtered out. Which of them appear in a line therefore depends on the
    // settings alone.
    void settingsLine_data()
    {
        QTest::addColumn<HarvestSettings>("settings");
        QTest::addColumn<QString>("line");
        HarvestSettings example;
        example.originals = example.dedupe = true;
        example.minWidth = 700;
        QTest::newRow("what each setting that counts did")
            << example << "已启用：取原图、去除重复、最小宽度 700 px（5 张缩略图换成原图，合并 1 张重复，滤掉 2 张）";
        // Filled by position, so the values follow the order of the struct's members. All nine
        // settings are on, yet the line names six: those for saving and for the item command are
        // left out, as the row for them alone confirms.
        HarvestSettings every{true, true, true, true, 700, 500, true, true, true};
        QTest::newRow("every harvest setting, in the dialog's order")
            << every << "已启用：取原图、读取延迟加载图片、采集背景图片、去除重复、最小宽度 700 px、最小高度 500 px"
                        "（5 张缩略图换成原图，合并 1 张重复，滤掉 2 张）";
        // Only the filter count appears. The 5 and the 1 are passed in as well but belong to
        // settings that are off here.
        HarvestSettings tall;
        tall.minHeight = 500;
        QTest::newRow("one limit") << tall << "已启用：最小高度 500 px（滤掉 2 张）";
        // Neither of these settings has a count of its own, so the brackets go too instead of
        // standing empty.
        HarvestSettings lazy;
        lazy.lazyAddresses = lazy.backgrounds = true;
        QTest::newRow("settings without counts") << lazy << "已启用：读取延迟加载图片、采集背景图片";
        HarvestSettings saving;
        saving.webpToJpg = saving.saveByRealType = saving.tolerantItemPages = true;
        QTest::newRow("only settings of the save and the item command: no line") << saving << "";
        QTest::newRow("nothing chosen") << HarvestSettings{} << "";
    }
    void settingsLine()
    {
        QFETCH(HarvestSettings, settings);
        QTEST(HarvestSettingsLine(settings, {5, 1, 2}), "line");
    }

    // The messages are computed here, while the table is built, because three functions with
    // different parameters share it. messages() only compares the finished texts, so a breakpoint
    // for one row belongs in this method.
    void messages_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        using Kind = TransferResult::Kind;
        const TransferResult forbidden{Kind::HttpStatus, 403};
        const TransferResult timedOut{Kind::TimedOut};
        const TransferResult tooLarge{Kind::TooLarge};
        // The threshold is passed as text and shown as typed, leading zero included. Without
        // failed probes the second line is left out.
        QTest::newRow("threshold as typed") << HarvestMessage("050", 0) << QString("成功解析大于 050 KB, 的图片为 0 张！");
        QTest::newRow("failed probes counted by reason")
            << HarvestMessage("50", 12, {timedOut, forbidden, forbidden})
            << QString("成功解析大于 50 KB, 的图片为 12 张！\n有 3 张图片下载失败（2 张 403，1 张超时）。");
        QTest::newRow("too large probes told among the failed ones")
            << HarvestMessage("50", 12, {forbidden, tooLarge, timedOut})
            << QString("成功解析大于 50 KB, 的图片为 12 张！\n有 3 张图片下载失败（1 张 403，1 张超时，1 张过大）。");
        const SavedPicture saved{SaveStatus::Saved, "/f/1.jpg", {Kind::Done}};
        const SavedPicture failed{SaveStatus::Failed, {}, {Kind::HttpStatus, 404}};
        const SavedPicture text{SaveStatus::NotPicture, {}, {Kind::Done}};
        const SavedPicture large{SaveStatus::Failed, {}, tooLarge};
        // Failed although the transfer is Done: the bytes arrived but the file was not written.
        // This pair is what the closing words count as 无法写入.
        const SavedPicture unwritten{SaveStatus::Failed, {}, {Kind::Done}};
        QTest::newRow("every picture saved") << SaveMessage({saved, saved}) << QString("图片下载完成！");
        QTest::newRow("nothing to save") << SaveMessage({}) << QString("图片下载完成！");
        // The address that was no picture gets a line of its own and is not added to the failures,
        // so four results give 2 failed, 1 skipped and 1 saved that is not mentioned.
        QTest::newRow("one line per kind of problem")
            << SaveMessage({failed, saved, text, failed})
            << QString("图片下载完成！\n有 2 张图片未能保存（2 张 404）。\n有 1 个地址不是图片，已跳过。");
        // The third argument counts WebP pictures kept as they were. They are saved, so they add a
        // line without counting as failures.
        QTest::newRow("webp pictures too large to convert")
            << SaveMessage({saved, saved}, 0, 2) << QString("图片下载完成！\n有 2 张 WebP 图片超过 1 亿像素，未转为 JPG，已按 WebP 保存。");
        // Before, rows left out for their name (a .jpeg, a .JPG) were counted as no picture.
        QTest::newRow("addresses skipped for their name are told apart from no pictures")
            << SaveMessage({saved, text}, 2) << QString("图片下载完成！\n有 2 张图片的地址中没有 jpg、gif 或 png，按规则未保存"
                       "（开启「按实际格式保存全部图片」可全部保存）。\n有 1 个地址不是图片，已跳过。");
        QTest::newRow("only addresses skipped")
            << SaveMessage({saved}, 1)
            << QString("图片下载完成！\n有 1 张图片的地址中没有 jpg、gif 或 png，按规则未保存（开启「按实际格式保存全部图片」可全部保存）。");
        QTest::newRow("too large pictures told among the failed ones")
            << SaveMessage({large, saved, failed, large, text})
            << QString("图片下载完成！\n有 3 张图片未能保存（2 张过大，1 张 404）。\n有 1 个地址不是图片，已跳过。");
        QTest::newRow("a file that could not be written")
            << SaveMessage({unwritten, saved}) << QString("图片下载完成！\n有 1 张图片未能保存（1 张无法写入）。");
        const SavedPicture full{SaveStatus::Failed, {}, {Kind::Done}, {"/f/2.jpg", "No space left on device"}};
        const SavedPicture denied{SaveStatus::Failed, {}, {Kind::Done}, {"/f/3.jpg", "Permission denied"}};
        // Of the 3 failures 2 are write errors, but only the first, /f/2.jpg, is named with its
        // reason; /f/3.jpg and its "Permission denied" show up in the count alone.
        QTest::newRow("the first file that could not be written named with why")
            << SaveMessage({saved, failed, full, denied})
            << QString("图片下载完成！\n有 3 张图片未能保存（2 张无法写入，1 张 404）。\n"
                       "无法写入 /f/2.jpg：No space left on device。");
        const auto item = [](int status, bool itemPage) {
            ItemOutcome outcome;
            outcome.status = status;
            outcome.itemPage = itemPage;
            return outcome;
        };
        // Changes a copy of the outcome and returns it, so a row can set further fields within one
        // expression. The parameter is auto because each lambda passed in has a type of its own.
        const auto with = [](ItemOutcome outcome, auto change) {
            change(outcome);
            return outcome;
        };
        QTest::newRow("item pictures found") << ItemMessage(with(item(200, true), [](auto& o) { o.found = 3; }))
                                             << QString("恭喜采集到宝贝的主图及颜色主图！");
        // The error is set, but pictures were found, and that decides: the message is the plain
        // success. The same kind of error with nothing found gives the cut-short message further
        // down.
        QTest::newRow("pictures found in a page cut short") << ItemMessage(with(item(200, true), [](auto& o) {
            o.found = 1;
            o.error = "Socket operation timed out";
        })) << QString("恭喜采集到宝贝的主图及颜色主图！");
        const TransferResult dns{TransferResult::Kind::Dns};
        QTest::newRow("item pictures listed, none fetched")
            << ItemMessage(with(item(200, true), [dns](auto& o) {
                   o.found = 7;
                   o.failures = QList<TransferResult>(7, dns);
               }))
            << QString("列出了宝贝的 7 张主图及颜色图，但一张也没有下载到。\n有 7 张图片下载失败（7 张域名无法解析）。");
        // The number fetched is found minus failures: 3 - 2 = 1. In the row before, 7 - 7 = 0
        // selects the wording for none fetched.
        QTest::newRow("item pictures listed, some fetched")
            << ItemMessage(with(item(200, true), [dns](auto& o) {
                   o.found = 3;
                   o.failures = {dns, {TransferResult::Kind::HttpStatus, 404}};
               }))
            << QString("采集到宝贝的主图及颜色主图，3 张中有 1 张下载到。\n有 2 张图片下载失败（1 张 404，1 张域名无法解析）。");
        QTest::newRow("item pictures found, the real structure would read more")
            << ItemMessage(with(item(200, true), [](auto& o) {
                   o.found = 2;
                   o.betterWithRealStructure = true;
               }))
            << QString("恭喜采集到宝贝的主图及颜色主图！\n这个页面按实际结构读取可得到更完整的结果（设置 › 采集设置… › 宝贝页面按实际结构读取）。");
        QTest::newRow("item page without pictures") << ItemMessage(item(200, true))
                                                    << QString("没有在宝贝页面中找到主图及颜色图。");
        // Status 0 stands for no answer from the server at all. The error text goes into the
        // brackets, and an empty one is replaced by 未知原因, as the next row shows.
        QTest::newRow("no connection, with the reason")
            << ItemMessage(with(item(0, false), [](auto& o) { o.error = "Connection refused"; }))
            << QString("无法连接宝贝页面所在的服务器（Connection refused），没有采集到主图及颜色图。\n请检查宝贝地址和网络连接。");
        QTest::newRow("no connection, no reason told") << ItemMessage(item(0, false))
                                                       << QString("无法连接宝贝页面所在的服务器（未知原因），没有采集到主图及颜色图。\n请检查宝贝地址和网络连接。");
        // itemPage is true here, yet the status is judged first, so the user reads about the 404
        // and not about a page without pictures.
        QTest::newRow("404, even with a marketplace's error page")
            << ItemMessage(item(404, true))
            << QString("服务器答复 404（找不到该页面），没有给出宝贝页面，没有采集到主图及颜色图。\n请检查宝贝地址。");
        QTest::newRow("403") << ItemMessage(item(403, false))
                             << QString("服务器答复 403（拒绝访问），没有给出宝贝页面，没有采集到主图及颜色图。\n请检查宝贝地址。");
        QTest::newRow("503") << ItemMessage(item(503, false))
                             << QString("服务器答复 503（服务器出错），没有给出宝贝页面，没有采集到主图及颜色图。\n请检查宝贝地址。");
        // 418 has no explanation to go with it, so the number stands without brackets.
        QTest::newRow("an error status without common words")
            << ItemMessage(item(418, false))
            << QString("服务器答复 418，没有给出宝贝页面，没有采集到主图及颜色图。\n请检查宝贝地址。");
        QTest::newRow("a page too large") << ItemMessage(with(item(200, false), [](auto& o) { o.tooLarge = true; }))
                                          << QString("宝贝页面太大，未能读取，没有采集到主图及颜色图。");
        QTest::newRow("a login page, the pane read")
            << ItemMessage(with(item(200, true), [](auto& o) { o.loginPage = o.readsPane = true; }))
            << QString("打开的是登录或验证页面，没有采集到主图及颜色图。\n请先在浏览窗口中登录并打开该宝贝，再点击采集主图。");
        // itemPage is false, but loginPage is looked at before it, so this is not reported as a
        // page of neither marketplace. As the pane is not read, the advice also names the setting
        // that has to be ticked.
        QTest::newRow("a verification page of no marketplace, the pane not read")
            << ItemMessage(with(item(200, false), [](auto& o) { o.loginPage = true; }))
            << QString("打开的是登录或验证页面，没有采集到主图及颜色图。\n请先在浏览窗口中登录并打开该宝贝，"
                       "并在采集设置中勾选“宝贝页面按实际结构读取”，再点击采集主图。");
        QTest::newRow("a page cut short") << ItemMessage(with(item(200, true), [](auto& o) { o.error = "timed out"; }))
                                          << QString("宝贝页面没有完整读到（timed out），没有采集到主图及颜色图。");
        QTest::newRow("a page of neither marketplace, with addresses to follow")
            << ItemMessage(item(200, false))
            << QString("这不是淘宝或天猫的宝贝页面，没有采集到主图及颜色图。\n宝贝地址形如 "
                       "https://item.taobao.com/item.htm?id=123456789012 或 https://detail.tmall.com/item.htm?id=123456789012");
    }
    void messages()
    {
        QFETCH(QString, message);
        QTEST(message, "expected");
    }

    void numberBoxes_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("read");  // the text as read, or the error's words
        // The column holds an int, so the enumerators are cast here and turned back into a
        // NumberBox in numberBoxes().
        const int distance = int(NumberBox::ScrollDistance);
        QTest::newRow("ASCII digits stay") << distance << "500" << "500";
        QTest::newRow("full-width digits count as the digits they show") << distance << "５０" << "50";
        QTest::newRow("full-width minus") << int(NumberBox::SizeThreshold) << "－１" << "-1";
        // Only the characters' width is changed: the leading space stays in the text that is
        // returned.
        QTest::newRow("full-width plus, mixed widths") << distance << " ＋5０" << " +50";
        QTest::newRow("full-width hexadecimal digits after $") << distance << "$１F" << "$1F";
        QTest::newRow("scroll distance no number")
            << distance << "5o0" << "滚屏范围：请输入整数。\n'5o0' is not a valid integer value";
        QTest::newRow("scroll speed empty")
            << int(NumberBox::ScrollSpeed) << "" << "滚屏速度：请输入整数。\n'' is not a valid integer value";
        // The error quotes the text as the user typed it, in full width, not the converted form.
        QTest::newRow("size threshold with its unit, as typed in full width")
            << int(NumberBox::SizeThreshold) << "５０ＫＢ" << "图片大小：请输入整数。\n'５０ＫＢ' is not a valid integer value";
        // 3000000000 consists of digits only but exceeds 2147483647, the largest 32-bit signed
        // integer, and is refused with the same words as text that is no number.
        QTest::newRow("thumbnail height too large")
            << int(NumberBox::ThumbnailHeight) << "３000000000"
            << "缩略图尺寸：请输入整数。\n'３000000000' is not a valid integer value";
    }
    void numberBoxes()
    {
        QFETCH(int, box);
        QFETCH(QString, text);
        QString read;
        try {
            // Either the text or the error's words end up in read, so one column can expect both
            // outcomes. An exception of another type is not caught here and fails the test.
            read = CheckedNumberText(NumberBox(box), text);
        } catch (const AppError& error) {
            read = error.message();
        }
        QTEST(read, "read");
    }

    void itemRowsLookIncomplete_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QList<QSize>>("pixels");
        QTest::addColumn<bool>("incomplete");
        const QStringList web{"https://img.example/a.jpg", "http://img.example/b.jpg"};
        // 100 px is still large enough and 99 px, further down, is not: the limit of 100 is
        // inclusive.
        QTest::newRow("web addresses of large pictures") << web << QList<QSize>{{800, 800}, {100, 100}} << false;
        // A default QSize is -1 x -1, which a plain comparison with the limit would take for a
        // tiny picture.
        QTest::newRow("sizes unknown count as large") << web << QList<QSize>{QSize(), QSize()} << false;
        QTest::newRow("no rows") << QStringList{} << QList<QSize>{} << false;
        // The second address lacks its scheme. There is also just one size for two addresses, so
        // the two lists may differ in length.
        QTest::newRow("an address that is no web address")
            << QStringList{"https://img.example/a.jpg", "//img.example/b.jpg"} << QList<QSize>{{800, 800}} << true;
        QTest::newRow("a picture 99 px wide") << web << QList<QSize>{{800, 800}, {99, 800}} << true;
        // One short side is enough, whichever it is: the width of 800 does not make up for the
        // height of 60.
        QTest::newRow("a picture 60 px high") << web << QList<QSize>{{800, 60}} << true;
    }
    void itemRowsLookIncomplete()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QList<QSize>, pixels);
        QTEST(ItemRowsLookIncomplete(addresses, pixels), "incomplete");
    }

    void saveJobsNumberedByPosition()
    {
        const QList<SaveJob> jobs = NumberedSaveJobs({"http://h/x.png", "http://h/y"}, "/chosen/KmImg20261216070000",
                                                     SaveNaming::ByRealType);
        QCOMPARE(jobs.size(), 2);
        QCOMPARE(jobs[0].address, QStringLiteral("http://h/x.png"));
        QCOMPARE(jobs[0].basePath, QStringLiteral("/chosen/KmImg20261216070000/1"));
        QCOMPARE(jobs[1].basePath, QStringLiteral("/chosen/KmImg20261216070000/2"));
        // Even x.png gets no extension under ByRealType, although its address names one; the base
        // path ends with the number alone.
        QVERIFY(jobs[0].extension.isEmpty() && jobs[1].extension.isEmpty());
    }

    void saveJobsNamedByAddress_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QStringList>("files");  // each job's base path and extension, below the folder
        QTest::newRow("a PNG's name with jpg in its query is a .jpg")
            << QStringList{"http://h/a.png?v=.jpg", "http://h/b.jpg"} << QStringList{"1.jpg", "2.jpg"};
        // Numbers follow the row and not the jobs made: rows 2 and 3 give no job, and the gif in
        // row 4 becomes 4.gif, not 2.gif.
        QTest::newRow("jpeg and upper-case JPG name none: their numbers stay unused")
            << QStringList{"http://h/a.jpg", "http://h/c.jpeg", "http://h/d.JPG", "http://h/e.gif"}
            << QStringList{"1.jpg", "4.gif"};
        // The letters count anywhere in the address and need no dot: in the path (pngs), in the
        // query (?jpg) or in the host (jpg.h). Where several occur, as png and gif in the first
        // address, the earlier in the order jpg, gif, png wins.
        QTest::newRow("jpg before gif before png, wherever they stand")
            << QStringList{"http://h/x.png/y.gif", "http://h/x.gif?jpg", "http://h/pngs/a.webp", "http://jpg.h/a"}
            << QStringList{"1.gif", "2.jpg", "3.png", "4.jpg"};
        QTest::newRow("no extension, webp, bmp: nothing") << QStringList{"http://h/a", "http://h/b.webp", "http://h/c.bmp"}
                                                         << QStringList();
        QTest::newRow("no rows") << QStringList() << QStringList();
    }
    // The plain naming: the extension the address names, case-sensitively; no job for an address
    // that names none.
    void saveJobsNamedByAddress()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QStringList, files);
        QStringList named;
        for (const SaveJob& job : NumberedSaveJobs(addresses, "/chosen/KmImg1", SaveNaming::ByAddress)) {
            QVERIFY(job.basePath.startsWith(QStringLiteral("/chosen/KmImg1/")));
            // The prefix /chosen/KmImg1/ is 15 characters long, so what follows is the number.
            // Changing the folder means changing both uses of 15.
            const int number = job.basePath.mid(15).toInt();
            // Numbers start at 1 and the list at 0. value() yields an empty string for an index
            // out of range, so a wrong number fails the comparison instead of stopping the
            // program.
            QCOMPARE(job.address, addresses.value(number - 1));
            named.append(job.basePath.mid(15) + job.extension);
        }
        // Comparing whole lists also catches a job too many, one missing, or jobs in another
        // order, which the checks inside the loop would let pass.
        QCOMPARE(named, files);
    }
};

// Creates a QCoreApplication without the GUI, so these tests need no display or platform plugin. A
// test that used widgets would need QTEST_MAIN instead.
QTEST_GUILESS_MAIN(CommandResultsTest)
#include "test_command_results.moc"
