/*
 * Cuts template text into tokens and tracks where in which file reading stands. PushSource
 * resolves a path, reads the file and hands it to PushText, which puts it on the stack; NextToken
 * reads the top source and, at its end, has EndSource drop it and goes on in the one below.
 * Characters and commands are returned to the caller, while line breaks go straight into the
 * emitter. MoveTo counts the lines that Warn and NotePosition report, so a line break passed in
 * another way would be missed. A source must be open when NextToken is called.
 */
#include "scripthost/cal/CalReader.h"

#include "scripthost/cal/CalCompiler.h"
#include "scripthost/cal/CalEmitter.h"
#include "scripthost/cal/CalMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

bool IsLineBreak(QChar c) noexcept
{
    return c == u'\r' || c == u'\n';
}

} // namespace

// A folder fails the isFile test. An empty file gives an empty string, which PushSource tells
// apart from an unreadable one.
std::optional<QString> ReadCalFile(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

CCALReader::CCALReader(CCALEmitter& emitter, CCALMessageLog& log)
    : m_emitter(emitter)
    , m_log(log)
{
}

void CCALReader::Warn(const QString& message)
{
    // Text pushed without a path is reported under CalCodeSegmentName.
    const QString path = m_sources.empty() ? m_compiledPath : Source().path;
    m_log.ReportAt(message, Line(), path.isEmpty() ? CalCodeSegmentName.toString() : path);
}

void CCALReader::NotePosition()
{
    m_emitter.EmitPositionComment(m_sources.empty() ? QString() : Source().path, Line());
}

void CCALReader::FlushText(CalToken code)
{
    m_emitter.FlushText(code);
    NotePosition();
}

void CCALReader::MoveTo(qsizetype position)
{
    CCALSource& source = Source();
    // A CR before an LF is left for the LF to count, so a pair is one line even when two moves
    // split it: passing `a\r\n` adds 1 to the line and sets lineStart to 3. A position behind the
    // current one is set without counting back.
    for (qsizetype at = source.position; at < position && at < source.text.size(); ++at) {
        const QChar c = source.text[at];
        if (c == u'\n' || (c == u'\r' && (at + 1 >= source.text.size() || source.text[at + 1] != u'\n'))) {
            ++source.line;
            source.lineStart = at + 1;
        }
    }
    source.position = position;
}

// Gives the first table entry whose word and following character both fit, and sets `length` for
// it alone; CalToken::End means no keyword.
CalToken CCALReader::KeywordAt(qsizetype at, qsizetype& length) const
{
    struct Keyword {
        QStringView word;
        CalToken code;
        bool anyCase;
        bool needsBlank;
    };
    static const Keyword keywords[] = {
        { u"define", CalToken::Define, false, false },
        { u"parser", CalToken::Parser, false, true },
        { u"script", CalToken::Script, false, true },
        { u"parse", CalToken::Parse, true, false },
        { u"depends", CalToken::Depends, true, false },
        { u"end", CalToken::EndBlock, true, false },
        { u"foreach", CalToken::Foreach, false, false },
        { u"if", CalToken::If, false, false },
        { u"elseif", CalToken::ElseIf, false, false },
        { u"else", CalToken::Else, false, true },
        { u"open", CalToken::Open, false, false },
        { u"close", CalToken::Close, false, false },
        { u"function", CalToken::Function, false, true },
        { u"set", CalToken::Set, false, false },
        { u"include", CalToken::Include, false, false },
        { u"load", CalToken::Load, false, false },
        { u"indent", CalToken::Indent, false, false },
    };
    const QString& text = Source().text;
    for (const Keyword& keyword : keywords) {
        const QStringView here = QStringView(text).mid(at, keyword.word.size());
        if (here.compare(keyword.word, keyword.anyCase ? Qt::CaseInsensitive : Qt::CaseSensitive) != 0)
            continue;
        const qsizetype after = at + keyword.word.size();
        const QChar follow = after < text.size() ? text[after] : QChar();
        const bool blank = follow.isSpace();
        const bool ends = after >= text.size();
        // The following character keeps longer names apart: `if(` is a keyword, `iffy` is not.
        // `end` is also accepted as the last word of the text, where a keyword that needs a blank,
        // such as `else`, is not.
        const bool follows = keyword.code == CalToken::EndBlock ? blank || ends
            : keyword.needsBlank                                ? blank
                                                                : blank || follow == u'(';
        if (follows) {
            length = keyword.word.size();
            return keyword.code;
        }
    }
    return CalToken::End;
}

CCALToken CCALReader::NextToken()
{
    for (;;) {
        // Taken anew on each turn: EndSource removes the source these references point into before
        // the loop goes on.
        CCALSource& source = Source();
        const QString& text = source.text;
        const qsizetype s = source.position;
        const QChar c = s < text.size() ? text[s] : QChar();
        const QChar r = s + 1 < text.size() ? text[s + 1] : QChar();
        qsizetype t = s;
        if (c == m_escapes.escape && (r == m_escapes.command || r == m_escapes.variable)) {
            // Reading stops on the escaped character itself, which the caller still has to take.
            source.position = s + 1;
            source.firstToken = false;
            return { CalToken::EscapedCharacter };
        }
        if (s < text.size() && c == m_escapes.command) {
            source.firstToken = false;
            if (r == m_escapes.command) {
                source.position = s + 2;
                return { CalToken::LineComment };
            }
            if (r == u'*') {
                source.position = s + 2;
                return { CalToken::BlockComment };
            }
            if (r == u'{') {
                source.position = s + 1;
                return { CalToken::Statement };
            }
            // With a namespace in force its character and the one after it are passed too: for
            // namespace `x`, the keyword in `#x.if (` is looked for 3 characters after the
            // escape's position, without it 1.
            const qsizetype n = !m_namespace.isNull() && r == m_namespace ? s + 3 : s + 1;
            qsizetype length = 0;
            if (const CalToken code = KeywordAt(n, length); code != CalToken::End) {
                source.position = n + length;
                return { code };
            }
            if (r.isLetter()) {
                source.position = s + 1;
                return { CalToken::CallByName };
            }
            // No command follows, so the escape is passed over and the character after it is read
            // in its place.
            t = s + 1;
        } else if (c == m_escapes.variable
            && (r.isLetter() || r == u'_' || r == u'.' || r == u'(' || r == u'[' || r == u'{')) {
            source.firstToken = false;
            return { CalToken::Reference };
        }
        const QChar at = t < text.size() ? text[t] : QChar();
        const QChar after = t + 1 < text.size() ? text[t + 1] : QChar();
        if (at == m_escapes.escape && t < text.size() && IsLineBreak(after)) {
            // An escaped line break joins two lines: no break reaches the emitter and no LineStart
            // is returned. The flush precedes the move, so the position noted is still that of the
            // line being left.
            FlushText(CalToken::Flush);
            const qsizetype breakLength
                = after == u'\r' && t + 2 < text.size() && text[t + 2] == u'\n' ? 2 : 1;
            source.position = t + 1;
            MoveTo(t + 1 + breakLength);
            source.firstToken = false;
            continue;
        }
        if (t < text.size() && IsLineBreak(at)) {
            // CR, LF and CR LF all reach the emitter as `\n`; only the distance moved differs.
            m_emitter.AddText(u'\n');
            m_emitter.FlushText(CalToken::LineBreak);
            const qsizetype breakLength = at == u'\r' && after == u'\n' ? 2 : 1;
            source.position = t;
            MoveTo(t + breakLength);
            source.firstToken = false;
            return { CalToken::LineStart };
        }
        if (t >= text.size()) {
            // Must precede EndSource, as the position noted needs the source that is ending.
            FlushText(CalToken::Flush);
            if (EndSource())
                continue;
            return { CalToken::End };
        }
        // A source's first line has no break before it, so its start is announced here without
        // reading a character; firstToken is cleared so that the next call reads it.
        if (source.firstToken && t == 0) {
            source.firstToken = false;
            return { CalToken::LineStart };
        }
        source.firstToken = false;
        source.position = t + 1;
        return { CalToken::Character, at };
    }
}

// The first place that holds a file wins, so a file found as written hides one of the same name
// beside the source or in a search folder.
QString CCALReader::ResolvePath(const QString& path, const QString& commandName, bool stop)
{
    if (QFileInfo(path).isFile())
        return path;
    if (!m_sources.empty() && !Source().path.isEmpty()) {
        const QString beside = QFileInfo(Source().path).dir().filePath(path);
        if (QFileInfo(beside).isFile())
            return beside;
    }
    if (m_site) {
        for (const QString& folder : m_site->SearchFolders()) {
            const QString candidate = QDir(folder).filePath(path);
            // An empty folder entry is skipped because QDir would take it for the current
            // directory.
            if (!folder.isEmpty() && QFileInfo(candidate).isFile())
                return candidate;
        }
    }
    const QString message = commandName.isEmpty()
        ? CalPathNotValid.toString().arg(path)
        : CalPathNotValidIn.toString().arg(path, QString(m_escapes.command) + commandName);
    if (stop)
        CalStop(message);
    Warn(message);
    return path;
}

void CCALReader::PushSource(const QString& writtenPath, const QString& commandName, bool stop)
{
    const QString path = ResolvePath(writtenPath, commandName, stop);
    for (const CCALSource& open : m_sources) {
        // Comparing QFileInfo objects finds the same file under differently written paths. Sources
        // without a path cannot recur and are left out.
        if (!open.path.isEmpty() && QFileInfo(open.path) == QFileInfo(path))
            CalStop(CalRecursiveInclude.toString().arg(path));
    }
    std::optional<QString> text = ReadCalFile(path);
    if (!text) {
        m_log.Report(path != writtenPath ? CalCannotFindIncludeExpanded.toString().arg(path, writtenPath)
                                         : CalCannotFindInclude.toString().arg(path));
    }
    // An unreadable file is still pushed, as empty text, so that it ends like any other source and
    // its setSourcePath call gets its clearSourcePath.
    PushText(text.value_or(QString()), path);
}

void CCALReader::PushText(const QString& text, const QString& path)
{
    CCALSource source;
    source.text = text;
    source.path = path;
    // The new source starts with the escapes and namespace in force and may change them; EndSource
    // brings these copies back.
    source.savedEscapes = m_escapes;
    source.savedNamespace = m_namespace;
    m_sources.push_back(std::move(source));
    if (!path.isEmpty())
        m_emitter.Emit(
            m_emitter.Indentation() + u"gContext.setSourcePath(\""_s + CalQuotedText(path) + u"\");\r\n"_s);
}

bool CCALReader::EndSource()
{
    CCALSource ended = std::move(m_sources.back());
    m_sources.pop_back();
    if (!ended.path.isEmpty())
        m_emitter.Emit(u"\tgContext.clearSourcePath();\r\n"_s);
    // After the last source nothing is restored and the stack is empty, so Source() must not be
    // called until another is pushed.
    if (m_sources.empty())
        return false;
    m_escapes = ended.savedEscapes;
    m_namespace = ended.savedNamespace;
    return true;
}
