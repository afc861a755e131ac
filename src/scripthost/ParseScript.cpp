/*
 * Reads a script file line by line and sorts it into code, named data sections, parameters and
 * included files. Lines whose first visible characters are "!!" are tags, which switch the Reader
 * between sections; other lines go to the open section. Code, language and includes are stored in
 * the CXParseScript of the file that holds them, while parameters and data go to one
 * CScriptFileValues shared by the whole include tree. An error is reported with its file and line
 * and stops the reading. PartsInEngineOrder then flattens the tree, includes first.
 */
#include "scripthost/ParseScript.h"

#include "base/FolderLayout.h"
#include "base/OutputWriter.h"
#include "platform/PathHelpers.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

bool IsSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

struct SourceLine {
    QString text;
    // CR, LF or CR LF as the file has it; empty on a last line without one.
    QString lineEnd;
};

// Splits the text at CR, LF or CR LF, as the format's line reader does.
std::vector<SourceLine> SplitLines(const QString& text)
{
    std::vector<SourceLine> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        const qsizetype end = i;
        // CR LF is one line end. In "a\r\nb" the index moves from 1 to 2, the line is "a" with
        // both characters as its end, and the next line starts at 3.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        lines.push_back({ text.mid(start, end - start), text.mid(end, i + 1 - end) });
        start = i + 1;
    }
    // A text that ends with a line end leaves start at its size, so no empty extra line is added.
    if (start < text.size())
        lines.push_back({ text.mid(start), QString() });
    return lines;
}

// A cursor over the rest of a tag line: words, '=' values and quoted values
// with the format's rules (a backslash protects the next quote or backslash and
// stays in the value).
class TagCursor {
public:
    TagCursor(const QString& line, qsizetype position)
        : m_line(line)
        , m_position(position)
    {
    }

    void SkipSpace()
    {
        while (m_position < m_line.size() && IsSpace(m_line.at(m_position)))
            ++m_position;
    }

    // Stops only at white space, so an '=' that touches the word becomes part of it. Empty at the
    // end of the line.
    QString Word()
    {
        SkipSpace();
        const qsizetype start = m_position;
        while (m_position < m_line.size() && !IsSpace(m_line.at(m_position)))
            ++m_position;
        return m_line.mid(start, m_position - start);
    }

    // The tag name ends at '=' as well as at white space.
    QString TagName()
    {
        SkipSpace();
        const qsizetype start = m_position;
        while (m_position < m_line.size() && !IsSpace(m_line.at(m_position)) && m_line.at(m_position) != u'=')
            ++m_position;
        return m_line.mid(start, m_position - start);
    }

    // "= value"; empty without the equals sign.
    QString Value()
    {
        SkipSpace();
        if (m_position >= m_line.size() || m_line.at(m_position) != u'=')
            return {};
        ++m_position;
        return QuotedOrWord();
    }

    // Either quote character may open a value, and only the same one closes it. Without a closing
    // quote the value runs to the end of the line.
    QString QuotedOrWord()
    {
        SkipSpace();
        if (m_position >= m_line.size())
            return {};
        const QChar quote = m_line.at(m_position);
        if (quote != u'"' && quote != u'\'')
            return Word();
        const qsizetype start = ++m_position;
        while (m_position < m_line.size() && m_line.at(m_position) != quote) {
            const QChar c = m_line.at(m_position);
            // Steps over the backslash here and the protected character below. The text "a\"b" in
            // its quotes gives the four characters a\"b, backslash included; a backslash before
            // any other character is an ordinary one.
            if (c == u'\\' && m_position + 1 < m_line.size()
                && (m_line.at(m_position + 1) == quote || m_line.at(m_position + 1) == u'\\'))
                ++m_position;
            ++m_position;
        }
        const QString value = m_line.mid(start, m_position - start);
        if (m_position < m_line.size())
            ++m_position; // the closing quote
        return value;
    }

private:
    // A reference, so the line must outlive the cursor.
    const QString& m_line;
    qsizetype m_position;
};

QString LanguageNotRecognized(const QString& language)
{
    return u"Language \""_s + language + u"\" not recognized"_s;
}

