/*
 * Reads a number box in three steps: full-width characters are made ASCII, the result is checked
 * as a whole number, and only then converted, so that an error can name its box.
 */
#include "number_boxes.h"

#include "app_error.h"
#include "str_to_int.h"

QString NumberBoxName(NumberBox box)
{
    switch (box) {
    case NumberBox::ScrollDistance:
        return QStringLiteral("滚屏范围");
    case NumberBox::ScrollSpeed:
        return QStringLiteral("滚屏速度");
    case NumberBox::SizeThreshold:
        return QStringLiteral("图片大小");
    case NumberBox::ThumbnailHeight:
        // Leaves the switch for the return below it, so that the function returns a name on every
        // path.
        break;
    }
    return QStringLiteral("缩略图尺寸");
}

QString HalfWidthNumberText(const QString& text)
{
    QString half = text;
    for (QChar& c : half) {
        const char16_t code = c.unicode();
        // The full-width digits are consecutive code units, so the offset from ０ is the digit's
        // value: ５ lies 5 on and gives 5.
        if (code >= u'０' && code <= u'９')
            c = QChar(u'0' + (code - u'０'));
        else if (code == u'－')
            c = u'-';
        else if (code == u'＋')
            c = u'+';
    }
    return half;
}

QString CheckedNumberText(NumberBox box, const QString& text)
{
    const QString half = HalfWidthNumberText(text);
    if (ParseWholeNumber(half))
        return half;
    QString why;
    try {
        StrToInt(text);  // throws: the text is no whole number, full-width or not
    } catch (const AppError& error) {
        why = error.message();
    }
    throw AppError(QStringLiteral("%1：请输入整数。\n").arg(NumberBoxName(box)) + why);
}

std::int32_t NumberBoxValue(NumberBox box, const QString& text)
{
    return StrToInt(CheckedNumberText(box, text));
}
