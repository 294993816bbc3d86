/*
 * Ties Qt's default locale, its translators and the browsing pane's language header to Simplified
 * Chinese, with nothing read from the system.
 */
#include "program_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QLocale ProgramLocale()
{
    return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
}

QString ProgramAcceptLanguage()
{
    // zh-CN carries the implied weight 1, so plain zh at 0.9 ranks second.
    return QStringLiteral("zh-CN,zh;q=0.9");
}

QStringList UseProgramLanguage(QCoreApplication& app)
{
    QLocale::setDefault(ProgramLocale());
    QStringList loaded;
    for (const QString& catalogue : {QStringLiteral("qtbase"), QStringLiteral("qtwebengine")}) {
        // The application owns a translator that installs; one that fails is deleted at once and
        // its catalogue left out of the result.
        auto* translator = new QTranslator(&app);
        if (translator->load(ProgramLocale(), catalogue, QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))
            && QCoreApplication::installTranslator(translator))
            loaded.append(catalogue);
        else
            delete translator;
    }
    return loaded;
}
