/*
 * Builds short texts and tests an address from the arguments alone, with no state kept.
 */
#include "window_texts.h"

#include <QDir>
#include <QUrl>

QString ClockText(const QDateTime& now, const QLocale& locale)
{
    const QString date = locale.toString(now.date(), QLocale::ShortFormat);
    if (now.time() == QTime(0, 0))
        return date;
    return date + u' ' + now.time().toString(QStringLiteral("HH:mm:ss"));
}

QString ScratchPath(const QString& workingFolder, const QString& fileName)
{
    return workingFolder + QDir::separator() + fileName;
}

QString HintLineText(const QString& text)
{
    QString line = text;
    // Goes first so that a CR LF pair gives one blank: "a\r\nb" becomes "a b", where the loop
    // alone would leave two.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const char16_t breakChar : {u'\r', u'\n', u'\u2028', u'\u2029', u'\v', u'\f', u'\u0085'})
        line.replace(QChar(breakChar), u' ');
    return line;
}

bool IsProgramPage(const QString& address)
{
    // QUrl lower-cases the scheme, so "QRC:/x" matches too.
    return QUrl(address).scheme() == u"qrc";
}
