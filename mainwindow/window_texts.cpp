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

std::optional<QString> PictureExtension(const QString& address)
{
    for (const char16_t* type : {u"jpg", u"gif", u"png"}) {
        const QString name = QString::fromUtf16(type);
        if (address.contains(name, Qt::CaseSensitive))
            return u'.' + name;
    }
    return std::nullopt;
}

QString SaveFolderPath(const QString& chosenFolder, const QDateTime& now)
{
    return chosenFolder + QStringLiteral("/KmImg") + now.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString ScratchPath(const QString& workingFolder, const QString& fileName)
{
    return workingFolder + QDir::separator() + fileName;
}

QString HintLineText(const QString& text)
{
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const char16_t breakChar : {u'\r', u'\n', u'\u2028', u'\u2029', u'\v', u'\f', u'\u0085'})
        line.replace(QChar(breakChar), u' ');
    return line;
}

bool IsProgramPage(const QString& address)
{
    return QUrl(address).scheme() == u"qrc";
}
