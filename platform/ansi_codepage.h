#pragma once

#include <QByteArray>
#include <QString>

// The system's ANSI code page: the code page of Windows ("CP_ACP") there, and GB18030 elsewhere,
// the code page of the marketplaces' own pages.

// The code page's name as web engines know it (for pages that declare no character set).
QByteArray AnsiCodePageName();

// Bytes in the ANSI code page to text; bytes that form no character become U+FFFD.
QString DecodeAnsi(const QByteArray& bytes);

// Text to bytes in the ANSI code page; a character the code page lacks becomes "?".
QByteArray EncodeAnsi(const QString& text);
