/*
 * Turns the program's arguments into a CommandLineOutcome; nothing is printed and the program is
 * not ended here. ReadCommandLine takes the values from QCommandLineParser but not its verdict,
 * since the parser knows neither Qt's options nor the engine's. UnknownOption walks the raw
 * arguments separately and judges them by the name tables. Both must agree on which options exist
 * and which take a value, so a new option of the program has to be added to each of them and to
 * UsageText.
 */
#include "command_line.h"

#include "web_address.h"

#include <QCommandLineParser>

#include <algorithm>
#include <array>
#include <optional>

namespace {

// Qt's own options that take a value in the next argument (QGuiApplication and QApplication read them).
constexpr std::array kQtOptionsWithValue{
    u"platform", u"platformpluginpath", u"platformtheme", u"plugin", u"qwindowgeometry", u"qwindowicon",
    u"qwindowtitle", u"session", u"style", u"stylesheet", u"display", u"geometry", u"font", u"fn",
    u"background", u"bg", u"foreground", u"fg", u"button", u"btn", u"name", u"title", u"visual", u"ncols",
    u"im", u"qmljsdebugger", u"translation"};
// Qt's own options that stand alone.
constexpr std::array kQtFlags{u"reverse", u"widgetcount", u"nograb", u"dograb", u"sync", u"cmap", u"testability"};
// The browser engine's switches that users pass without --webEngineArgs, alone or with "=value".
constexpr std::array kEngineSwitches{
    u"disable-gpu", u"disable-gpu-compositing", u"no-sandbox", u"single-process", u"in-process-gpu",
    u"enable-logging", u"disable-logging", u"log-level", u"v", u"vmodule", u"remote-debugging-port",
    u"remote-allow-origins", u"disable-features", u"enable-features", u"use-gl", u"use-angle",
    u"ignore-gpu-blocklist", u"force-device-scale-factor", u"proxy-server", u"no-proxy-server", u"lang",
    u"touch-events", u"disable-web-security", u"user-agent", u"enable-gpu-rasterization",
    u"disable-software-rasterizer", u"ozone-platform"};

// Compares whole names, case included, so "--pause=5" is not found under "--pause" and the form
// with an equals sign needs its own test. The length is a template parameter because the tables
// differ in size.
template <std::size_t N>
bool Among(const std::array<const char16_t*, N>& names, QStringView name)
{
    return std::any_of(names.begin(), names.end(), [name](const char16_t* known) { return name == QStringView(known); });
}

// These two tables hold the dashes and are compared with the whole argument, unlike the tables
// above, whose bare names are compared after the dashes are cut off. Each spelling therefore needs
// its own entry.
constexpr auto kOwnFlags = std::array{u"-h", u"--help", u"--help-all", u"-v", u"--version", u"--verbose"};
// An entry here makes UnknownOption step over the next argument as the option's value. --from and
// --item-links have their own tests there, and --item-links does not step over what follows it.
constexpr auto kOwnOptionsWithValue = std::array{u"--collect-items", u"--items-at-once", u"--pause"};

// The whole number that the option's value is, when it lies within the range.
std::optional<int> NumberWithin(const QString& value, int least, int most)
{
    // Both bounds count as inside. For 1 to 6, "4" gives 4, while "0", "7", "2.5" and a number too
    // large for int give nothing. The optional keeps a valid 0, as for a pause, apart from a
    // failure.
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    if (!ok || number < least || number > most)
        return std::nullopt;
    return number;
}

} // namespace

