#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

// The named parameters and data blocks that `.script` files hand to their
// script's Host object. The site owns one; every file it parses (the root and
// each include) adds to it, a later name replacing an earlier one.
struct CScriptFileValues {
    QHash<QString, QString> params;
    QHash<QString, QString> data;
};

// One parsed `.script` file: its language, the text of its one script block
// with the file line on which that text starts, and the parsed files it
// includes, in the order of their include lines. Errors are written to the
// output panel as "File "…" Line n: …" lines and make ParseFile return false.
// Created by the script site for the file it loads and by ParseFile for each
// include; used on the thread that parses it and immutable afterwards.
class CXParseScript {
public:
    // The line limit of the format: a line with its line end (one character)
    // must stay below this length.
    static constexpr int MaxLineLength = 4095;

    CXParseScript() = default;
    CXParseScript(const CXParseScript&) = delete;
    CXParseScript& operator=(const CXParseScript&) = delete;

    // Reads the file into this object and its parameters and data blocks into
    // `values`. True when read without error, and also when the file cannot be
    // opened (an empty script; callers check existence first).
    bool ParseFile(const QString& path, CScriptFileValues& values);

    // Whether a language value names a language this format accepts (empty
    // means the default, JScript).
    static bool IsKnownLanguage(const QString& language);

    QString Type() const { return QStringLiteral("ParseScript"); }
    const QString& Path() const { return m_path; }
    const QString& Language() const { return m_language; }
    const QString& ScriptText() const { return m_scriptText; }
    int FirstScriptLine() const { return m_firstScriptLine; }
    const std::vector<std::unique_ptr<CXParseScript>>& Includes() const { return m_includes; }

    // Every part in the order an engine gets them: each include's parts depth
    // first, in include order, then this file itself last.
    std::vector<const CXParseScript*> PartsInEngineOrder() const;

private:
    class Reader;
    bool ParseFile(const QString& path, CScriptFileValues& values, QStringList& openFiles);
    void CollectParts(std::vector<const CXParseScript*>& parts) const;

    std::vector<std::unique_ptr<CXParseScript>> m_includes;
    int m_firstScriptLine = 0; // file line (from 1) of the line after the script tag; 0 without one
    QString m_path;
    QString m_language; // as written; empty means JScript
    QString m_scriptText; // the block's lines, each ended by CR LF
};
