#include "file_clone.h"

#include <QByteArray>
#include <QFile>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

constexpr qint64 kCopyChunk = 256 * 1024;

bool CopyThroughBuffer(QFile& from, QFile& to)
{
    while (!from.atEnd()) {
        const QByteArray chunk = from.read(kCopyChunk);
        if (chunk.isEmpty() || to.write(chunk) != chunk.size())
            return false;
    }
    return from.error() == QFileDevice::NoError && to.flush();
}

#ifdef Q_OS_LINUX
enum class KernelCopy { Done, Failed, Unavailable };

// The bytes cloned or copied inside the kernel; Unavailable when neither works between these two
// files (another file system, an old kernel, a file system without them) and nothing was written.
KernelCopy CopyInKernel(int from, int to)
{
    if (::ioctl(to, FICLONE, from) == 0)
        return KernelCopy::Done;
    bool wrote = false;
    for (;;) {
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, std::size_t(kCopyChunk) * 16, 0);
        if (copied == 0)
            return KernelCopy::Done;
        if (copied > 0) {
            wrote = true;
            continue;
        }
        if (errno == EINTR)
            continue;
        const bool unavailable = errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL
            || errno == EBADF || errno == EPERM;
        return !wrote && unavailable ? KernelCopy::Unavailable : KernelCopy::Failed;
    }
}
#endif

} // namespace

bool CloneFileBytes(QFile& from, QFile& to)
{
    if (!from.isOpen() || !to.isOpen() || !from.seek(0))
        return false;
#ifdef Q_OS_LINUX
    // Both files stand at their starts: nothing was read through from's buffer, nor written
    // through to's.
    switch (CopyInKernel(from.handle(), to.handle())) {
    case KernelCopy::Done: return true;
    case KernelCopy::Failed: return false;
    case KernelCopy::Unavailable: break;
    }
    if (!from.seek(0) || ::lseek(to.handle(), 0, SEEK_SET) != 0 || ::ftruncate(to.handle(), 0) != 0)
        return false;
#endif
    return CopyThroughBuffer(from, to);
}
