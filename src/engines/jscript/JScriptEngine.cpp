#include "engines/jscript/JScriptEngine.h"

#include "engines/jscript/HostBridge.h"
#include "engines/jscript/JScriptErrors.h"
#include "engines/jscript/JScriptRuntime.h"
#include "engines/jscript/JsLexer.h"
#include "engines/jscript/JsObjectDispatch.h"
#include "platform/automation/Dispatch.h"

#include <QJSEngine>
#include <QJSManagedValue>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace platform;

namespace engines {

namespace {

// The engine's file names carry a "file:" scheme once it has seen them.
QString PlainFileName(QString fileName)
{
    if (fileName.startsWith(u"file:"_s))
        fileName.remove(0, 5);
    return fileName;
}

// A syntax error's stack entry reads "function:line:column:file"; the column
// counts from 1 and is -1 when unknown.
int ColumnFromStack(const QStringList& stackTrace)
{
    if (stackTrace.isEmpty())
        return 0;
    const QStringList fields = stackTrace.first().split(u':');
    if (fields.size() < 3)
        return 0;
    bool ok = false;
    const int column = fields.at(2).toInt(&ok);
    return ok && column > 0 ? column - 1 : 0;
}

// 0-based line and column of an offset, lines ending as the engine counts them.
std::pair<int, int> LineAndColumn(const QString& text, qsizetype offset)
{
    int line = 0;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        if (JsLexer::IsLineTerminator(text[i])) {
            ++line;
            lineStart = i + 1;
        }
    }
    return { line, static_cast<int>(offset - lineStart) };
}

// An error's `number` in the program's 32 bits, 0 when it has none.
std::int32_t ErrorNumber(const QJSValue& error)
{
    const QJSValue number = error.property(u"number"_s);
    return number.isNumber() ? number.toInt() : 0;
}

// What the syntax check wraps around a text: it compiles the text as a
// function body, which runs nothing, so the text's top-level code can wait for
// the start. It stays on the first line, so lines keep their numbers.
const QString SyntaxCheckOpen = u"(function(){"_s;
const QString SyntaxCheckClose = u"\n})"_s;

} // namespace

JScriptEngine::Entry::Entry(JScriptEngine& engine)
    : m_engine(engine)
    , m_running(&engine)
{
    if (m_engine.m_depth++ == 0) {
        m_engine.m_link->FreeReleased();
        m_engine.m_js->setInterrupted(false);
    }
}

JScriptEngine::Entry::~Entry()
{
    --m_engine.m_depth;
}

JScriptEngine::JScriptEngine()
    : m_js(std::make_unique<QJSEngine>())
    , m_link(std::make_shared<EngineLink>())
    , m_thread(std::this_thread::get_id())
{
    m_link->engine = this;
    m_link->thread = m_thread;
    m_runtime = std::make_unique<JScriptRuntime>(*m_js);
    m_runtime->Install();
    m_bridge = std::make_unique<HostBridge>(*this);
    m_bridge->Install(m_runtime->Exports());
}

JScriptEngine::~JScriptEngine()
{
    Close();
}

void JScriptEngine::Register()
{
    ScriptEngineRegistry::Register(LanguageNames(), [] { return std::make_unique<JScriptEngine>(); });
}

QStringList JScriptEngine::LanguageNames()
{
    return { u"JScript"_s, u"JavaScript"_s, u"ECMAScript"_s };
}

QString JScriptEngine::Language() const
{
    return u"JScript"_s;
}

void JScriptEngine::SetScriptSite(ScriptSiteCallbacks* site)
{
    m_site = site;
    if (m_state == ScriptState::Uninitialized)
        m_state = ScriptState::Initialized;
}

bool JScriptEngine::AddNamedItem(const QString& name, unsigned flags)
{
    if (!m_site || name.isEmpty() || m_itemNames.contains(name, Qt::CaseInsensitive)
        || m_state == ScriptState::Closed)
        return false;
    Dispatch* object = m_site->GetItemObject(name);
    if (!object)
        return false;
    m_itemNames.append(name);
    m_js->globalObject().setProperty(name, m_bridge->WrapObject(object));
    if (flags & ScriptItemGlobalMembers)
        m_bridge->AddGlobalMembers(object);
    return true;
}

