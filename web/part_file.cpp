#include "part_file.h"

#include "file_clone.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cstdio>
#endif

namespace {

constexpr int kNameAttempts = 16;

QString PartName(const QString& folder)
{
    return folder + QStringLiteral("/.dudeda-%1.part").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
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

bool PartFile::fill(const QString& from)
{
    if (!file_.isOpen() || failed_ || file_.pos() != 0)
        return false;
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        failed_ = true;
        failure_ = {from, source.errorString()};
    } else if (errno = 0; !CloneFileBytes(source, file_)) {
        // The kernel's copy tells its reason by errno; a copy made here, by the file.
        const int error = errno;
        failed_ = true;
        failure_ = {file_.fileName(), file_.error() != QFileDevice::NoError || error == 0 ? file_.errorString()
                                                                                        : qt_error_string(error)};
    }
    return !failed_;
}

bool PlaceCopy(const QString& from, const QString& target, WriteFailure* failure)
{
    PartFile copy(QFileInfo(target).path());
    if (copy.fill(from) && copy.place(target))
        return true;
    if (failure) {
        *failure = copy.failure();
        // The part file held the target's bytes: the failure names the target.
        if (QFileInfo(failure->path).fileName().startsWith(QLatin1String(".dudeda-")))
            failure->path = target;
    }
    return false;
}
