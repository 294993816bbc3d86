#pragma once

#include <QString>
#include <QStringList>

// Text between the first occurrence of the start marker and the next occurrence of the end
// marker after it, both found ignoring the case of the letters A to Z; empty when there is none.
QString GetBetween(const QString& text, const QString& startMarker, const QString& endMarker);

// Copies out every run that a double slash opens (its second slash included) up to the next
// double quote, and joins the runs with nothing between them.
QString ScanAddresses(const QString& text);

// What ExtractPictureAddresses makes of one block of markup.
struct ExtractedAddresses {
    QString cleanedBlock;   // the block without its ") center no-repeat;" fragments
    QString lineText;       // the scanner's output with CR LF after every "jpg"
    QStringList addresses;  // the lines of more than 20 characters, in order, duplicates kept
};

ExtractedAddresses ExtractPictureAddresses(const QString& block);
