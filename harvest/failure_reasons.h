#pragma once

#include "part_file.h"
#include "transfer_result.h"

#include <QList>
#include <QString>

// Why a picture was not had, in the closing messages' words: an HTTP status by its number
// ("403"), "超时" (nothing moved for a stall window), "下载太慢" (bytes moved, too slowly), "过大",
// "域名无法解析", "无法连接", "连接中断", "证书无效", "已取消" or "地址不允许"; a transfer that was done
// but whose bytes could not be written, "无法写入".
QString FailureReason(const TransferResult& result);

// The failures counted by reason, the most frequent first, ties in the order above (statuses by
// number): "2 张 403，1 张超时". Empty for no failure.
QString FailureReasons(const QList<TransferResult>& failures);

// The failures counted by reason in brackets, as the closing messages add them to a count:
// "（2 张 403，1 张超时）". Empty for no failure.
QString FailureReasonsNote(const QList<TransferResult>& failures);

// A file that could not be written, named with the system's words for why: "无法写入
// /path/01.jpg：No space left on device"; "无法写入" alone when neither is known.
QString UnwrittenText(const WriteFailure& failure);
