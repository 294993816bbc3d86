#pragma once

#include "ascii_text.h"

#include <QVarLengthArray>
#include <QString>
#include <QStringView>

#include <utility>

// One tag of a page's markup as a forgiving reader sees it: views into the page's text, valid while
// the text lives.
struct HtmlTag {
    QStringView name;  // as written; compare with isNamed
    bool closing = false;
    // Names and values as written; room for the usual few without a heap allocation.
    QVarLengthArray<std::pair<QStringView, QStringView>, 16> attributes;

    // Whether the tag's name is the lower-case word, letters A to Z folded.
    bool isNamed(QStringView lowerName) const { return EqualsFolded(name, lowerName); }
    // The value of the first attribute of that name (given in lower case), with character
    // references decoded; empty when absent.
    QString attribute(QStringView lowerName) const;
    // The value of the first attribute of that name (given in lower case) as written, character
    // references and all; nullptr when absent.
    const QStringView* rawAttribute(QStringView lowerName) const;
};

// Reads the tags of a page from left to right in one pass, whatever the attribute order, blanks,
// quote style or letter case. Comments, declarations and the content of script, style, title and
// textarea elements are passed over (their start tag is still read). Markup that breaks off ends
// the tag or comment at the end of the text.
class HtmlTagReader final {
public:
    explicit HtmlTagReader(QStringView text);

    // The next tag; false at the end of the text.
    bool next(HtmlTag& tag);

private:
    void skipRawText(QStringView name);

    QStringView text_;
    qsizetype at_ = 0;
};

// An attribute value as written with its character references decoded: the value itself where it
// holds none, else a view of the decoded copy kept in storage.
QStringView DecodedValue(QStringView raw, QString& storage);

// Whether a blank-separated list of class names holds the name, letters A to Z folded.
bool HasClassToken(QStringView classList, QStringView name);
