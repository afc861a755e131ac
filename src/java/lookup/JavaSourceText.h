#pragma once

#include "platform/grammar/ParseToken.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// A Java source as the parser reads it (UTF-8 bytes) beside the places
// scripts and editors count in (lines from 0, characters in UTF-16 units),
// so that a token's byte column becomes the character index an editor
// takes, and an editor's caret becomes the byte column the parse compares.
// Read-only once made; any thread.
class CJavaSourceText {
public:
    explicit CJavaSourceText(const QString& text);

    const QByteArray& Bytes() const noexcept { return m_bytes; }
    // The UTF-16 column of a byte column on a line counted from 1.
    int CharacterIndex(int line, int byteColumn) const;
    // The byte column of a UTF-16 column on a line counted from 1; a column
    // past the line's end gives the line's byte length.
    int ByteColumn(int line, int characterIndex) const;

private:
    QByteArray LineBytes(int line) const;

    QByteArray m_bytes;
    std::vector<int> m_lineStarts; // byte offset of each line's first byte, line 1 first
};

// The text of a Java source file as an editor would show it (its encoding
// detected as documents detect it); none when it cannot be read or is far
// larger than any source.
std::optional<QString> ReadJavaSourceFile(const QString& path);

QString TokenText(const CParseToken* token);

// Walks a parameter chain: a type slot and its name slot, pair by pair; a
// type without a name ends the walk.
template <class Visit> void ForEachParameter(const CParseToken* firstType, Visit&& visit)
{
    for (const CParseToken* type = firstType; type && type->next; type = type->next->next)
        visit(*type, *type->next);
}