// Steps over the values of options, so that a value beginning with a dash is not judged as an
// option itself: in "--pause -5 --foo" the "-5" is skipped and "--foo" is returned. An argument
// that passes none of the tests in the loop is the answer.
QString UnknownOption(const QStringList& arguments)
{
    // Index 0 is the program's name. An option that stands last without its value moves i past the
    // end, and the loop then simply stops.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == u"--webEngineArgs" || argument == u"--")
            return {};  // what follows is the engine's, or no option at all
        // The size test lets a lone "-" through, which stands for the standard input and is no
        // option.
        if (!argument.startsWith(u'-') || argument.size() == 1)
            continue;  // an address, a folder
        if (Among(kOwnFlags, argument))
            continue;
        if (Among(kOwnOptionsWithValue, argument)) {
            ++i;  // its value
            continue;
        }
        // The value is attached here, so there is no further argument to step over. The equals
        // sign is part of the match; without it "--paused" would pass as "--pause".
        if (std::any_of(kOwnOptionsWithValue.begin(), kOwnOptionsWithValue.end(), [&](const char16_t* option) {
                return argument.startsWith(QString::fromUtf16(option) + u'=');
            }))
            continue;
        if (argument == u"--from") {
            ++i;  // its file
            continue;
        }
        if (argument.startsWith(u"--from="))
            continue;
        if (argument == u"--item-links" || argument.startsWith(u"--item-links="))
            continue;  // its address, when it follows, is no option
        // Qt reads its options with one dash or two, the value after a space or an equals sign.
        const QStringView bare = QStringView(argument).mid(argument.startsWith(u"--") ? 2 : 1);
        // Without an equals sign indexOf gives -1, and left() then returns the whole view, so
        // "style" and "style=Fusion" both give the name "style".
        const QStringView name = bare.left(bare.indexOf(u'='));
        const bool hasValue = bare.contains(u'=');
        if (Among(kQtOptionsWithValue, name)) {
            // In "-style Fusion" the next argument is the value. In "-style=Fusion" it is already
            // there, and stepping on would leave the next argument unjudged.
            if (!hasValue)
                ++i;
            continue;
        }
        if (Among(kQtFlags, name))
            continue;
        // Engine switches need both dashes: "--disable-gpu" passes, "-disable-gpu" is returned as
        // unknown. No argument is stepped over, so a switch's value has to be attached with an
        // equals sign.
        if (argument.startsWith(u"--") && Among(kEngineSwitches, name))
            continue;
        // Returned as typed, with its dashes and any value, because ReadCommandLine shows it in
        // the error text.
        return argument;
    }
    return {};
}

// The ranges and defaults in this text (1 to 6 and 3, 0 to 60 and 0) are written out by hand, so
// they must be changed together with the checks in ReadCommandLine and the initial values in
// CommandLineOutcome. The one arg() call fills every %1; any other percent sign followed by a
// digit would be taken as a place marker too.
QString UsageText(const QString& applicationName)
{
    return QStringLiteral(
               "Usage: %1 [options]\n"
               "用法：%1 [选项]\n"
               "       %1 --collect-items FOLDER ADDRESS...\n"
               "       %1 --collect-items FOLDER --from FILE [ADDRESS...]\n"
               "       %1 --item-links ADDRESS\n"
               "\n"
               "Vantiro图片采集器：采集、预览并保存网页及淘宝、天猫、1688 宝贝的图片。\n"
               "Vantiro图片采集器 — collects, previews and saves the pictures of web pages and of Taobao, Tmall or "
               "1688 items.\n"
               "\n"
               "选项 / Options:\n"
               "  -h, --help                显示本帮助并退出。\n"
               "                            Displays this help and exits.\n"
               "  -v, --version             显示版本并退出。\n"
               "                            Displays the version and exits.\n"
               "  --collect-items <folder>  不打开窗口，采集后面各地址的整个宝贝（主图、颜色图、详情图和视频），\n"
               "                            每个宝贝放进 <folder> 中自己的文件夹；每个宝贝一行，最后一行汇总。\n"
               "                            退出码：全部完成为 0，否则为 1，用法错误为 2。\n"
               "                            Collects the whole items at the addresses that follow, without the\n"
               "                            window: each item's main, colour and description pictures and its\n"
               "                            video, in a folder of its own inside <folder>. One line per item, then\n"
               "                            a summary; exits with 0 when every item gave its main pictures and\n"
               "                            every file it listed, 1 otherwise, 2 for bad usage.\n"
               "                            文件夹中已有的宝贝（见各宝贝文件夹的 item.json）不再采集，只补齐缺少的文件；\n"
               "                            失败的宝贝的网址在汇总之后每行一个（grep '^http' 可取出）。\n"
               "                            Items that <folder> holds already (by each item folder's item.json) are\n"
               "                            skipped, or get only their missing files. After the summary, the\n"
               "                            addresses of the failed items, one a line (grep '^http' takes them).\n"
               "  --from <file>             与 --collect-items 一起使用：从文件读取宝贝网址，每行一个（UTF-8，\n"
               "                            忽略空行和 # 开头的行）；- 表示标准输入。\n"
               "                            With --collect-items: reads item addresses from the file, one a line\n"
               "                            (UTF-8; blank lines and lines starting with # ignored); - reads the\n"
               "                            standard input.\n"
               "  --items-at-once <n>       同时采集的宝贝数，1 到 6，默认 3。\n"
               "                            How many items are under way at once, 1 to 6; 3 by default.\n"
               "  --pause <seconds>         每个宝贝开始后，至少等这么多秒再开始下一个，0 到 60，默认 0。\n"
               "                            网站回答 429 或验证页面时，改为每次只采集一个宝贝。\n"
               "                            Each item begins at least this many seconds after the one before\n"
               "                            it, 0 to 60; 0 by default. A site that answers 429 or with its\n"
               "                            check page takes the batch down to one item at a time.\n"
               "  --item-links <address>    不打开窗口，在浏览器中打开该地址的页面（店铺宝贝列表、搜索结果、\n"
               "                            供应商的商品列表），等页面脚本加载完毕，每行输出一个宝贝链接；\n"
               "                            可接 --collect-items FOLDER --from -。\n"
               "                            退出码：页面打开了为 0（没有宝贝链接也是），打不开为 1，用法错误为 2。\n"
               "                            Opens the page at the address (a shop's item list, a search result,\n"
               "                            a supplier's offers) in a browser page without the window, waits\n"
               "                            for its script to settle and prints its item links, one a line, for\n"
               "                            --collect-items FOLDER --from -. Exits with 0 when the page opened\n"
               "                            (with no links too), 1 when it could not be opened, 2 for bad usage.\n"
               "  --verbose                 显示浏览器引擎启动时的信息。\n"
               "                            Shows the browser engine's start-up lines.\n"
               "\n"
               "Qt 的选项（-platform、-style 等）和浏览器引擎的常用选项（--disable-gpu 等）照常传递；\n"
               "浏览器引擎的其他选项写在 --webEngineArgs 之后。\n"
               "Qt's options (-platform, -style, ...) and the browser engine's common ones (--disable-gpu, ...)\n"
               "are passed on; the engine's other options go after --webEngineArgs.\n")
        .arg(applicationName);
}

