#pragma once

#include "scripthost/cal/CalExpressions.h"

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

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

// The token codes of the reader; the same numbers reach the generated
// program as the code argument of gContext.appendOutput.
namespace CalToken {
inline constexpr int End = 0;
inline constexpr int Ordinary = -1;
inline constexpr int EscapedCharacter = -2;
inline constexpr int LineBreak = -3;
inline constexpr int Flush = -4;
inline constexpr int Reference = -5;
inline constexpr int InvocationStart = -6;
inline constexpr int InvocationEnd = -7;
inline constexpr int Indent = -8;
inline constexpr int Trim = -9;
inline constexpr int FlushBeforeIndent = -15;
inline constexpr int CallByName = -16;
inline constexpr int Parser = -17;
inline constexpr int Define = -19;
inline constexpr int LineComment = -20;
inline constexpr int BlockComment = -21;
inline constexpr int Else = -23;
inline constexpr int ElseIf = -24;
inline constexpr int EndBlock = -26;
inline constexpr int Foreach = -27;
inline constexpr int Function = -28;
inline constexpr int If = -29;
inline constexpr int Include = -30;
inline constexpr int Script = -31;
inline constexpr int Parse = -32;
inline constexpr int Set = -33;
inline constexpr int Open = -35;
inline constexpr int Close = -36;
inline constexpr int Statement = -37;
inline constexpr int Load = -38;
inline constexpr int LineStart = -39;
inline constexpr int Depends = -40;
inline constexpr int BaseBlock = -1;
} // namespace CalToken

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

struct CCALBlock {
    int kind = CalToken::BaseBlock;
};

// What a position comment says: written again only when one of these changes.
struct CCALPositionComment {
    int tabs = -1;
    QString path;
    int line = 0;
    bool operator==(const CCALPositionComment&) const = default;
};

// One top-level piece of the generated program with its open blocks.
struct CCALSection {
    std::vector<CCALBlock> blocks;
    QString code;
};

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

// Turns a CAL template, resource file or code text into the JScript program
// whose Generate function writes the text through the generator context.
// One compiler per compilation; a library's compiler stays alive, as the
// parent of later compilers, while its library is loaded, and destroying a
// compiler destroys the chain of parents it owns. Used on one thread.
class CCALCompiler {
public:
    CCALCompiler(int flags, std::unique_ptr<CCALCompiler> parent);
    ~CCALCompiler();
    CCALCompiler(const CCALCompiler&) = delete;
    CCALCompiler& operator=(const CCALCompiler&) = delete;

    void SetSite(const ICalCompilerSite* site) noexcept { m_site = site; }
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
    const QStringList& Messages() const noexcept { return m_messages; }

private:
    // The compiler stops at the first error of the template.
    struct StopCompilation {
        QString message;
    };

    // Reading.
    CCALSource& Source() { return m_sources.back(); }
    int NextToken();
    int KeywordAt(qsizetype at) const;
    void PushSource(const QString& writtenPath, const QString& commandName, bool stop);
    void PushText(const QString& text, const QString& path);
    bool EndSource();
    void MoveTo(qsizetype position);
    QString ResolvePath(const QString& path, const QString& commandName, bool stop);
    void ParseTemplate();
    void ParseResourceFile();
    void CheckMoved(qsizetype before, std::size_t sourceCount, int token);

    // Emitting.
    QString Indentation(int less = 0) const;
    void Emit(const QString& code);
    void FlushHook(int code);
    void FlushText(CCALSection& section, int code);
    void EmitPositionComment();
    void StartSection(int code);
    void EndSection(int code);
    void OpenBlock(int kind);
    void CloseBlock();
    void CloseOpenBlocks();
    // Every section (this compiler's, then its libraries') and the trailer.
    QString WriteProgram(const QString& trailer);
    void AddDependency(const QString& path);
    // Starts the sections of a program whose text begins with the header.
    void BeginProgram(const QString& header);
    void RegisterFunctions(const QString& jscript);

    // Commands (CalCommands.cpp).
    void TranslateCommand(int token);
    bool ArgumentAfter(qsizetype from, qsizetype& open, qsizetype& close) const;
    QString TakeArgument(bool& found);
    CCALExpression Translate(const QString& text);
    QString RequireVariable(const QString& text);
    void EmitAssignment(const QString& argument, bool resource);
    void DefineCommand();
    void ForeachCommand(qsizetype keywordEnd);
    void IncludeCommand();
    void ScriptCommand();
    void FunctionCommand();
    void ParserCommand();
    void OpenCommand();
    void CloseCommand();
    void ReferenceInText();

    // Functions and parsers (CalParsers.cpp).
    CCALParser* FindParser(qsizetype at);
    void InvokeParser(CCALParser& parser, bool atLineStart);
    void InvokeFunction(bool atLineStart);
    QString TextBeforeCall(bool atLineStart) const;
    void EmitInvocation(const QString& before, int code);
    qsizetype BlockEnd(CCALParser& parser, qsizetype from, qsizetype& resume) const;
    std::optional<QString> FindDefinition(const QString& name) const;

    // Messages.
    void Report(const QString& message);
    void Warn(const QString& message);
    [[noreturn]] void Stop(const QString& message);

    std::unique_ptr<CCALCompiler> m_parent;
    const ICalCompilerSite* m_site = nullptr;
    int m_flags = 0;
    std::vector<CCALSource> m_sources;
    QHash<QString, QString> m_definitions;
    std::vector<CCALParser> m_parsers; // newest first
    CCALEscapes m_escapes;
    QChar m_namespace;
    QString m_pending;
    CCALPositionComment m_lastPositionComment;
    QStringList m_outputVariables;
    std::vector<std::unique_ptr<CCALSection>> m_sections; // in order of creation
    std::vector<CCALSection*> m_openSections;
    CCALSection* m_needsCompiling = nullptr;
    CCALSection* m_dependsOn = nullptr;
    CCALSection m_libraryDependencies; // dropped: a library has no NeedsCompiling
    bool m_resourceMode = false;
    QString m_compiledPath; // the template whose compilation reports errors
    QStringList m_messages;
};

// The program path of a template: its folder, "Scripts/", its file name and ".script".
QString CalProgramPath(const QString& templatePath);
