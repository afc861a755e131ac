#pragma once

#include <QString>
#include <QStringView>

// Text that becomes part of a recorded or generated script enters it only
// through these: backslash, double quote and every character that could end
// the literal or the line are escaped (\\, \", \t, \n, \r, \uXXXX for the
// other control characters and the line and paragraph separators), so a
// file name, a find text or typed text never becomes code. Both script
// languages read the escapes the same way.

// The escaped text without the quotes around it.
QString ScriptStringText(QStringView text);
// The text as a string literal between double quotes.
QString ScriptStringLiteral(QStringView text);