// The first branch that fits decides, so their order matters. Help and version come before the
// search for unknown options: "--help --foo" prints the help with status 0, while "--foo" alone
// gives status 2. When no branch fits, the outcome keeps its initial values and the window starts.
CommandLineOutcome ReadCommandLine(const QStringList& arguments, const QString& applicationName,
                                   const QString& version)
{
    // parse() is used below rather than process(), which would print a message and end the program
    // itself on an option it does not know.
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption helpAll(QStringLiteral("help-all"), QString());
    const QCommandLineOption showVersion({QStringLiteral("v"), QStringLiteral("version")}, QString());
    // The third argument names the option's value, and having one is what makes the parser expect
    // a value. The descriptions stay empty because UsageText writes the help, not the parser.
    const QCommandLineOption collectItems(QStringLiteral("collect-items"), QString(), QStringLiteral("folder"));
    const QCommandLineOption verbose(QStringLiteral("verbose"), QString());
    const QCommandLineOption itemsAtOnce(QStringLiteral("items-at-once"), QString(), QStringLiteral("n"));
    const QCommandLineOption pause(QStringLiteral("pause"), QString(), QStringLiteral("seconds"));
    const QCommandLineOption from(QStringLiteral("from"), QString(), QStringLiteral("file"));
    const QCommandLineOption itemLinks(QStringLiteral("item-links"), QString(), QStringLiteral("address"));
    parser.addOptions({help, helpAll, showVersion, collectItems, verbose, itemsAtOnce, pause, from, itemLinks});
    // Options of Qt and of the browser engine are not the parser's to refuse: UnknownOption judges them.
    parser.parse(arguments);

    CommandLineOutcome outcome;
    // Set ahead of the branches, so it holds whichever of them is taken.
    outcome.verbose = parser.isSet(verbose);
    // Refuses the command with status 2. The usage is appended directly to the program's name, so
    // it must begin with a space and end with a line break. collectItems and itemLinks are set
    // only after all checks of their branch have passed, so a refused command leaves both false.
    const auto badUsageOf = [&](const QString& why, const QString& usage) {
        outcome.startWindow = false;
        outcome.exitCode = 2;
        outcome.standardError = applicationName + QStringLiteral(": ") + why + QStringLiteral("\nUsage: ")
            + applicationName + usage;
    };
    const auto badUsage = [&](const QString& why) {
        badUsageOf(why, QStringLiteral(" --collect-items FOLDER ADDRESS...\n"));
    };
    if (parser.isSet(help) || parser.isSet(helpAll)) {
        outcome.startWindow = false;
        outcome.standardOutput = UsageText(applicationName);
    } else if (parser.isSet(showVersion)) {
        outcome.startWindow = false;
        outcome.standardOutput = applicationName + QLatin1Char(' ') + version + QLatin1Char('\n');
    } else if (const QString unknown = UnknownOption(arguments); !unknown.isEmpty()) {
        outcome.startWindow = false;
        outcome.exitCode = 2;
        // Both values go in through one arg() call, so a "%1" typed inside the unknown option is
        // shown as it is and not replaced in turn.
        outcome.standardError = QStringLiteral("%1: 未知选项 / unknown option: %2\n\n").arg(applicationName, unknown)
            + UsageText(applicationName);
    } else if (parser.isSet(itemLinks) || arguments.contains(QStringLiteral("--item-links"))) {
        // As with --collect-items, the option at the very end has no address and counts as not given.
        const auto badLinksUsage = [&](const QString& why) {
            badUsageOf(why, QStringLiteral(" --item-links ADDRESS\n"));
        };
        // Stored before it is checked, so a refused command can still carry an address; itemLinks
        // is what tells that it may be used.
        outcome.itemLinksAddress = parser.value(itemLinks);
        // value() returns the last value when an option is repeated, so a repetition shows only in
        // the number of values. The empty case covers both a missing address and "--item-links=".
        if (outcome.itemLinksAddress.isEmpty())
            badLinksUsage(QStringLiteral("no address given"));
        else if (parser.values(itemLinks).size() > 1 || !parser.positionalArguments().isEmpty()
                 || parser.isSet(collectItems))
            badLinksUsage(QStringLiteral("--item-links takes one address"));
        else if (!IsWebAddress(outcome.itemLinksAddress))
            badLinksUsage(QStringLiteral("not an http or https address: ") + outcome.itemLinksAddress);
        else {
            outcome.startWindow = false;
            outcome.itemLinks = true;
        }
    } else if (parser.isSet(collectItems) || std::any_of(arguments.cbegin() + std::min<qsizetype>(1, arguments.size()), arguments.cend(),
                                                         [](const QString& argument) {
                                                             return argument == u"--collect-items";
                                                         })) {
        // The option at the very end has no folder: the parser then counts it as not given.
        outcome.itemFolder = parser.value(collectItems);
        outcome.itemAddresses = parser.positionalArguments();
        // An empty name can mean that --from was not given or that it came as "--from="; the
        // checks below use isSet to tell them apart and refuse only the second.
        outcome.addressFile = parser.value(from);
        // The checks run one after another and only the first failure is reported. With --from the
        // list of addresses may be empty, since the file can supply them.
        if (outcome.itemFolder.isEmpty() || parser.values(collectItems).size() > 1) {
            badUsage(QStringLiteral("--collect-items takes one folder"));
        } else if (parser.values(from).size() > 1 || (parser.isSet(from) && outcome.addressFile.isEmpty())) {
            badUsage(QStringLiteral("--from takes one file"));
        } else if (outcome.itemAddresses.isEmpty() && !parser.isSet(from)) {
            badUsage(QStringLiteral("no item address given"));
        } else if (parser.isSet(itemsAtOnce) && !NumberWithin(parser.value(itemsAtOnce), 1, 6)) {
            badUsage(QStringLiteral("--items-at-once takes a whole number from 1 to 6"));
        } else if (parser.isSet(pause) && !NumberWithin(parser.value(pause), 0, 60)) {
            badUsage(QStringLiteral("--pause takes a whole number of seconds from 0 to 60"));
        } else {
            // The branches above have refused any value out of range, so the optional holds a
            // number here. An option that was not given leaves the initial value: "--pause 5"
            // alone gives 5 seconds and still 3 items at once.
            if (parser.isSet(itemsAtOnce))
                outcome.itemsAtOnce = *NumberWithin(parser.value(itemsAtOnce), 1, 6);
            if (parser.isSet(pause))
                outcome.pauseSeconds = *NumberWithin(parser.value(pause), 0, 60);
            // One bad address refuses the whole command, because the return comes before
            // collectItems is set. Addresses in a --from file are not checked here, as only the
            // file's name is known at this point. as_const keeps the loop from detaching the
            // shared list.
            for (const QString& address : std::as_const(outcome.itemAddresses)) {
                if (!IsWebAddress(address)) {
                    badUsage(QStringLiteral("not an http or https address: ") + address);
                    return outcome;
                }
            }
            outcome.startWindow = false;
            outcome.collectItems = true;
        }
    } else if (parser.isSet(from)) {
        // Without this branch a --from on its own would open the window and its file would go
        // unread.
        badUsage(QStringLiteral("--from goes with --collect-items"));
    }
    return outcome;
}