bool JScriptEngine::ParseScriptText(
    const QString& text, std::uintptr_t sourceContext, std::uint32_t startingLine)
{
    if (m_state == ScriptState::Closed)
        return false;
    // A stop aimed at script that has returned since must not make the
    // engine refuse new text (the syntax check runs outside any entry).
    if (m_depth == 0)
        m_js->setInterrupted(false);
    auto parsed = std::make_unique<ParsedText>();
    parsed->tag = u"part%1"_s.arg(m_texts.size() + 1);
    parsed->sourceContext = sourceContext;
    parsed->startingLine = startingLine;
    parsed->original = text;
    parsed->source = LegacySyntax::Rewrite(text);
    parsed->lines = text.split(QRegularExpression(u"\r\n|\r|\n"_s));
    if (!CheckSyntax(*parsed))
        return false;
    m_texts.push_back(std::move(parsed));
    if (!IsStarted())
        return true;
    m_waiting = m_texts.size();
    return Run(*m_texts.back());
}

// The engine compiles the rewritten text; the pre-pass adds what JScript
// refuses and the engine lets through. Of the two, the error nearer the start
// is reported, as JScript stops at the first.
bool JScriptEngine::CheckSyntax(const ParsedText& parsed)
{
    QStringList stackTrace;
    const QJSValue checked = m_js->evaluate(SyntaxCheckOpen + parsed.source.text + SyntaxCheckClose,
        parsed.tag, static_cast<int>(parsed.startingLine), &stackTrace);
    const bool refused = !stackTrace.isEmpty() || checked.isError();
    std::optional<SyntaxProblem> own = parsed.source.problem;
    if (own && own->lexical && !refused)
        own.reset();
    if (!refused && !own)
        return true;
    int line = 0;
    int column = 0;
    JsErrorInfo info;
    if (refused) {
        line = checked.property(u"lineNumber"_s).toInt() - static_cast<int>(parsed.startingLine);
        column = ColumnFromStack(stackTrace) - (line == 0 ? static_cast<int>(SyntaxCheckOpen.size()) : 0);
        column = parsed.source.OriginalColumn(parsed.original, line, std::max(0, column));
        info = TranslateCompileError(checked.property(u"message"_s).toString());
    }
    if (own) {
        const auto [ownLine, ownColumn] = LineAndColumn(parsed.original, own->offset);
        if (!refused || std::pair(ownLine, ownColumn) <= std::pair(line, column)) {
            line = ownLine;
            column = ownColumn;
            info = MakeJsError(own->error);
        }
    }
    ReportCompileError(parsed, info, line, column);
    return false;
}

bool JScriptEngine::Run(const ParsedText& parsed)
{
    Entry entry(*this);
    QStringList stackTrace;
    const QJSValue value
        = m_js->evaluate(parsed.source.text, parsed.tag, static_cast<int>(parsed.startingLine), &stackTrace);
    if (stackTrace.isEmpty() && !(value.isError() && m_js->isInterrupted()))
        return true;
    if (!IsStopping())
        ReportError(value, stackTrace);
    return false;
}

void JScriptEngine::RunWaitingTexts()
{
    while (m_waiting < m_texts.size()) {
        const ParsedText& parsed = *m_texts[m_waiting++];
        Run(parsed);
    }
}

void JScriptEngine::SetScriptState(ScriptState state)
{
    if (m_state == ScriptState::Closed)
        return;
    if (state == ScriptState::Closed) {
        Close();
        return;
    }
    if (state == ScriptState::Started || state == ScriptState::Connected) {
        m_state = state;
        RunWaitingTexts();
    } else {
        m_state = state;
    }
    if (m_site)
        m_site->OnStateChange(state);
}

ScriptState JScriptEngine::GetScriptState() const
{
    return m_state;
}

bool JScriptEngine::IsStarted() const
{
    return m_state == ScriptState::Started || m_state == ScriptState::Connected;
}

bool JScriptEngine::IsStopping() const
{
    return m_js->isInterrupted();
}

