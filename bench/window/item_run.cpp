/*
 * Measures a child process from spawn to reaping against curl and prints the comparison as a
 * table. For each run, ItemTiming builds the page addresses for the program and the picture
 * addresses for curl from one fresh run number, gives the pages to Run and checks the outcome by
 * counting files with FilesIn. After the first run it repeats the same command into the same
 * folder, asking PictureRequests before and after. Successful runs add their figures to vectors
 * whose medians fill the last table; a failed run is printed and adds none. The time goals are
 * only printed.
 */
#include "item_run.h"

#include "curl_run.h"
#include "figures.h"
#include "item_pages.h"
#include "picture_server.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <vector>

// Handed to posix_spawn as it stands, so the program inherits what main has set: no proxy
// variables, and the benchmark's own XDG folders.
extern char** environ;

namespace {

// Goal for the collection's time divided by curl's: with curl at 4.0 s it stands for 4.6 s.
constexpr double kGoal = 1.15;
// A run again over a complete batch: no picture request, and at most this part of the first run's time.
constexpr double kRerunGoal = 0.05;

// Flushed at once, so a run's line shows when the run ends even if standard output is a pipe or a
// file and would be buffered in blocks.
void Print(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

struct ProgramRun {
    bool started = false;
    int status = -1;        // the exit status; -1 when it did not exit by itself
    double seconds = 0;     // from just before the spawn to the reaping
    double cpuSeconds = 0;  // the program's user + system time (its own process)
    double peakMb = 0;      // the program's peak resident memory (its own process)
};

// Runs the program to its end, its standard output and error into the files.
ProgramRun Run(const QString& program, const QStringList& arguments, const QString& out, const QString& err)
{
    ProgramRun run;
    // The argv entries below point into these byte arrays, so all of them are made first and kept
    // until posix_spawn has returned.
    std::vector<QByteArray> strings = {QFile::encodeName(program)};
    for (const QString& argument : arguments)
        strings.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& string : strings)
        argv.push_back(string.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    const QByteArray outPath = QFile::encodeName(out);
    const QByteArray errPath = QFile::encodeName(err);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // O_TRUNC lets a second run into the same two files replace the first one's text instead of
    // leaving its tail behind.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv.front(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself. On failure the caller gets the defaults:
    // started false, status -1.
    if (spawned != 0)
        return run;
    run.started = true;
    int status = 0;
    rusage usage{};
    // Blocks until the child ends and reaps it in the same call that hands over its resource
    // usage; were this call to fail, started would be true with status still -1.
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.seconds = double(clock.nsecsElapsed()) / 1e9;
    // Whole seconds and microseconds are summed apart: user 2 s 500000 µs and system 0 s 700000 µs
    // give 2 + 1.2 = 3.2 s.
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                     + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // Linux gives ru_maxrss in units of 1024 bytes, so 204800 becomes 200 MB.
    run.peakMb = double(usage.ru_maxrss) / 1024.0;
    // A program ended by a signal has no exit status and keeps -1, which the caller takes as a
    // failure.
    if (WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}

// The pictures and videos under the folder: its report and the items' manifests left out.
int FilesIn(const QString& folder)
{
    int count = 0;
    // Subfolders and hidden files are searched too, so a leftover under a hidden name makes the
    // count differ from the expected one. A folder that does not exist counts 0.
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString suffix = QFileInfo(it.next()).suffix();
        count += suffix == u"csv" || suffix == u"json" ? 0 : 1;
    }
    return count;
}

QString LastLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Trimming first drops the final newline, which would otherwise make the last piece empty.
    // split gives at least one piece even for an empty file, so back() has an element.
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    return QString::fromLocal8Bit(lines.back());
}

// How many picture requests reached the server so far; -1 when it could not be asked.
long PictureRequests(const PictureServer& server, const QString& curl)
{
    if (curl.isEmpty())
        return -1;
    QProcess ask;
    ask.start(curl, {QStringLiteral("-s"), QStringLiteral("--noproxy"), QStringLiteral("*"),
                     server.url(QStringLiteral("/stats/pictures"))});
    // Also false when curl could not be started; either way the count is unknown, which -1 keeps
    // apart from a true 0.
    if (!ask.waitForFinished(10'000))
        return -1;
    bool ok = false;
    const long count = ask.readAllStandardOutput().trimmed().toLong(&ok);
    return ok ? count : -1;
}

} // namespace

int ItemTiming(const PictureServer& server, const QString& program, ItemPageKind kind, int items, int delayMs, int runs,
               const std::function<int()>& nextRun)
{
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty())
        Print(QStringLiteral("curl is not installed (apt-get install curl): no comparison"));
    // 20 items × 26 pictures = 520 files expected of each run.
    const int pictures = items * kItemPictures;
    const QString kindName = kind == ItemPageKind::Taobao ? QStringLiteral("Taobao 2017–2020 pages")
                                                          : QStringLiteral("1688 offers (script data, offer_details in GBK)");
    // arg() fills the lowest marker still left, so the kind's name, though first in the text, is
    // %7 and comes last in the chain.
    Print(QStringLiteral("\nwhole items, %7: %1 items × (%2 main + %3 colour + %4 description pictures) = %5 pictures, "
                         "every answer (pages and descriptions too) %6 ms late")
              .arg(items).arg(kItemMainPictures).arg(kItemColourPictures).arg(kItemDescriptionPictures).arg(pictures).arg(delayMs)
              .arg(kindName));
    std::vector<double> collection, collectionCpu, collectionPeak, curlSeconds, curlCpu;
    QString rerunLine;
    bool allOk = true;
    for (int run = 0; run < runs; ++run) {
        const QString base = QStringLiteral("/r%1/d%2/").arg(nextRun()).arg(delayMs);
        QStringList arguments;
        QTemporaryDir work;
        // The program's folder lies beside out.txt and err.txt, not around them, so FilesIn does
        // not count those two.
        const QString target = work.filePath(QStringLiteral("items"));
        arguments << QStringLiteral("--collect-items") << target;
        QStringList pictureAddresses;
        for (int item = 0; item < items; ++item) {
            arguments << server.url(base + ItemPagePath(kind, item));
            for (int i = 0; i < kItemPictures; ++i)
                pictureAddresses << server.url(base + ItemPicturePath(kind, item, i));
        }
        const QString out = work.filePath(QStringLiteral("out.txt"));
        const QString err = work.filePath(QStringLiteral("err.txt"));
        const ProgramRun r = Run(program, arguments, out, err);
        const int files = FilesIn(target);
        QString line = QStringLiteral("  run %1: ").arg(run + 1);
        // A clean exit is not enough: missing files and surplus ones both fail the run.
        if (!r.started || r.status != 0 || files != pictures) {
            allOk = false;
            line += QStringLiteral("the collection failed (status %1, %2 of %3 files): %4")
                        .arg(r.status).arg(files).arg(pictures).arg(LastLine(out));
            Print(line);
            QFile errors(err);
            if (errors.open(QIODevice::ReadOnly))
                Print(QString::fromLocal8Bit(errors.readAll().right(2000)));
            // Leaves out curl and, after a failed first run, the repeat as well, since that one
            // needs a complete folder to start from.
            continue;
        }
        collection.push_back(r.seconds);
        collectionCpu.push_back(r.cpuSeconds);
        collectionPeak.push_back(r.peakMb);
        // Reads the last line of out.txt now, because the repeat below overwrites that file.
        line += QStringLiteral("collection %1 s (CPU %2 s, peak %5 MB, %3 files; %4)")
                    .arg(S(r.seconds), S(r.cpuSeconds)).arg(files).arg(LastLine(out)).arg(qRound(r.peakMb));
        if (run == 0) {
            // The same batch again into the same folder: every item is there, whole.
            const long before = PictureRequests(server, curl);
            const ProgramRun again = Run(program, arguments, out, err);
            // The server's count runs on over all runs, so the difference is what the repeat alone
            // asked for: 520 before and 520 after give 0.
            const long asked = before < 0 ? -1 : PictureRequests(server, curl) - before;
            const double part = r.seconds > 0 ? again.seconds / r.seconds : 0;
            rerunLine = QStringLiteral("| run again, complete | %1 s | %2 % of the first run (goal ≤ %3 %: %4) | %5 picture requests "
                                       "(goal 0) | status %6 | %7 files | peak %8 MB |")
                            .arg(S(again.seconds))
                            .arg(part * 100, 0, 'f', 1)
                            .arg(kRerunGoal * 100, 0, 'f', 0)
                            .arg(part <= kRerunGoal ? QStringLiteral("met") : QStringLiteral("not met"))
                            .arg(asked)
                            .arg(again.status)
                            .arg(FilesIn(target))
                            .arg(qRound(again.peakMb));
            // The time goal has no part in this. An unknown request count is -1 and so does not
            // pass as 0.
            allOk = allOk && again.status == 0 && asked == 0;
        }
        // Fetches under the run number the program has just used, into a folder that is removed
        // after each fetch.
        if (!curl.isEmpty()) {
            QTemporaryDir folder;
            const CurlResult c = RunCurl(curl, pictureAddresses, folder.path());
            if (c.ok) {
                curlSeconds.push_back(c.seconds);
                curlCpu.push_back(c.cpuSeconds);
                line += QStringLiteral("; curl %1 s (CPU %2 s)").arg(S(c.seconds), S(c.cpuSeconds));
            } else {
                line += QStringLiteral("; curl: %1").arg(c.problem);
            }
        }
        Print(line);
    }
    // Past this point collectionPeak holds a value too, which max_element below relies on.
    if (collection.empty())
        return 1;

    const double mine = Median(collection);
    // A value not above 0 means there is no curl time to compare with, and the table shows a dash.
    const double theirs = Median(curlSeconds);
    const auto [ratio, verdict] = RatioAgainst(mine, theirs, kGoal);
    Print(QStringLiteral("\nmedians of %1 run(s); the collection is the whole process of `dudeda --collect-items`, start-up included")
              .arg(collection.size()));
    Print(QStringLiteral("| pages | items | pictures | delay | collection | curl | collection/curl | goal | program CPU | curl CPU | program peak |"));
    Print(QStringLiteral("|---|---:|---:|---:|---:|---:|---:|---|---:|---:|---:|"));
    // The call with six strings fills %4 to %9 in one pass; the kind and the peak follow as %10
    // and %11, wherever they stand in the row.
    Print(QStringLiteral("| %10 | %1 | %2 | %3 ms | %4 s | %5 s | %6 | %7 | %8 s | %9 s | %11 MB |")
              .arg(items).arg(pictures).arg(delayMs)
              .arg(S(mine), theirs > 0 ? S(theirs) : QStringLiteral("–"), ratio, verdict, S(Median(collectionCpu)),
                   curlCpu.empty() ? QStringLiteral("–") : S(Median(curlCpu)))
              .arg(kind == ItemPageKind::Taobao ? QStringLiteral("Taobao") : QStringLiteral("1688"))
              .arg(qRound(*std::max_element(collectionPeak.begin(), collectionPeak.end()))));
    if (!rerunLine.isEmpty())
        Print(rerunLine);
    return allOk ? 0 : 1;
}
