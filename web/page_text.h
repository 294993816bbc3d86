#pragma once

#include <QByteArray>
#include <QString>

// The text of a fetched page, read in the character set that the evidence shows: a UTF-8
// byte-order mark or bytes that are valid UTF-8 give UTF-8; else the charset of the Content-Type
// answer; else a <meta charset> or http-equiv declaration in the first 4 KB; else the ANSI code
// page. GBK and GB2312 read as GB18030, their superset. A charset that no decoder knows, and a
// declared UTF-8 that the bytes contradict, count as no declaration.
QString DecodePageText(const QByteArray& body, const QByteArray& contentType);
