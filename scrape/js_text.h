#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

// Pieces of script text (JavaScript and JSON) that the page readers share. The text is read, never
// run.

// The value of a hexadecimal digit (0-9, a-f, A-F); -1 for any other character.
int HexDigitValue(QChar c);

// Whether the character may stand in a script name: A-Z, a-z, 0-9, "_", "$" and any other letter
// or digit.
bool IsScriptNameCharacter(QChar c);

// How a reader takes a quoted string. Every reader reads \uXXXX, \n, \r and \t, and any other
// escaped character as itself ("\/", "\"", "\\"); an escape of too few hex digits is read that way
// too ("\u12" gives "u12").
struct ScriptStringRules {
    // The line breaks that end a string unclosed where they stand in the text unescaped.
    enum class BreaksEnd { None, LineFeed, Either };
    // What the reader knows beyond the escapes above.
    enum class Escapes {
        Basic,
        Hex,  // \xHH, and a backslash before a line feed continues the line
        All,  // \xHH, \b, \f, \v, \0, and a backslash before a line break (LF, CR or CR LF) continues the line
    };
    BreaksEnd breaksEnd = BreaksEnd::None;
    Escapes escapes = Escapes::Basic;
};

// Reads the quoted string whose opening quote stands at the position into out, its escapes read by
// the rules; returns the position after its closing quote, or -1 when the text or a line that
// ends it (by the rules) comes first, with out holding what was read up to there.
qsizetype ReadScriptString(QStringView text, qsizetype at, QString& out, ScriptStringRules rules);
