#include "part_file.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cstdio>
#include <unistd.h>
#endif

namespace {

constexpr int kNameAttempts = 16;
constexpr qint64 kCopyChunk = 256 * 1024;

QString PartName(const QString& folder)
{
    return folder + QStringLiteral("/.dudeda-%1.part").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

bool HardLink(const QString& from, const QString& to)
{
#ifdef Q_OS_WIN
    return CreateHardLinkW(reinterpret_cast<const wchar_t*>(to.utf16()), reinterpret_cast<const wchar_t*>(from.utf16()),
                           nullptr)
        != 0;
#else
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

} // namespace

bool ReplaceFile(const QString& from, const QString& to, QString* error)
{
#ifdef Q_OS_WIN
    const bool moved = MoveFileExW(reinterpret_cast<const wchar_t*>(from.utf16()),
                                   reinterpret_cast<const wchar_t*>(to.utf16()),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)
        != 0;
    if (!moved && error)
        *error = qt_error_string(int(GetLastError()));
#else
    // rename() replaces the target in one step: no moment without a whole file under its name.
    const bool moved = std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    if (!moved && error)
        *error = qt_error_string(errno);
#endif
    return moved;
}

PartFile::PartFile(const QString& folder)
{
    if (!QFileInfo(folder).isDir()) {
        failure_ = {folder, qt_error_string(QFileInfo::exists(folder) ? ENOTDIR : ENOENT)};
        return;
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        file_.setFileName(PartName(folder));
        // NewOnly never opens a file that stands there already; the new file gets the usual
        // permissions of the user's files, as the finished picture should.
        if (file_.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return;
        if (!file_.exists())
            break;  // not for want of a free name: the folder takes no file
    }
    failure_ = {folder, file_.errorString()};
    // Never a name that belongs to another file: this object removes its file when it ends.
    file_.setFileName(QString());
}

PartFile::~PartFile()
{
    if (file_.isOpen())
        file_.close();
    if (!file_.fileName().isEmpty() && !placed_)
        file_.remove();
}

bool PartFile::write(QByteArrayView bytes)
{
    if (!file_.isOpen() || failed_)
        return false;
    // A write that the file system takes in part is followed by one for the rest: that one fails
    // with the system's reason (a full disk), which the partial one does not tell.
    while (!bytes.isEmpty()) {
        const qint64 written = file_.write(bytes.data(), bytes.size());
        if (written <= 0) {
            failed_ = true;
            failure_ = {file_.fileName(), file_.errorString()};
            break;
        }
        bytes = bytes.sliced(written);
    }
    return !failed_;
}

bool PartFile::place(const QString& target)
{
    if (!file_.isOpen() || failed_ || placed_)
        return false;
    file_.close();
    if (file_.error() != QFileDevice::NoError) {
        failure_ = {file_.fileName(), file_.errorString()};
        return false;
    }
    if (QString error; !ReplaceFile(file_.fileName(), target, &error)) {
        failure_ = {target, error};
        return false;
    }
    placed_ = true;
    return true;
}

bool PlaceCopy(const QString& from, const QString& target, WriteFailure* failure)
{
    const auto failed = [failure](const WriteFailure& why) {
        if (failure)
            *failure = why;
        return false;
    };
    const QString folder = QFileInfo(target).path();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString link = PartName(folder);
        if (HardLink(from, link)) {
            QString error;
            const bool placed = ReplaceFile(link, target, &error);
            // Where target is a link to the same file already, rename() leaves both names.
            QFile::remove(link);
            return placed || failed({target, error});
        }
        if (!QFileInfo::exists(link))
            break;  // no link here (another file system, or none allowed): a copy
    }
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return failed({from, source.errorString()});
    PartFile copy(folder);
    while (copy.isOpen() && !source.atEnd()) {
        const QByteArray chunk = source.read(kCopyChunk);
        if (chunk.isEmpty())
            return failed({from, source.errorString()});
        if (!copy.write(chunk))
            break;
    }
    // The copy's failure names the target, whose bytes the part file held.
    return copy.place(target) || failed({copy.failure().path == folder ? folder : target, copy.failure().error});
}
