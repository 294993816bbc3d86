#include "item_collection_run.h"

#include "batch_report.h"
#include "batch_texts.h"
#include "collection_services.h"
#include "cookie_jar.h"
#include "browsing_profile.h"
#include "item_batch.h"
#include "network.h"
#include "scratch_folder.h"
#include "stop_signals.h"
#include "program_setup.h"
#include "terminal_text.h"
#include "webengine_browser.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWebEngineProfile>
#include <QWidget>

#include <cstdio>
#include <optional>

namespace {

// Every line the run prints goes through here: made safe for the terminal (see TerminalLine).
void WriteLine(std::FILE* stream, const QString& line)
{
    PrintLine(stream, line);
}

// Whether the folder stands or could be made: its nearest existing folder above is a folder that
// may be written in.
bool FolderCanBeMade(const QString& folder)
{
    const QString target = QDir::cleanPath(QDir(folder).absolutePath());
    QFileInfo at(target);
    while (!at.exists()) {
        const QFileInfo above(at.absolutePath());
        if (above.absoluteFilePath() == at.absoluteFilePath())
            return false;
        at = above;
    }
    return at.isDir() && (at.absoluteFilePath() == target || at.isWritable());
}

// The batch's addresses: those of the command line, then those of the file ("-": the standard
// input), each item once (ReadBatchAddresses). Nothing, with the reason on the standard error,
// for a file that cannot be read or holds a line that is no address.
std::optional<QStringList> BatchAddressesOf(const QStringList& arguments, const QString& addressFile)
{
    QStringList lines = arguments;
    if (!addressFile.isEmpty()) {
        QFile file;
        const bool opened = addressFile == u"-" ? file.open(stdin, QIODevice::ReadOnly)
                                                : (file.setFileName(addressFile), file.open(QIODevice::ReadOnly));
        // A pipe gives its bytes as its writer writes them: read until its end, or past the limit.
        QByteArray bytes;
        while (opened && bytes.size() <= kMaxAddressFileBytes) {
            const QByteArray block = file.read(kMaxAddressFileBytes + 1 - bytes.size());
            if (block.isEmpty())
                break;
            bytes += block;
        }
        if (!opened || bytes.size() > kMaxAddressFileBytes) {
            WriteLine(stderr, QStringLiteral("dudeda: cannot read %1: %2")
                                  .arg(addressFile, opened ? QStringLiteral("larger than 16 MB") : file.errorString()));
            return std::nullopt;
        }
        const AddressLines read = ReadAddressLines(bytes);
        for (const int line : read.badLines)
            WriteLine(stderr, QStringLiteral("dudeda: %1:%2: not an http or https address").arg(addressFile).arg(line));
        if (!read.badLines.isEmpty())
            return std::nullopt;
        lines += read.addresses;
    }
    const QStringList addresses = ReadBatchAddresses(lines.join(u'\n')).addresses;
    if (addresses.isEmpty()) {
        WriteLine(stderr, QStringLiteral("dudeda: no item address given"));
        return std::nullopt;
    }
    return addresses;
}

} // namespace

int RunItemCollection(int& argc, char* argv[], const QString& folder, const QStringList& arguments,
                      const QString& addressFile, const BatchPacing& pacing)
{
    PrintQtMessagesSafely();
    const std::optional<QStringList> batch = BatchAddressesOf(arguments, addressFile);
    if (!batch) {
        WriteLine(stderr, QStringLiteral("Usage: dudeda --collect-items FOLDER ADDRESS...  (--from FILE)"));
        return 2;
    }
    const QStringList& addresses = *batch;
    // Nothing is shown: the platform draws into memory, so the collection runs without a display,
    // and so does the browser page for items that build their pages with script.
    PrepareRunWithoutWindow();
    QApplication app(argc, argv);
    NameProgram();

    // The folder is made with the first item written into it; one that could never be made is told now.
    if (!FolderCanBeMade(folder)) {
        WriteLine(stderr, QStringLiteral("dudeda: cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
        return 1;
    }

    // A run folder as the window's: the batch's picture store lives in it and goes with it at the
    // end, a cancelled end included; one that a killed run left goes at a later start.
    const ScratchFolder runFolder(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    Network network(QDir::fromNativeSeparators(runFolder.path()) + QStringLiteral("/pictures"));
    // The browsing pane's profile, with its cookies: a user logged in there is logged in here.
    BrowsingProfile profile(network);

    // The browser page, made with the pane's profile for the first item that needs it.
    CollectionServices collection(network, nullptr, [&profile](QWidget* parent) -> Browser* {
        return MakeWindowBrowser(QStringLiteral("browsingPane"), parent, profile.get());
    });
    // The browser page may take half a minute: the terminal is told what it waits for.
    collection.setBeforeReading([](const QString& address) { WriteLine(stderr, QStringLiteral("正在用浏览器读取 ") + address); });
    ItemBatchObserver observer;
    observer.finished = [](int, const CollectedItem& item) { WriteLine(stdout, CollectedItemLine(item)); };
    // The batch runs on the program's one event loop, which ends with it.
    ItemBatch collecting(collection.services(), addresses, folder, observer, pacing);
    QObject::connect(&collecting, &ItemBatch::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // Ctrl-C and SIGTERM cancel the batch: the items that ended keep their files, and the run
    // folder goes as at any end. The status then tells the signal, as a shell does (128 + its number).
    const StopSignals stop([&collecting](int) { collecting.cancel(); });
    collecting.start();
    QApplication::exec();
    const QList<CollectedItem> items = collecting.items();
    WriteLine(stdout, BatchSummary(items, int(addresses.size())));
    // The failed items' addresses on the standard output, after the summary: each line that starts
    // with "http" is one, so that `grep '^http'` hands them to a run of --from -.
    if (const QStringList failed = FailedAddresses(items); !failed.isEmpty()) {
        std::fflush(stdout);
        WriteLine(stderr, QStringLiteral("失败的宝贝："));
        for (const QString& address : failed)
            WriteLine(stdout, address);
    }
    if (QString why; !WriteBatchReport(folder, addresses, items, &why))
        WriteLine(stderr, QStringLiteral("无法写入采集报告 %1").arg(why));
    if (stop.received() != 0)
        return 128 + stop.received();
    return BatchExitStatus(items, int(addresses.size()));
}
