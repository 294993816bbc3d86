#include "command_line.h"

#include <QCommandLineParser>

CommandLineOutcome ReadCommandLine(const QStringList& arguments, const QString& applicationName,
                                   const QString& version)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Vantiro图片采集器 — collects, previews and saves the pictures of web pages and of Taobao or "
                       "Tmall items.\nQt's options (-platform, -style, ...) and the browser engine's (--disable-gpu, "
                       "...) are passed on."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption showVersion = parser.addVersionOption();
    // Options of Qt and of the browser engine are not ours to refuse: the result of parse() is not an error here.
    parser.parse(arguments);

    CommandLineOutcome outcome;
    // --help-all would add Qt's own options, which only a running application can list: it gets the same text.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        outcome.startWindow = false;
        QString text = parser.helpText();
        // Without a running application the parser cannot know the program's name for its usage line.
        text.replace(QStringLiteral("<executable_name>"), applicationName);
        outcome.standardOutput = text;
    } else if (parser.isSet(showVersion)) {
        outcome.startWindow = false;
        outcome.standardOutput = applicationName + QLatin1Char(' ') + version + QLatin1Char('\n');
    }
    return outcome;
}