QString NotAScriptFile(const QString& file)
{
    return u"\""_s + file + u"\" is not a valid script file"_s;
}

} // namespace

// The state of reading one file; it ends at the first report.
class CXParseScript::Reader {
public:
    Reader(CXParseScript& script, CScriptFileValues& values, QStringList& openFiles)
        : m_script(script)
        , m_values(values)
        , m_openFiles(openFiles)
    {
    }

    bool Run(const std::vector<SourceLine>& lines)
    {
        for (const SourceLine& line : lines) {
            ++m_lineNumber;
            // A line end counts as one character, even CR LF, so the limit does not depend on the
            // file's line-end style.
            const qsizetype length = line.text.size() + (line.lineEnd.isEmpty() ? 0 : 1);
            if (length >= MaxLineLength)
                Report(u"Line too long.  Maximum length is 4095 characters."_s);
            HandleLine(line);
            if (m_failed)
                return false;
        }
        // A section still open at the end of the file is an error, reported at the last line.
        if (m_inScript)
            Report(u"Missing '/script' tag."_s);
        else if (m_inData)
            Report(u"Missing '/data' tag."_s);
        return !m_failed;
    }

private:
    // Only records the failure; it does not leave the caller, so each caller must itself avoid
    // going on with bad input.
    void Report(const QString& message)
    {
        ReportFileLineMessage(message, m_lineNumber, m_script.m_path);
        m_failed = true;
    }

    void HandleLine(const SourceLine& line)
    {
        const QString& text = line.text;
        qsizetype position = 0;
        while (position < text.size() && IsSpace(text.at(position)))
            ++position;
        // Tested before the section flags, so a tag is recognised inside script and data sections
        // too and never becomes part of their text.
        if (!text.mid(position, 2).startsWith(u"!!"_s)) {
            // The code keeps the file's own line ends, so that a function's
            // source text reads as the file does; a last line without one
            // still ends its line.
            if (m_inScript)
                m_script.m_scriptText += text + (line.lineEnd.isEmpty() ? u"\n"_s : line.lineEnd);
            else if (m_inData)
                m_dataText += text + u"\r\n"_s;
            // Lines outside both sections are skipped, which leaves room for free text between
            // tags.
            return;
        }
        TagCursor cursor(text, position + 2);
        // Tag names match in any case. A tag that fits none of the branches below is ignored.
        const QString tag = cursor.TagName().toLower();
        if (tag == u"language")
            SetLanguage(cursor.Value());
        else if (tag == u"param") {
            // Read in a statement of its own because both reads move the same cursor and C++ does
            // not fix the order in which arguments are evaluated.
            const QString name = cursor.Word();
            m_values.params.insert(name, cursor.Value());
        } else if (tag == u"include")
            Include(cursor.QuotedOrWord());
        else if (tag == u"script")
            OpenScript(cursor);
        else if (tag == u"/script") {
            if (!m_inScript)
                Report(u"Missing 'script' tag."_s);
            m_inScript = false;
        } else if (tag == u"data")
            OpenData(cursor.Word());
        else if (tag == u"/data") {
            if (!m_inData)
                Report(u"Missing 'data' tag."_s);
            m_inData = false;
            // Data is stored only at its closing tag, so an unclosed section leaves nothing in the
            // shared values.
            m_values.data.insert(m_dataName, m_dataText);
        }
    }

    void SetLanguage(const QString& value)
    {
        // An empty value keeps the language set before; the check below then tests that one.
        if (!value.isEmpty())
            m_script.m_language = value;
        if (!IsKnownLanguage(m_script.m_language))
            Report(LanguageNotRecognized(m_script.m_language));
    }

    void OpenScript(TagCursor& cursor)
    {
        if (cursor.Word().compare(u"language"_s, Qt::CaseInsensitive) == 0) {
            SetLanguage(cursor.Value());
            if (m_failed)
                return;
        }
        if (m_inScript || m_inData)
            Report(u"Illegal 'script' tag."_s);
        else if (!m_script.m_scriptText.isEmpty())
            Report(u"Only one 'script' tag per script file is allowed."_s);
        else {
            m_inScript = true;
            m_script.m_firstScriptLine = m_lineNumber + 1;
        }
    }

