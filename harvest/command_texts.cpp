/*
 * Composes the closing messages of the harvest and the item command from counts, settings and
 * outcomes. The functions only build text and keep no state. Optional lines come back empty when
 * they have nothing to say, and WithLines drops the empty ones, so a caller can pass them all
 * without testing each.
 */
#include "command_texts.h"

#include "failure_reasons.h"
#include "web_address.h"

#include <algorithm>

QString HarvestMessage(const QString& thresholdText, int count, const QList<TransferResult>& failures)
{
    QString message = QStringLiteral("成功解析大于 ") + thresholdText + QStringLiteral(" KB, 的图片为 ")
        + QString::number(count) + QStringLiteral(" 张！");
    // Both texts go into one arg call, so a percent sign in the reasons is not taken for a
    // placeholder.
    if (!failures.isEmpty())
        message += QStringLiteral("\n有 %1 张图片下载失败%2。").arg(QString::number(failures.size()), FailureReasonsNote(failures));
    return message;
}

QString HarvestSettingsLine(const HarvestSettings& settings, const SettingsEffects& effects)
{
    // One list names the settings that are on, the other what the counting ones did, even when
    // that is 0. Lazy addresses and backgrounds have no count, so they appear in the first list
    // only.
    QStringList inForce;
    QStringList done;
    if (settings.originals) {
        inForce.append(QStringLiteral("取原图"));
        done.append(QStringLiteral("%1 张缩略图换成原图").arg(effects.originals));
    }
    if (settings.lazyAddresses)
        inForce.append(QStringLiteral("读取延迟加载图片"));
    if (settings.backgrounds)
        inForce.append(QStringLiteral("采集背景图片"));
    if (settings.dedupe) {
        inForce.append(QStringLiteral("去除重复"));
        done.append(QStringLiteral("合并 %1 张重复").arg(effects.duplicates));
    }
    if (settings.minWidth > 0)
        inForce.append(QStringLiteral("最小宽度 %1 px").arg(settings.minWidth));
    if (settings.minHeight > 0)
        inForce.append(QStringLiteral("最小高度 %1 px").arg(settings.minHeight));
    // The two size limits share one count, so it is added once when either is set. A width of 700
    // with 2 pictures left out gives "已启用：最小宽度 700 px（滤掉 2 张）".
    if (settings.minWidth > 0 || settings.minHeight > 0)
        done.append(QStringLiteral("滤掉 %1 张").arg(effects.tooSmall));
    if (inForce.isEmpty())
        return {};
    QString line = QStringLiteral("已启用：") + inForce.join(u'、');
    if (!done.isEmpty())
        line += u'（' + done.join(u'，') + u'）';
    return line;
}

QString WaitingPicturesLine(int waiting)
{
    if (waiting <= 0)
        return {};
    return QStringLiteral("页面中还有 %1 张延迟加载的图片未出现，可先自动滚屏或在采集设置中开启读取延迟加载图片。").arg(waiting);
}

QString WithLines(QString message, const QStringList& lines)
{
    for (const QString& line : lines) {
        if (!line.isEmpty())
            message += u'\n' + line;
    }
    return message;
}

namespace {

// What an error status means, in a few words; nothing for one without common words.
QString StatusWords(int status)
{
    switch (status) {
    case 401:
    case 403:
        return QStringLiteral("（拒绝访问）");
    case 404:
    case 410:
        return QStringLiteral("（找不到该页面）");
    case 429:
        return QStringLiteral("（访问过于频繁）");
    default:
        // Other statuses below 500 get no words; the message then shows the bare number.
        return status >= 500 ? QStringLiteral("（服务器出错）") : QString();
    }
}

} // namespace

