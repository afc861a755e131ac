#pragma once

#include "scripthost/cal/CalCommandTranslator.h"
#include "scripthost/cal/CalEmitter.h"
#include "scripthost/cal/CalMessages.h"
#include "scripthost/cal/CalNames.h"
#include "scripthost/cal/CalReader.h"

#include <QString>
#include <QStringList>
#include <memory>

// What a compilation needs of the generator context that owns it: the
// folders where include paths are looked up, and the editor that shows a
// program when its file is open. Implemented by the context.
class ICalCompilerSite {
public:
    virtual QStringList SearchFolders() const = 0;
    // Puts the program in place of the text of an editor open on its path
    // and saves it there; false when no editor that may be edited has it open.
    virtual bool WriteProgramIntoOpenEditor(const QString& programPath, const QString& program) const = 0;

protected:
    ~ICalCompilerSite() = default;
};

// Turns a CAL template, resource file or code text into the JScript program
// whose Generate function writes the text through the generator context.
// It drives the reader over the text and hands each command to the command
// translator; the emitter collects the program. One compiler per
// compilation; a library's compiler stays alive, as the parent of later
// compilers, while its library is loaded, and destroying a compiler destroys
// the chain of parents it owns. Used on one thread.
class CCALCompiler {
public:
    CCALCompiler(int flags, std::unique_ptr<CCALCompiler> parent);
    ~CCALCompiler();
    CCALCompiler(const CCALCompiler&) = delete;
    CCALCompiler& operator=(const CCALCompiler&) = delete;

    void SetSite(const ICalCompilerSite* site) noexcept;
    std::unique_ptr<CCALCompiler> TakeParent() { return std::move(m_parent); }

    // Writes the program of a template or resource file, into the editor
    // that has its file open when there is one; false when the program file
    // could not be written (the reason is in the output panel).
    bool CompileTemplate(
        const QString& templatePath, const QString& programPath, const QString& standardFunctionsPath);
    // The program text of a template as CompileTemplate writes it.
    QString CompileTemplateText(const QString& templatePath, const QString& standardFunctionsPath);
    // The program text of a code text (the context's parse).
    QString CompileCodeText(const QString& text);
    // Compiles a library whose functions, parsers and definitions stay
    // available to compilations under this compiler.
    void LoadCALLibrary(const QString& path, const QString& name);

    // Every message the last compilation reported, in order.
    const QStringList& Messages() const noexcept { return m_log.Messages(); }
    // The last compilation stopped at an error: its program writes only
    // the text before it.
    bool Stopped() const noexcept { return m_stopped; }

private:
    void ParseTemplate();
    void ParseResourceFile();
    // A property line of a resource file at the line start, assigned; false
    // when the line holds none.
    bool ReadProperty();
    void CheckMoved(qsizetype before, std::size_t sourceCount, CalToken token);
    // Ends the text of Generate (or Run) once reading stopped, however it stopped.
    void FinishReading();
    void ReportStop(const CCALStop& stop, const QString& path);
    QString WriteProgram(const QString& trailer);

    std::unique_ptr<CCALCompiler> m_parent;
    const ICalCompilerSite* m_site = nullptr;
    int m_flags = 0;
    bool m_stopped = false;
    CCALMessageLog m_log;
    CCALEmitter m_emitter;
    CCALReader m_reader { m_emitter, m_log };
    CCALNameTable m_names;
    CCALCommandTranslator m_commands { m_reader, m_emitter, m_names, m_log };
};

// The program path of a template: its folder, "Scripts/", its file name and ".script".
QString CalProgramPath(const QString& templatePath);