    void OpenData(const QString& name)
    {
        if (m_inScript || m_inData) {
            Report(u"Illegal 'data' tag."_s);
            return;
        }
        m_dataText.clear();
        m_dataName = name;
        if (name.isEmpty())
            Report(u"Data tag requires a name."_s);
        m_inData = true;
    }

    void Include(const QString& written)
    {
        const qsizetype dot = written.lastIndexOf(u'.');
        // Only the last extension counts, in any case: "a.SCRIPT" passes, "a.script.bak" does not.
        if (dot < 0 || written.mid(dot).compare(u".script"_s, Qt::CaseInsensitive) != 0) {
            Report(NotAScriptFile(written));
            return;
        }
        // Includes are found from the Tools folder, not from the folder of the including file.
        const QString fullPath = platform::PathHelpers::Join(
            GetToolsFolder(), platform::PathHelpers::NormalizeSeparators(written));
        const std::optional<QString> found = platform::PathHelpers::FindProgramFile(fullPath);
        if (!found || QFileInfo(*found).isDir()) {
            Report(NotAScriptFile(fullPath));
            return;
        }
        // A file that includes itself, directly or through others, would be
        // read for ever; it is an error of the including line.
        const QString identity = QFileInfo(*found).canonicalFilePath();
        // The list holds only the files being read at this moment, from the outermost to this one,
        // so the same file may still be included twice side by side. Canonical paths make
        // different spellings of one file equal.
        if (m_openFiles.contains(identity)) {
            Report(u"\""_s + written + u"\" includes itself"_s);
            return;
        }
        auto include = std::make_unique<CXParseScript>();
        const bool ok = include->ParseFile(*found, m_values, m_openFiles);
        m_script.m_includes.push_back(std::move(include));
        // The nested reader has already reported the error at its own file and line, so only the
        // flag is passed on.
        if (!ok)
            m_failed = true;
    }

    CXParseScript& m_script;
    CScriptFileValues& m_values;
    QStringList& m_openFiles;
    int m_lineNumber = 0;
    bool m_failed = false;
    bool m_inScript = false;
    bool m_inData = false;
    QString m_dataName;
    QString m_dataText;
};

bool CXParseScript::ParseFile(const QString& path, CScriptFileValues& values)
{
    QStringList openFiles;
    return ParseFile(path, values, openFiles);
}

bool CXParseScript::ParseFile(const QString& path, CScriptFileValues& values, QStringList& openFiles)
{
    m_path = path;
    QFile file(path);
    // A file that cannot be opened counts as one without content: no message, and the result is
    // success.
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QString text = platform::TextCodec::Decode(file.readAll()).text;
    const QString identity = QFileInfo(path).canonicalFilePath();
    // Must be on the list before Run, where the includes are checked against it, and must come off
    // afterwards so that a later sibling may include this file again.
    openFiles.append(identity);
    Reader reader(*this, values, openFiles);
    const bool ok = reader.Run(SplitLines(text));
    openFiles.removeLast();
    return ok;
}

bool CXParseScript::IsKnownLanguage(const QString& language)
{
    static const QStringList known { u"javascript"_s, u"jscript"_s, u"vbscript"_s, u"python"_s, u"perl"_s };
    // An empty name means that no language was stated and is accepted.
    return language.isEmpty() || known.contains(language.toLower());
}

std::vector<const CXParseScript*> CXParseScript::PartsInEngineOrder() const
{
    std::vector<const CXParseScript*> parts;
    CollectParts(parts);
    return parts;
}

void CXParseScript::CollectParts(std::vector<const CXParseScript*>& parts) const
{
    // Includes go before the file that names them, so their code reaches the engine first. If A
    // includes B and C, and B includes D, the order is D, B, C, A. The pointers stay valid only
    // while the root object lives, since each file owns its includes.
    for (const auto& include : m_includes)
        include->CollectParts(parts);
    parts.push_back(this);
}
