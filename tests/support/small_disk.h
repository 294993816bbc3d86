#pragma once

// A small file system of the test's own (tmpfs), mounted on a temporary folder for the scope, to
// see what a full disk does. Only root may mount: elsewhere isMounted() is false and the test
// skips.

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#endif

class SmallDisk {
public:
    // sizeOption as tmpfs takes it: "16k".
    explicit SmallDisk(const char* sizeOption)
    {
#ifdef Q_OS_LINUX
        const QByteArray options = QByteArray("size=") + sizeOption;
        mounted_ = dir_.isValid()
            && ::mount("dudeda-small-disk", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, options.constData()) == 0;
#else
        Q_UNUSED(sizeOption);
#endif
    }
    ~SmallDisk()
    {
#ifdef Q_OS_LINUX
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
#endif
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return mounted_; }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};
