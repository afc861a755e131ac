#pragma once

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <optional>
#include <vector>

// A template function (kind Function) or parser (kind Parser) that calls
// and line starts are matched against.
struct CCALParser {
    enum class Kind { Parser, Function };
    Kind kind = Kind::Function;
    QString generatedName;
    QString pattern;
    bool isRegex = false;
    int endNumber = 0; // -1: block by indentation; other non-zero: to the end of the file
    int useCount = 1;
    QString endExpression; // empty: the rest of the line
    QRegularExpression match; // wildcard patterns are turned into one too
    QString matched; // the text the last match took
};

// The functions, parsers and definitions a compilation knows: its own and,
// through the parent table, those of the libraries loaded before it, which
// are tried after its own. Used on one thread.
class CCALNameTable {
public:
    void SetParent(CCALNameTable* parent) noexcept { m_parent = parent; }

    void Define(const QString& name, const QString& value) { m_definitions.insert(name, value); }
    std::optional<QString> FindDefinition(const QString& name) const;

    // A later function or parser hides an earlier one with the same pattern.
    void Add(CCALParser record);
    // A function called by its name or any longer name that begins with it,
    // whatever the case.
    void AddFunction(const QString& name);
    // Every function the JScript text declares becomes callable by name.
    void RegisterFunctions(const QString& jscript);
    // The first function or parser that matches the text at the position
    // (regular expressions there, wildcards on the rest of its line); it
    // keeps the text it matched.
    CCALParser* FindParser(const QString& text, qsizetype at);

private:
    CCALNameTable* m_parent = nullptr;
    QHash<QString, QString> m_definitions;
    std::vector<CCALParser> m_parsers; // newest first
};
