#pragma once

#include <QString>

// The words that tell how a command ended when it was cancelled.

// A harvest or an item command that was cancelled: the list stands as before it.
QString CancelledListMessage();

// The closing message of a cancelled command: the text with a last line saying so, unless the
// text already says it was cancelled.
QString WithCancelNote(const QString& text);

