#pragma once

#include <QString>

#include <cstdio>

// What the command line prints, made safe for a terminal. Page titles and addresses come from
// hostile pages: an escape sequence in them could clear the screen, move the cursor over earlier
// lines, set the window's title, or turn the text around. Every character that a terminal or a
// bidirectional text layout acts on is printed as U+FFFD (�) instead: the C0 controls but the tab,
// DEL, the C1 controls, and the bidirectional controls (U+061C, U+200E, U+200F, U+202A–U+202E,
// U+2066–U+2069). The tab stays: it moves the cursor to the next column and nothing more, and the
// program's own lines use it between their fields.

// The line with every such character replaced; line breaks in it are replaced too, so that it
// stays one line.
QString TerminalLine(const QString& line);

// The text's lines each made safe (TerminalLine), its line breaks ("\n") kept.
QString TerminalText(const QString& text);

// Writes TerminalLine(line) and a line break, and flushes the stream.
void PrintLine(std::FILE* stream, const QString& line);

// Writes TerminalText(text) and flushes the stream.
void PrintText(std::FILE* stream, const QString& text);

// Qt's messages (warnings of the libraries, of the browser engine) go to standard error through
// PrintLine from now on.
void PrintQtMessagesSafely();