QString ItemMessage(const ItemOutcome& outcome)
{
    // Pictures found outrank everything else: status, error and page flags are looked at only when
    // none was listed.
    if (outcome.found > 0) {
        const auto failed = outcome.failures.size();
        QString message;
        if (failed == 0)
            message = QStringLiteral("恭喜采集到宝贝的主图及颜色主图！");
        else if (failed >= outcome.found)
            message = QStringLiteral("列出了宝贝的 %1 张主图及颜色图，但一张也没有下载到。").arg(outcome.found);
        else
            message = QStringLiteral("采集到宝贝的主图及颜色主图，%1 张中有 %2 张下载到。").arg(outcome.found).arg(outcome.found - failed);
        if (failed > 0)
            message += QStringLiteral("\n有 %1 张图片下载失败%2。").arg(QString::number(failed), FailureReasonsNote(outcome.failures));
        if (outcome.betterWithRealStructure)
            message += u'\n' + RealStructureHintLine();
        return message;
    }
    const QString none = QStringLiteral("没有采集到主图及颜色图。");
    // From here the first matching cause is told, so the order matters: size before connection, an
    // error status before a login page, and a login page before a broken transfer or a foreign
    // page.
    if (outcome.tooLarge)
        return QStringLiteral("宝贝页面太大，未能读取，") + none;
    if (outcome.status == 0) {
        const QString reason = outcome.error.isEmpty() ? QStringLiteral("未知原因") : outcome.error;
        return QStringLiteral("无法连接宝贝页面所在的服务器（%1），%2\n请检查宝贝地址和网络连接。").arg(reason, none);
    }
    if (outcome.status >= 400)
        return QStringLiteral("服务器答复 %1%2，没有给出宝贝页面，%3\n请检查宝贝地址。")
            .arg(QString::number(outcome.status), StatusWords(outcome.status), none);
    // Only a status from 1 to 399 gets this far, so a login page sent with 403 is told as a
    // refusal. The advice differs because signing in within the pane helps only when the pane is
    // read.
    if (outcome.loginPage) {
        const QString then = outcome.readsPane ? QStringLiteral("，再点击采集主图。")
                                               : QStringLiteral("，并在采集设置中勾选“宝贝页面按实际结构读取”，再点击采集主图。");
        return QStringLiteral("打开的是登录或验证页面，") + none + QStringLiteral("\n请先在浏览窗口中登录并打开该宝贝") + then;
    }
    // The server did answer here, so an error means that the page broke off, not that the
    // connection was never made.
    if (!outcome.error.isEmpty())
        return QStringLiteral("宝贝页面没有完整读到（%1），").arg(outcome.error) + none;
    if (!outcome.itemPage)
        return QStringLiteral("这不是淘宝或天猫的宝贝页面，") + none
            + QStringLiteral("\n宝贝地址形如 https://item.taobao.com/item.htm?id=123456789012 "
                             "或 https://detail.tmall.com/item.htm?id=123456789012");
    // What remains is an item page that was read without error and still listed no pictures.
    return QStringLiteral("没有在宝贝页面中找到主图及颜色图。");
}

QString NotWebAddressMessage()
{
    return QStringLiteral("请输入 http:// 或 https:// 开头的宝贝地址");
}

bool ItemRowsLookIncomplete(const QStringList& addresses, const QList<QSize>& pixels)
{
    constexpr int kSmallestPicture = 100;
    const bool noAddress = std::any_of(addresses.begin(), addresses.end(), [](const QString& a) { return !IsWebAddress(a); });
    const bool small = std::any_of(pixels.begin(), pixels.end(), [](const QSize& size) {
        // One small picture is enough: 99 by 400 counts, 100 by 100 does not. A size of 0 by 0 is
        // valid in Qt and so counts as small; QSize() is invalid and is passed over.
        return size.isValid() && (size.width() < kSmallestPicture || size.height() < kSmallestPicture);
    });
    return noAddress || small;
}

QString RealStructureHintLine()
{
    return QStringLiteral("这个页面按实际结构读取可得到更完整的结果（设置 › 采集设置… › 宝贝页面按实际结构读取）。");
}
