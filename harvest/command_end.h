#pragma once

// How a command of the window ended.
enum class CommandEnd {
    Nothing,    // there was nothing to do: the list was not touched
    Done,       // the list shows what the command found
    Cancelled,  // the user cancelled: the list is to stand as before the command
    Failed,     // an error ended it, and has been told; the list may show part of what it found
};