bool JScriptEngine::IsRunningOnCurrentThread() const
{
    return std::this_thread::get_id() == m_thread && m_depth > 0;
}

void JScriptEngine::Interrupt()
{
    // QJSEngine's flag is atomic: safe from any thread, and checked by the
    // running script at every function entry and loop turn.
    std::lock_guard guard(m_link->lock);
    if (m_link->engine)
        m_js->setInterrupted(true);
}

std::optional<ScriptFunctionId> JScriptEngine::GetFunctionId(const QString& name)
{
    if (!IsStarted() || name.isEmpty())
        return std::nullopt;
    if (!m_js->globalObject().property(name).isCallable())
        return std::nullopt;
    qsizetype index = m_functionNames.indexOf(name);
    if (index < 0) {
        index = m_functionNames.size();
        m_functionNames.append(name);
    }
    return static_cast<ScriptFunctionId>(index);
}

ScriptCallStatus JScriptEngine::CallFunction(
    ScriptFunctionId id, const std::vector<Variant>& args, Variant* result)
{
    if (!IsStarted())
        return ScriptCallStatus::NotConnected;
    if (id < 0 || id >= m_functionNames.size())
        return ScriptCallStatus::UnknownName;
    const QJSValue function = m_js->globalObject().property(m_functionNames.at(id));
    if (!function.isCallable())
        return ScriptCallStatus::UnknownName;
    Entry entry(*this);
    QJSValueList arguments;
    arguments.reserve(static_cast<qsizetype>(args.size()));
    for (const Variant& arg : args)
        arguments.append(m_bridge->ToScript(arg));
    QJSManagedValue managed(function, m_js.get());
    const QJSValue value = managed.call(arguments);
    const QJSValue error = m_js->hasError() ? m_js->catchError() : QJSValue();
    if (IsStopping())
        return ScriptCallStatus::Interrupted;
    if (!error.isUndefined()) {
        ReportError(error, {});
        return ScriptCallStatus::Exception;
    }
    if (result)
        *result = m_bridge->ToVariant(value);
    return ScriptCallStatus::Ok;
}

HResult JScriptEngine::CallValue(const QJSValue& function, const QJSValue& self,
    const std::vector<Variant>& args, Variant* result, ExcepInfo* exception)
{
    if (!function.isCallable())
        return DISP_E_MEMBERNOTFOUND;
    const bool outermost = m_depth == 0;
    Entry entry(*this);
    QJSValueList arguments;
    for (const Variant& arg : args)
        arguments.append(m_bridge->ToScript(arg));
    QJSManagedValue managed(function, m_js.get());
    const QJSValue value
        = self.isUndefined() ? managed.call(arguments) : managed.callWithInstance(self, arguments);
    if (!m_js->hasError() && !IsStopping()) {
        if (result)
            *result = m_bridge->ToVariant(value);
        return S_OK;
    }
    return FailedCall(outermost, exception);
}

HResult JScriptEngine::ReadValue(
    const QJSValue& object, const QString& name, QJSValue& value, ExcepInfo* exception)
{
    const bool outermost = m_depth == 0;
    Entry entry(*this);
    // Unlike QJSValue, a managed value leaves a getter's error with the engine.
    value = QJSManagedValue(object, m_js.get()).property(name);
    if (!m_js->hasError() && !IsStopping())
        return S_OK;
    return FailedCall(outermost, exception);
}

HResult JScriptEngine::FailedCall(bool outermost, ExcepInfo* exception)
{
    const QJSValue error = m_runtime->Caught(m_js->hasError() ? m_js->catchError() : QJSValue());
    if (exception) {
        exception->code = static_cast<std::uint16_t>(HostBridge::HostErrorCode(error));
        exception->description = error.property(u"message"_s).isUndefined()
            ? error.toString()
            : error.property(u"message"_s).toString();
        exception->source = u"JScript runtime error"_s;
        // The error's own number travels on, so another engine sees it.
        const std::int32_t number = error.isError() ? ErrorNumber(error) : 0;
        exception->scode = number != 0 ? number : E_FAIL;
    }
    if (outermost && !IsStopping())
        ReportError(error, {});
    return DISP_E_EXCEPTION;
}

