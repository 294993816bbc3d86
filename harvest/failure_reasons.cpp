/*
 * Puts failed transfers and failed writes into words, singly or counted by reason. FailureReasons
 * groups the failures under a sortable key, then orders the groups by count; FailureReasonsNote
 * only adds the brackets. Rank settles the order of equal counts, so its table and the texts of
 * FailureReason should be kept in step when a kind is added.
 */
#include "failure_reasons.h"

#include <QDir>
#include <QMap>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using Kind = TransferResult::Kind;

// The place of a failure's kind among the reasons when their counts are equal.
int Rank(Kind kind)
{
    static constexpr Kind kOrder[] = {Kind::HttpStatus, Kind::TimedOut,    Kind::TooSlow, Kind::TooLarge,
                                      Kind::Dns,        Kind::Connection,  Kind::Interrupted, Kind::Tls,
                                      Kind::Cancelled,  Kind::Refused,     Kind::Done};
    // A kind absent from the table gets the table's length, 11, and so sorts after all the others.
    return int(std::find(std::begin(kOrder), std::end(kOrder), kind) - std::begin(kOrder));
}

} // namespace

QString FailureReason(const TransferResult& result)
{
    switch (result.kind) {
    case Kind::HttpStatus:
        return QString::number(result.status);
    case Kind::TimedOut:
        return QStringLiteral("超时");
    case Kind::TooSlow:
        return QStringLiteral("下载太慢");
    case Kind::TooLarge:
        return QStringLiteral("过大");
    case Kind::Dns:
        return QStringLiteral("域名无法解析");
    case Kind::Connection:
        return QStringLiteral("无法连接");
    case Kind::Interrupted:
        return QStringLiteral("连接中断");
    case Kind::Tls:
        return QStringLiteral("证书无效");
    case Kind::Cancelled:
        return QStringLiteral("已取消");
    case Kind::Refused:
        return QStringLiteral("地址不允许");
    case Kind::Done:
        // A finished transfer among the failures means that its bytes could not be written, hence
        // the text below the switch.
        break;
    }
    return QStringLiteral("无法写入");
}

QString FailureReasons(const QList<TransferResult>& failures)
{
    // Each reason's count, in the order of ties.
    QMap<std::pair<int, int>, std::pair<int, QString>> counted;
    for (const TransferResult& failure : failures) {
        // The status is part of the key for HTTP failures only, so 403 and 404 stay apart while
        // all timeouts fall together.
        const int status = failure.kind == Kind::HttpStatus ? failure.status : 0;
        auto& [count, reason] = counted[{Rank(failure.kind), status}];
        ++count;
        reason = FailureReason(failure);
    }
    std::vector<std::pair<int, QString>> reasons(counted.begin(), counted.end());
    // The map yields its entries by rank and then status, and a stable sort keeps that order among
    // equal counts. Failures of 404, timeout, 403 and 404 give "2 张 404，1 张 403，1 张超时".
    std::stable_sort(reasons.begin(), reasons.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList parts;
    // A reason that starts with a digit gets a space before it; front() needs a non-empty text,
    // which FailureReason gives for every kind.
    for (const auto& [count, reason] : reasons)
        parts.append(QStringLiteral("%1 张%2%3").arg(count).arg(reason.front().isDigit() ? QStringLiteral(" ") : QString(), reason));
    return parts.join(u'，');
}

QString FailureReasonsNote(const QList<TransferResult>& failures)
{
    return failures.isEmpty() ? QString() : u'（' + FailureReasons(failures) + u'）';
}

QString UnwrittenText(const WriteFailure& failure)
{
    if (!failure.failed())
        return QStringLiteral("无法写入");
    return QStringLiteral("无法写入 %1：%2").arg(QDir::toNativeSeparators(failure.path), failure.error);
}
