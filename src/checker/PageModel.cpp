/*
 * Turns the scripts of a page into nodes and runs them. The page hands itself to the parser, and
 * functions go to the innermost window while statements go either to the immediate list or, during
 * a scriptlet, into event nodes. RunScript runs the immediate list right after a good parse; event
 * nodes wait until Execute runs them by group. Variables and references to them are small nodes
 * that pass lookups and evaluation on to what they hold.
 */
#include "checker/PageModel.h"

#include "checker/CheckerOutput.h"
#include "checker/CheckerTexts.h"
#include "checker/EvaluationBudget.h"
#include "checker/ObjectModelContext.h"
#include "checker/ReferenceNodes.h"
#include "checker/ScriptParsers.h"
#include "checker/StatementNodes.h"
#include "checker/ValueNodes.h"

using namespace Qt::StringLiterals;

OBJECT_MODEL_CLASS_RECORD(CControlOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CHtmlPageOM, CControlOM)
OBJECT_MODEL_CLASS_RECORD(CVariableOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CVariableRefOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CHtmlEventOM, CHtmlOM)

namespace {

// Both callers take 0 as success. The parser gets a pointer into the string, so the text must stay
// unchanged during the call.
int Parse(ScriptLanguage language, const std::u16string& text, int firstLine, CHtmlPageOM& page)
{
    return language == ScriptLanguage::JavaScript ? ParseJavaScript(text.c_str(), firstLine, page)
                                                  : ParseVBScript(text.c_str(), firstLine, page);
}

} // namespace

// ---- CControlOM ----

CControlOM::CControlOM(const QString& path)
    : m_statements(NewNode<CStatementListOM>())
    , m_path(path)
{
}

// ---- CHtmlPageOM ----

CHtmlPageOM::CHtmlPageOM()
{
    BuildBuiltInObjects();
}

CHtmlPageOM::CHtmlPageOM(const QString& path)
    : CControlOM(path)
{
    BuildBuiltInObjects();
}

// Shared by both constructors. The page adds these nodes as members but does not own them; the
// node list does.
void CHtmlPageOM::BuildBuiltInObjects()
{
    CWindowOM* window = NewNode<CWindowOM>();
    window->SetName(u"Top Window"_s);
    // The top window is one global slot, so building another page replaces it.
    SetTopWindow(window);
    AddMember(window, true);
    CObjectModel* math = NewNode<CMathOM>();
    math->SetName(u"Math"_s);
    AddMember(math, true);
    CObjectModel* date = NewNode<CStaticDateOM>();
    date->SetName(u"Date"_s);
    AddMember(date, true);
    CObjectModel* navigator = NewNode<CHtmlNavigatorOM>();
    navigator->SetName(u"navigator"_s);
    AddMember(navigator, true);
    SetName(u"HTML Page"_s);
}

// Needs a window on the context stack: without one the function is added nowhere, though the
// message is still written.
void CHtmlPageOM::AddFunction(CObjectModel* function)
{
    if (CWindowOM* window = FindContextOf<CWindowOM>())
        window->AddMethod(function);
    WriteCheckText(
        checktext::FinishedParsingFunction.toString().arg(function ? function->Name() : QString()));
}

// m_currentEvent decides the route: it is set only while AddScriptlet parses. Each call then makes
// its own event, so two statements of one scriptlet become two events, run in the order added.
void CHtmlPageOM::AddStatement(CObjectModel* statement)
{
    if (!m_currentEvent.isEmpty()) {
        CObjectModel* event = NewNode<CHtmlEventOM>(m_currentEvent, m_currentOwner, statement);
        // The comparison regards case, so any other spelling of the name lands among the other
        // events.
        if (m_currentEvent == u"onLoad")
            m_loadEvents.push_back(event);
        else if (m_currentEvent == u"onUnload")
            m_unloadEvents.push_back(event);
        else
            m_otherEvents.push_back(event);
        return;
    }
    if (statement)
        m_statements->Append(statement);
}

// Answers 1 when the parser answered 0, and 0 otherwise. After a failed parse nothing is run.
int CHtmlPageOM::RunScript(
    ScriptLanguage language, const std::u16string& text, CObjectModel* owner, int firstLine)
{
    SetCurrentScriptLanguage(language);
    m_currentOwner = owner;
    const int answer = Parse(language, text, firstLine, *this);
    if (answer == 0 && !m_statements->IsEmpty()) {
        // Gives the evaluation its CThisOM for the owner; the entry is popped at the end of the
        // block, on every way out.
        const CContextEntry self(NewNode<CThisOM>(m_currentOwner));
        CStatementListOM* statements = m_statements;
        RunEvaluation(statements, [statements] { statements->Execute(); });
        // The list is done with; its statements stay in the node list.
        m_statements = NewNode<CStatementListOM>();
        WriteCheckText(checktext::FinishedImmediateStatements.toString());
    }
    return answer == 0 ? 1 : 0;
}