void JScriptEngine::Close()
{
    if (m_state == ScriptState::Closed)
        return;
    m_state = ScriptState::Closed;
    {
        std::lock_guard guard(m_link->lock);
        for (JsObjectDispatch* value : m_link->live)
            value->m_value = QJSValue();
        m_link->live.clear();
        m_link->released.clear();
        m_link->engine = nullptr;
    }
    m_functionNames.clear();
    m_texts.clear();
    m_bridge.reset();
    m_runtime.reset();
    m_js.reset();
}

DispatchPtr JScriptEngine::GetScriptDispatch()
{
    if (!IsStarted())
        return nullptr;
    return DispatchPtr(
        new JsObjectDispatch(*this, m_js->globalObject(), JsObjectDispatch::Names::ExistingOnly));
}

DispatchPtr JScriptEngine::NewExpandoObject()
{
    if (m_state == ScriptState::Closed)
        return nullptr;
    return DispatchPtr(new JsObjectDispatch(*this, m_js->newObject()));
}

const JScriptEngine::ParsedText* JScriptEngine::FindText(const QString& fileName) const
{
    for (const auto& parsed : m_texts)
        if (parsed->tag == fileName)
            return parsed.get();
    return nullptr;
}

void JScriptEngine::ReportCompileError(
    const ParsedText& parsed, const JsErrorInfo& info, int line, int column)
{
    if (!m_site)
        return;
    ScriptError report;
    report.source = u"JScript compilation error"_s;
    report.description = info.description;
    report.number = info.Number();
    report.sourceContext = parsed.sourceContext;
    report.line = parsed.startingLine + static_cast<std::uint32_t>(std::max(0, line));
    report.column = std::max(0, column);
    if (line >= 0 && line < parsed.lines.size())
        report.lineText = parsed.lines.at(line);
    m_site->OnScriptError(report);
}

void JScriptEngine::ReportError(const QJSValue& thrown, const QStringList& stackTrace)
{
    if (!m_site)
        return;
    const QJSValue error = m_runtime->Caught(thrown);
    ScriptError report;
    report.source = u"JScript runtime error"_s;
    QString fileName;
    if (error.isError() || (error.isObject() && !error.property(u"message"_s).isUndefined())) {
        report.description = error.property(u"message"_s).toString();
        report.code = HostBridge::HostErrorCode(error);
        report.number = ErrorNumber(error);
        report.line = static_cast<std::uint32_t>(error.property(u"lineNumber"_s).toInt());
        fileName = PlainFileName(error.property(u"fileName"_s).toString());
    } else {
        const JsErrorInfo uncaught = MakeJsError(JsError::UncaughtException);
        report.description = uncaught.description;
        report.number = uncaught.Number();
    }
    // Values thrown that are not errors carry no position; the stack tells it.
    if (report.line == 0 && !stackTrace.isEmpty()) {
        const QStringList fields = stackTrace.first().split(u':');
        if (fields.size() >= 4) {
            report.line = fields.at(1).toUInt();
            fileName = PlainFileName(fields.mid(3).join(u':'));
        }
    }
    const ParsedText* parsed = FindText(fileName);
    // An error raised inside the bridge's own functions names the script
    // frame that called them.
    if (!parsed && error.isObject()) {
        for (const QString& frame : error.property(u"stack"_s).toString().split(u'\n')) {
            const QString location = PlainFileName(frame.mid(frame.indexOf(u'@') + 1));
            const qsizetype colon = location.lastIndexOf(u':');
            if (colon > 0 && (parsed = FindText(location.left(colon)))) {
                report.line = location.mid(colon + 1).toUInt();
                break;
            }
        }
    }
    if (parsed) {
        report.sourceContext = parsed->sourceContext;
        const qsizetype index
            = static_cast<qsizetype>(report.line) - static_cast<qsizetype>(parsed->startingLine);
        if (index >= 0 && index < parsed->lines.size())
            report.lineText = parsed->lines.at(index);
    }
    m_site->OnScriptError(report);
}

} // namespace engines
