#pragma once

#include "harvest_settings.h"
#include "transfer_result.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

// The words that the harvest and the item command end with.

// The harvest's count box: the threshold as typed, the count, and a line for the failed probes,
// counted by reason (FailureReasons): "有 3 张图片下载失败（2 张 403，1 张超时）。".
QString HarvestMessage(const QString& thresholdText, int count, const QList<TransferResult>& failures = {});

// What the harvest settings did to a harvest: thumbnails listed as their originals, duplicates
// merged, and pictures left out for their width or height.
struct SettingsEffects {
    int originals = 0;
    int duplicates = 0;
    int tooSmall = 0;
};

// The count box's line of the harvest settings in force, with what those that count did, e.g.
// "已启用：取原图、去除重复、最小宽度 700 px（5 张缩略图换成原图，合并 1 张重复，滤掉 2 张）"; empty
// when none of the harvest's settings is on.
QString HarvestSettingsLine(const HarvestSettings& settings, const SettingsEffects& effects);

// The count box's line for the pictures of the page that still wait for their lazy-loading
// picture; empty when none waits.
QString WaitingPicturesLine(int waiting);

// The message with each of the lines that is not empty, below it.
QString WithLines(QString message, const QStringList& lines);

// How the item command ended, for its closing message.
struct ItemOutcome {
    int found = 0;           // the pictures listed
    int status = 0;          // the page's HTTP status; 0 when no answer came
    QString error;           // why no whole page came, in the transport's words
    bool tooLarge = false;   // the page was larger than the page limit
    bool loginPage = false;  // a login or verification page came instead of the item's
    bool itemPage = false;   // a page of Taobao or Tmall, by its title (or address)
    bool readsPane = false;  // the setting that reads the browsing pane's page of the same item is on
    QList<TransferResult> failures;      // the listed pictures that could not be fetched
    bool betterWithRealStructure = false;  // the rows look like those of a page read by fixed markers
};

// The item command's closing message: the pictures found, or why there are none: no connection
// (with the transport's reason), the server's error status, a page cut short or too large, a
// login or verification page, a page of neither marketplace (with addresses to follow), or an
// item page without the pictures. Pictures listed but not fetched are counted by reason on a line
// of their own ("有 7 张图片下载失败（7 张域名无法解析）。"), and the congratulation is only for a
// list whose pictures all came; a last line points to reading item pages by their real structure
// when that would give a fuller result.
QString ItemMessage(const ItemOutcome& outcome);

// Whether the item command's rows look like those of a page that reading by its real structure
// reads better: an address that is no web address, or a picture less than 100 pixels wide or high
// (pixels: each row's size; an invalid size is unknown and counts as large enough).
bool ItemRowsLookIncomplete(const QStringList& addresses, const QList<QSize>& pixels);

// The closing message's line that points to the setting of item pages read by their structure.
QString RealStructureHintLine();

// The item command with an address that is no web address: what to type instead.
QString NotWebAddressMessage();
