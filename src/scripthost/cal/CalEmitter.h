#pragma once

#include "scripthost/cal/CalTokens.h"

#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

// What a position comment says: written again only when one of these changes.
struct CCALPositionComment {
    int tabs = -1;
    QString path;
    int line = 0;
    bool operator==(const CCALPositionComment&) const = default;
};

// One top-level piece of the generated program with its open blocks.
struct CCALSection {
    std::vector<CalBlockKind> blocks;
    QString code;
};

// Writes the generated program of one compilation: its sections (Generate,
// NeedsCompiling, DependsOn, and one for each script block, function, parser
// or copied JScript file, written in order of creation), the blocks open in
// each, the literal text read and not yet written, and the position comments
// that tie code to the template lines it came from. Code always goes to the
// innermost open section, indented by its open blocks. Used on one thread.
class CCALEmitter {
public:
    // Starts the sections of a program whose text begins with the header;
    // flag value 2 adds log calls to NeedsCompiling and DependsOn.
    void BeginProgram(const QString& header, int flags);
    // Starts the one section of a library, whose dependencies go nowhere (a
    // library has no NeedsCompiling of its own).
    void BeginLibrary();
    // Closes NeedsCompiling and DependsOn.
    void EndProgram();
    // Grows the first section, which takes nearly all of a program, once
    // for a template of the size.
    void ReserveFor(qsizetype templateSize);
    // In resource mode literal text is dropped: only assignments and
    // commands make code.
    void SetResourceMode(bool on) noexcept { m_resourceMode = on; }

    void AddText(QChar c) { m_pending += c; }
    void Emit(const QString& code);
    // The indentation of code at the depth of open blocks, less some.
    QString Indentation(int less = 0) const;
    // The literal text read so far goes out in calls with the code; with no
    // text, a command code still writes an empty call that marks the line.
    void FlushText(CalToken code);
    // Appends the call that writes already quoted text with the code.
    void EmitOutputCall(QStringView quotedText, CalToken code);
    void EmitPositionComment(const QString& path, int line);

    void StartSection(CalToken code);
    void EndSection(CalToken code);
    // A Function block starts a section of its own.
    void OpenBlock(CalBlockKind kind);
    void CloseBlock();
    CalBlockKind InnermostBlock() const;
    // Closes every block and section still open; true when any block was
    // left open by the template.
    bool CloseOpenBlocks();

    // Makes NeedsCompiling answer true when the file is newer than the program.
    void AddDependency(const QString& path);
    // Makes NeedsCompiling always answer true: the program of a template
    // whose compilation stopped at an error is compiled again at every use,
    // so the error is reported again instead of a part of the text made as
    // if nothing were wrong.
    void AlwaysNeedsCompiling();
    void AddToDependsOn(const QString& code);

    // The program: every section, then those of the libraries (each goes
    // into one program only), then the trailer.
    QString WriteProgram(const QString& trailer, const std::vector<CCALEmitter*>& libraries);

private:
    void FlushTextInto(CCALSection& section, CalToken code);
    CCALSection& OpenSection() const { return *m_openSections.back(); }
    CCALSection& NewSection();

    QString m_pending;
    CCALPositionComment m_lastPositionComment;
    std::vector<std::unique_ptr<CCALSection>> m_sections; // in order of creation
    std::vector<CCALSection*> m_openSections; // the innermost last
    CCALSection* m_needsCompiling = nullptr;
    CCALSection* m_dependsOn = nullptr;
    CCALSection m_libraryDependencies; // dropped
    bool m_resourceMode = false;
};
