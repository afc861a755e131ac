#pragma once

#include <QByteArrayView>

// The Java keyword table the tokenizer looks words up in. It exists once for
// the program. "enum" is a keyword only while the preference that asks for it
// is on; FillJavaKeywordTable switches between two prebuilt tables with one
// atomic store, so a scan on any thread sees one whole table or the other,
// never one half refilled.

enum class JavaEnumKeyword { Excluded, Included };

// The keyword code of an identifier-shaped word, or 0 when it is no keyword.
// A word of 32 bytes or more is never a keyword.
int LookupJavaKeyword(QByteArrayView word) noexcept;

// Chooses the table that the preference "Include 'enum' as a Java keyword"
// asks for. Until the first call "enum" is an identifier.
void FillJavaKeywordTable(JavaEnumKeyword enumKeyword) noexcept;
