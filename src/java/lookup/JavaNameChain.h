#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The names of the selection before a caret in Java text, read right to
// left and kept in left-to-right order: "a.b(x).c" gives a, b, c and
// "new Foo().bar" gives new, Foo, bar. Brackets that do not balance give a
// short or empty chain, never an error. Any thread.

// The chain of the text between a statement's start and the caret.
QStringList BuildNameChain(const QString& statementText);

// The offset of the close word that balances the text's first open word
// (comments, strings and characters skipped), or none.
std::optional<qsizetype> FindMatchingClose(QStringView text, QChar close, QChar open);

// The offset of the last '{' or ';' before `caret` that is not inside a
// comment, a string or a character literal; none when there is none.
std::optional<qsizetype> FindStatementStart(QStringView text, qsizetype caret);
