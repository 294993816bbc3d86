#pragma once

class QFile;

// Fills the empty file to, open for writing, with every byte of the file from, open for reading,
// from the start of each: a clone where the file system can share the bytes until one of the
// two is written (FICLONE), else a copy made by the kernel (copy_file_range), else a copy read
// and written here. Never a link: to stays a file of its own whatever later happens to from. to
// must not have been written through its buffer. A failure may leave part of the bytes in to.
bool CloneFileBytes(QFile& from, QFile& to);
