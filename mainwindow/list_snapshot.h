#pragma once

#include "list_history.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The picture list kept between runs: written beside the settings file when the window closes,
// read back by 编辑 › 恢复上次的列表. The file is the user's to edit or break, so reading it
// trusts nothing: a file too large, not the program's, or with any row out of shape gives nothing.

// The longest file, row count and text that a read accepts.
inline constexpr qint64 kMaxListSnapshotBytes = 16 * 1024 * 1024;
inline constexpr int kMaxListSnapshotRows = 20000;
inline constexpr int kMaxListSnapshotText = 8192;

// The file's text for that state: its rows in their order with every column, the page they came
// from with the referrer policies that bind each picture, and the count beside the list.
QByteArray ListSnapshotText(const ListState& state);

// The state that text describes; nothing when it is damaged: not JSON of the program's version,
// over a cap, a row without its four texts, an address that is not a web address, a text with
// control characters, a page that is neither empty nor a web address.
std::optional<ListState> ListStateOfSnapshot(const QByteArray& text);

// Where the list is kept: beside the program's settings file.
QString ListSnapshotPath();

// Writes the state to the file whole or not at all (an earlier file stays when the write fails).
bool SaveListSnapshot(const QString& path, const ListState& state);

// The state kept in the file; nothing when there is none, it is larger than the cap or damaged.
std::optional<ListState> LoadListSnapshot(const QString& path);
