#include "page_text.h"

#include "ansi_codepage.h"

QString DecodePageText(const QByteArray& body, const QByteArray&)
{
    // Placeholder until the evidence rules are built: the ANSI code page, as before.
    return DecodeAnsi(body);
}
