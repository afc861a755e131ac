#pragma once

#include "scripthost/cal/CalExpressions.h"
#include "scripthost/cal/CalTokens.h"

#include <QString>
#include <optional>
#include <vector>

class CCALEmitter;
class CCALMessageLog;
class ICalCompilerSite;

// One file being read: includes push a new one, which restores the escapes
// of the file that included it when it ends.
struct CCALSource {
    QString text;
    QString path;
    qsizetype position = 0;
    qsizetype lineStart = 0; // position just after the last line break passed
    int line = 1;
    bool firstToken = true;
    CCALEscapes savedEscapes;
    QChar savedNamespace;
};

// Reads the files of one compilation: the stack of sources (an include
// pushes one), the escape characters and command namespace in force, and
// the tokens of the text. Where reading passes a line break or leaves a
// file, the literal text read so far is flushed into the emitter; a source
// with a path tells the program which file it writes from. Messages that
// name a file and line name where reading stands. Used on one thread.
class CCALReader {
public:
    CCALReader(CCALEmitter& emitter, CCALMessageLog& log);
    CCALReader(const CCALReader&) = delete;
    CCALReader& operator=(const CCALReader&) = delete;

    void SetSite(const ICalCompilerSite* site) noexcept { m_site = site; }
    // The file whose compilation messages name when no source is open.
    void SetCompiledPath(const QString& path) { m_compiledPath = path; }
    const QString& CompiledPath() const noexcept { return m_compiledPath; }

    CCALToken NextToken();
    bool HasSource() const noexcept { return !m_sources.empty(); }
    std::size_t Depth() const noexcept { return m_sources.size(); }
    CCALSource& Source() { return m_sources.back(); }
    const CCALSource& Source() const { return m_sources.back(); }
    // The line reading stands on; -1 with no source open.
    int Line() const { return m_sources.empty() ? -1 : Source().line; }
    // Moves the read position forward, counting the line breaks it passes.
    void MoveTo(qsizetype position);
    void CloseSources() { m_sources.clear(); }

    CCALEscapes& Escapes() noexcept { return m_escapes; }
    const CCALEscapes& Escapes() const noexcept { return m_escapes; }
    QChar Namespace() const noexcept { return m_namespace; }
    void SetNamespace(QChar character) noexcept { m_namespace = character; }

    // A written path as found: as written, beside the file being read, or in
    // a search folder. Not found, it stops the compilation or, unless told
    // to stop, is reported and given back as written.
    QString ResolvePath(const QString& path, const QString& commandName, bool stop);
    void PushSource(const QString& writtenPath, const QString& commandName, bool stop);
    void PushText(const QString& text, const QString& path);

    // Notes in the program the file and line reading stands on.
    void NotePosition();
    // Flushes the literal text with the code, then notes the position.
    void FlushText(CalToken code);
    // Reports the message with the file and line reading stands on.
    void Warn(const QString& message);

private:
    CalToken KeywordAt(qsizetype at, qsizetype& length) const;
    bool EndSource();

    CCALEmitter& m_emitter;
    CCALMessageLog& m_log;
    const ICalCompilerSite* m_site = nullptr;
    std::vector<CCALSource> m_sources;
    CCALEscapes m_escapes;
    QChar m_namespace;
    QString m_compiledPath;
};

// The whole text of a CAL or JScript file; none when it cannot be read.
std::optional<QString> ReadCalFile(const QString& path);
