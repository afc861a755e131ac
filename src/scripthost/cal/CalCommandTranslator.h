#pragma once

#include "scripthost/cal/CalExpressions.h"
#include "scripthost/cal/CalTokens.h"

#include <QString>
#include <QStringList>

class CCALEmitter;
class CCALMessageLog;
class CCALNameTable;
class CCALReader;
struct CCALParser;

// Turns each command, call and reference of a CAL file into the JScript that
// the generated program runs: it reads the command's arguments where the
// reader stands (and moves past them), writes the code through the emitter
// and registers the functions and parsers that templates define in the name
// table. An error stops the compilation (CCALStop). Used on one thread.
class CCALCommandTranslator {
public:
    CCALCommandTranslator(
        CCALReader& reader, CCALEmitter& emitter, CCALNameTable& names, CCALMessageLog& log);
    CCALCommandTranslator(const CCALCommandTranslator&) = delete;
    CCALCommandTranslator& operator=(const CCALCommandTranslator&) = delete;

    // The command whose token the reader just returned.
    void TranslateCommand(CalToken token);
    // A call of a function or parser found at a line start or after the
    // command escape (the reader stands on its name).
    void InvokeParser(CCALParser& parser, bool atLineStart);
    void InvokeFunction(bool atLineStart);
    // A set command's or a resource file's "name = value".
    void EmitAssignment(const QString& argument, bool resource);
    // JScript copied unchanged into a section of its own, its functions callable.
    void CopyJScript(const QString& jscript);

private:
    // Arguments and expressions.
    bool ArgumentAfter(qsizetype from, qsizetype& open, qsizetype& close) const;
    QString TakeArgument(bool& found);
    CCALExpression Translate(const QString& text);
    QString RequireVariable(const QString& text);

    // Commands (CalCommands.cpp).
    void LineComment();
    void BlockComment();
    void IfCommand();
    void ElseIfCommand();
    void ElseCommand();
    void EndCommand();
    void SetCommand();
    void LoadCommand();
    void DependsCommand();
    void ParseCommand();
    void IndentCommand();
    void StatementCommand();
    void DefineCommand();
    void ForeachCommand();
    void IncludeCommand();
    void ScriptCommand();
    void OpenCommand();
    void CloseCommand();
    void ReferenceInText();

    // Functions and parsers (CalParsers.cpp).
    void FunctionCommand();
    void ParserCommand();
    QString TextBeforeCall(bool atLineStart) const;
    void EmitInvocation(const QString& before, CalToken code);
    qsizetype BlockEnd(const CCALParser& parser, qsizetype from, qsizetype& resume) const;

    CCALReader& m_reader;
    CCALEmitter& m_emitter;
    CCALNameTable& m_names;
    CCALMessageLog& m_log;
    QStringList m_outputVariables; // what each open #open's #close assigns to
};
