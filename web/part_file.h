#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>

// A file that could not be written: its path (a folder where no file could be made in it) and the
// system's words for why ("No space left on device"). Empty when nothing failed.
struct WriteFailure {
    QString path;
    QString error;
    bool failed() const { return !error.isEmpty(); }
};

// A file that takes a download's bytes as they arrive, under a hidden name of its own in the
// folder where the download goes (".dudeda-<random>.part", never a name the program gives a
// finished file), and stands under its final name only once it is whole. Removed when destroyed
// unless it was placed.
class PartFile final {
public:
    // Creates the file in the folder; isOpen() tells whether that worked.
    explicit PartFile(const QString& folder);
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    bool isOpen() const { return file_.isOpen(); }

    bool write(QByteArrayView bytes);
    // Fills the file, still empty, with the bytes of the file at from (CloneFileBytes): a file of
    // its own, never a link to from.
    bool fill(const QString& from);
    // Closes the file and puts it in the place of target, replacing a file of that name in one
    // step. A failure leaves target as it was; the part file is then removed with this object.
    bool place(const QString& target);

    // What failed first of making, writing and placing the file; empty while nothing did.
    const WriteFailure& failure() const { return failure_; }

private:
    QFile file_;
    bool failed_ = false;  // a write failed: the bytes are not whole
    WriteFailure failure_;
    bool placed_ = false;
};

// Moves the file at from to to, replacing a file that stands there, in one step. A failure tells
// the system's words for it in error, when given.
bool ReplaceFile(const QString& from, const QString& to, QString* error = nullptr);

// Puts a file of its own with the bytes of from in the place of target, in one step: a clone
// where the file system can, else a copy (CloneFileBytes), made under a part file's name and
// renamed over target once whole. Never a link: writing either file later leaves the other as
// it was, and the new file takes the permissions and group that its folder gives a new file. A
// failure leaves target as it was, and tells which file could not be written and why in failure,
// when given.
bool PlaceCopy(const QString& from, const QString& target, WriteFailure* failure = nullptr);
