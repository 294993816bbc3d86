#include "part_file.h"

#include "file_clone.h"

#include <QFileInfo>
#include <QRandomGenerator>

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

bool ReplaceFile(const QString& from, const QString& to)
{
#ifdef Q_OS_WIN
    return MoveFileExW(reinterpret_cast<const wchar_t*>(from.utf16()), reinterpret_cast<const wchar_t*>(to.utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)
        != 0;
#else
    // rename() replaces the target in one step: no moment without a whole file under its name.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

PartFile::PartFile(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        file_.setFileName(PartName(folder));
        // NewOnly never opens a file that stands there already; the new file gets the usual
        // permissions of the user's files, as the finished picture should.
        if (file_.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return;
        if (!file_.exists())
            break;  // not for want of a free name: the folder takes no file
    }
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
    if (file_.write(bytes.data(), bytes.size()) != bytes.size())
        failed_ = true;
    return !failed_;
}

bool PartFile::place(const QString& target)
{
    if (!file_.isOpen() || failed_ || placed_)
        return false;
    file_.close();
    if (file_.error() != QFileDevice::NoError || !ReplaceFile(file_.fileName(), target))
        return false;
    placed_ = true;
    return true;
}

bool PartFile::fill(const QString& from)
{
    if (!file_.isOpen() || failed_ || file_.pos() != 0)
        return false;
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly) || !CloneFileBytes(source, file_))
        failed_ = true;
    return !failed_;
}

bool PlaceCopy(const QString& from, const QString& target)
{
    PartFile copy(QFileInfo(target).path());
    return copy.fill(from) && copy.place(target);
}
