/*
 * Reads CPU time and memory use from Linux's /proc, afresh on each call. ReadStat serves the CPU
 * figures and StatusBytes the memory ones; DescendantCpuSeconds first takes a snapshot of the
 * processes and then follows parent links through it.
 */
#include "process_stats.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <unistd.h>

namespace {

struct ProcessLine {
    pid_t parent = 0;
    double cpuSeconds = 0;
};

// The fields of /proc/<pid>/stat after the command name, which may itself hold blanks and brackets.
bool ReadStat(const QString& path, ProcessLine& line)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return false;
    // Skips the bracket and the blank after it, which makes the state field 0.
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // state(0) ppid(1) ... utime(11) stime(12)
    if (fields.size() < 13)
        return false;
    static const double ticks = double(sysconf(_SC_CLK_TCK));
    line.parent = pid_t(fields[1].toLongLong());
    // At 100 ticks a second, 250 user and 50 system ticks give 3.0 seconds.
    line.cpuSeconds = double(fields[11].toLongLong() + fields[12].toLongLong()) / ticks;
    return true;
}

std::int64_t StatusBytes(const QByteArray& key)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& row : file.readAll().split('\n')) {
        if (row.startsWith(key)) {
            // A row of "VmRSS:", blanks and "1234 kB" leaves "1234", returned as 1,263,616 bytes.
            const QByteArray kilobytes = row.mid(key.size()).trimmed().split(' ').front();
            return kilobytes.toLongLong() * 1024;
        }
    }
    return -1;
}

} // namespace

double OwnCpuSeconds()
{
    ProcessLine line;
    return ReadStat(QStringLiteral("/proc/self/stat"), line) ? line.cpuSeconds : 0.0;
}

double DescendantCpuSeconds(const QList<pid_t>& except)
{
    QHash<pid_t, ProcessLine> processes;
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        bool number = false;
        const pid_t pid = pid_t(name.toLongLong(&number));
        ProcessLine line;
        // A process that ended since the listing cannot be read and is left out, as are names that
        // are not numbers.
        if (number && ReadStat(QStringLiteral("/proc/%1/stat").arg(name), line))
            processes.insert(pid, line);
    }
    const pid_t self = getpid();
    // The time of ended processes is not included, so the total can fall between two calls.
    double total = 0;
    for (auto it = processes.cbegin(); it != processes.cend(); ++it) {
        // Walk up to this process; a listed exception on the way leaves the process out.
        pid_t ancestor = it.value().parent;
        bool counted = !except.contains(it.key());
        // If this process is 100, its child 110 and that one's child 120, listing 110 leaves out
        // both. A parent not in the snapshot reads as 0 and ends the walk; the depth limit ends
        // one that runs in a circle.
        for (int depth = 0; counted && ancestor > 1 && ancestor != self && depth < 64; ++depth) {
            counted = !except.contains(ancestor);
            ancestor = processes.value(ancestor).parent;
        }
        if (counted && ancestor == self)
            total += it.value().cpuSeconds;
    }
    return total;
}

std::int64_t ResidentBytes()
{
    return StatusBytes("VmRSS:");
}

std::int64_t PeakResidentBytes()
{
    return StatusBytes("VmHWM:");
}

bool ResetPeakResident()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}
