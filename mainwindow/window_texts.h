#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// Texts that the window computes from plain values.

// The clock of the status bar: the locale's short date, a blank and hours:minutes:seconds; at
// exactly midnight the date alone.
QString ClockText(const QDateTime& now, const QLocale& locale);

// A scratch file of the working folder, joined to the folder's text as it stands.
QString ScratchPath(const QString& workingFolder, const QString& fileName);

// Whether the address is one of the program's own pages (首页公告, 视频教程, 检测更新).
bool IsProgramPage(const QString& address);

// What the hint line shows of a text: plain text on one line, every line break a blank.
QString HintLineText(const QString& text);
