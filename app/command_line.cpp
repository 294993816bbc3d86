#include "command_line.h"

#include "web_address.h"

#include <QCommandLineParser>

#include <algorithm>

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
    const QCommandLineOption collectItems(
        QStringLiteral("collect-items"),
        QStringLiteral("Collects the whole items at the addresses that follow, without the window: each item's main, "
                       "colour and description pictures and its video, in a folder of its own inside <folder>. One "
                       "line per item, then a summary; exits with 0 when every item gave its main pictures and every "
                       "file it listed, 1 otherwise, 2 for bad usage."),
        QStringLiteral("folder"));
    parser.addOption(collectItems);
    // Options of Qt and of the browser engine are not ours to refuse: the result of parse() is not an error here.
    parser.parse(arguments);

    CommandLineOutcome outcome;
    const auto badUsage = [&](const QString& why) {
        outcome.startWindow = false;
        outcome.exitCode = 2;
        outcome.standardError = applicationName + QStringLiteral(": ") + why + QStringLiteral("\nUsage: ")
            + applicationName + QStringLiteral(" --collect-items FOLDER ADDRESS...\n");
    };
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
    } else if (parser.isSet(collectItems) || std::any_of(arguments.cbegin() + std::min<qsizetype>(1, arguments.size()), arguments.cend(),
                                                         [](const QString& argument) {
                                                             return argument == u"--collect-items";
                                                         })) {
        // The option at the very end has no folder: the parser then counts it as not given.
        outcome.itemFolder = parser.value(collectItems);
        outcome.itemAddresses = parser.positionalArguments();
        if (outcome.itemFolder.isEmpty() || parser.values(collectItems).size() > 1) {
            badUsage(QStringLiteral("--collect-items takes one folder"));
        } else if (outcome.itemAddresses.isEmpty()) {
            badUsage(QStringLiteral("no item address given"));
        } else {
            for (const QString& address : std::as_const(outcome.itemAddresses)) {
                if (!IsWebAddress(address)) {
                    badUsage(QStringLiteral("not an http or https address: ") + address);
                    return outcome;
                }
            }
            outcome.startWindow = false;
            outcome.collectItems = true;
        }
    }
    return outcome;
}