// Parses a handler without running it. The message is written whether or not the parse succeeded;
// only the answer, 1 or 0, tells them apart.
int CHtmlPageOM::AddScriptlet(ScriptLanguage language, const std::u16string& text, CObjectModel* owner,
    const QString& eventName, int firstLine)
{
    SetCurrentScriptLanguage(language);
    const CContextEntry self(NewNode<CThisOM>(owner));
    m_currentOwner = owner;
    // Must be set before the parse, since AddStatement reads it, and cleared straight after, or
    // the statements of the next plain script would be filed as events too.
    m_currentEvent = eventName;
    const int answer = Parse(language, text, firstLine, *this);
    m_currentEvent.clear();
    QString line = checktext::AddedScriptlet.toString().arg(eventName);
    if (owner && !owner->Name().isEmpty())
        line += checktext::ScriptletInObject.toString().arg(owner->Name());
    WriteCheckText(line + u'\n');
    return answer == 0 ? 1 : 0;
}

int CHtmlPageOM::RunJavaScript(const std::u16string& text, CObjectModel* owner, int firstLine)
{
    return RunScript(ScriptLanguage::JavaScript, text, owner, firstLine);
}

int CHtmlPageOM::AddJavaScriptScriptlet(
    const std::u16string& text, CObjectModel* owner, const QString& eventName, int firstLine)
{
    return AddScriptlet(ScriptLanguage::JavaScript, text, owner, eventName, firstLine);
}

int CHtmlPageOM::RunVBScript(const std::u16string& text, CObjectModel* owner, int firstLine)
{
    return RunScript(ScriptLanguage::VBScript, text, owner, firstLine);
}

int CHtmlPageOM::AddVBScriptScriptlet(
    const std::u16string& text, CObjectModel* owner, const QString& eventName, int firstLine)
{
    return AddScriptlet(ScriptLanguage::VBScript, text, owner, eventName, firstLine);
}

// A null fixedName means that each event is reported under its own name. Null entries are skipped
// without a message.
void CHtmlPageOM::RunEvents(const std::vector<CObjectModel*>& events, const QString* fixedName)
{
    for (CObjectModel* event : events) {
        if (!event)
            continue;
        const QString& name = fixedName ? *fixedName : event->Name();
        WriteCheckText(checktext::EvaluatingEvent.toString().arg(name));
        // Each event gets a RunEvaluation call of its own, between its two messages.
        RunEvaluation(event, [event] { event->Execute(); });
        WriteCheckText(checktext::FinishedEvent.toString().arg(name));
    }
}

// The group sets the order, not the place in the page: an onUnload scriptlet added first and an
// onLoad scriptlet added last still run load first, unload last.
void CHtmlPageOM::Execute()
{
    const QString onLoad = u"onLoad"_s;
    const QString onUnload = u"onUnload"_s;
    RunEvents(m_loadEvents, &onLoad);
    RunEvents(m_otherEvents, nullptr);
    RunEvents(m_unloadEvents, &onUnload);
}

void CHtmlPageOM::DumpObjectModel()
{
    WriteCheckText(checktext::ObjectModelDump.toString());
    Dump(0, 0);
}

// ---- CVariableOM ----

CVariableOM::CVariableOM(const QString& name, bool global, CObjectModel* value)
    : m_value(value)
    , m_global(global)
{
    SetName(name);
    SetDescription((global ? checktext::GlobalVariable : checktext::LocalVariable).toString());
}

// This is what the name lookups hand out at the end. A variable with a null value makes LookupName
// answer null, just as for an unknown name, unless the flag is set; code that needs the variable
// itself must hold a CKeepVariableNodes.
CObjectModel* CVariableOM::LookupResult()
{
    return KeepVariableNodes() ? this : m_value;
}

// ---- CVariableRefOM ----

CVariableRefOM::CVariableRefOM(PositionRecord position, CObjectModel* target)
    : CObjectModel(position)
    , m_target(target)
{
}

void CVariableRefOM::Execute()
{
    if (m_target)
        m_target->Execute();
}

// Assignment goes through the reference to whatever the target names as its own assign target.
CObjectModel* CVariableRefOM::GetAssignTarget()
{
    return m_target ? m_target->GetAssignTarget() : nullptr;
}

// With no target the caller's flag is left as it was; otherwise it is cleared first, so that it
// tells of this evaluation alone.
CObjectModel* CVariableRefOM::Evaluate(bool& reported)
{
    if (!m_target)
        return nullptr;
    reported = false;
    return m_target->Evaluate(reported);
}

// ---- CHtmlEventOM ----

CHtmlEventOM::CHtmlEventOM(const QString& eventName, CObjectModel* owner, CObjectModel* handler)
    : m_owner(owner)
    , m_handler(handler)
{
    // RunEvents prints this name for events outside the load and unload groups.
    SetName(eventName);
    SetDescription(checktext::UserDefinedEvent.toString());
}

void CHtmlEventOM::Execute()
{
    const CEvaluationStep event(this);
    // The CThisOM that AddScriptlet pushed was there only for the parse, so each run makes a new
    // one for the same owner. It is declared after the event's step and so ends before it.
    const CEvaluationStep self(NewNode<CThisOM>(m_owner));
    if (m_handler)
        m_handler->Execute();
}
