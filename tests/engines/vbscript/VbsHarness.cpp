/*
 * Lets a test run VBScript in a real engine and look at what comes back. A session creates the
 * engine, hands it a site, and publishes one recorder object through that site; script calls reach
 * the recorder by name lookup and then by id, and printed text collects in its lines. Errors
 * travel separately, through the site's list, so a caller has to look there before trusting the
 * lines. Text added before connecting and the connection itself are separate steps, and the
 * one-shot helper performs both in that order.
 */
#include "VbsHarness.h"

#include "engines/vbscript/Coerce.h"
#include "engines/vbscript/HostBridge.h"
#include "engines/vbscript/VBScriptEngine.h"

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Ids start at 1 because Automation reserves 0 for an object's default member.
enum RecorderMember { Print = 1, ValueMember, Fail, Twice, Hold, CallHeld, ArgType };

class LetterEnum : public EnumVariant {
public:
    std::optional<Variant> Next() override
    {
        if (m_next >= 3)
            return std::nullopt;
        // The counter moves on after each letter, so 0, 1 and 2 give "a", "b" and "c", and the
        // fourth call ends the enumeration.
        return Variant(QString(QChar(u'a' + m_next++)));
    }
    void Reset() override { m_next = 0; }

private:
    int m_next = 0;
};

} // namespace

std::optional<DispId> Recorder::GetIdOfName(QStringView name)
{
    static const std::pair<const char16_t*, int> names[] = {
        { u"Print", Print },
        { u"Value", ValueMember },
        { u"Fail", Fail },
        { u"Twice", Twice },
        { u"Hold", Hold },
        { u"CallHeld", CallHeld },
        { u"ArgType", ArgType },
    };
    // VBScript names ignore case, so "print" and "PRINT" must find the same id.
    for (const auto& [n, id] : names)
        if (name.compare(QStringView(n), Qt::CaseInsensitive) == 0)
            return id;
    return std::nullopt;
}

HResult Recorder::Invoke(
    DispId id, InvokeFlags flags, DispParams& params, Variant* result, ExcepInfo* exception)
{
    switch (id) {
    case DISPID_NEWENUM:
        if (result)
            *result = Variant(DispatchPtr(new LetterEnum()));
        return S_OK;
    case Print: {
        QStringList parts;
        // Arguments are joined by one space: Print 1, 2 records "1 2".
        for (std::size_t i = 0; i < params.Count(); ++i)
            parts << PrintText(params.Argument(i));
        lines << parts.join(u' ');
        return S_OK;
    }
    case ValueMember:
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))
            value = params.args[0].Resolved();
        else if (result)
            *result = value;
        return S_OK;
    case Fail:
        if (exception) {
            exception->code = ScriptErrorCode;
            exception->description = params.Count() ? params.Argument(0).Resolved().StringValue() : QString();
            exception->source = u"Recorder"_s;
        }
        return DISP_E_EXCEPTION;
    case Twice: {
        if (params.Count() != 1)
            return DISP_E_BADPARAMCOUNT;
        Variant& arg = params.args[0];
        const auto n = arg.ToDouble();
        if (!n)
            return DISP_E_TYPEMISMATCH;
        // The number was read before this write, so a variable holding 21 becomes 42 and the
        // result is also 42, not 84.
        if (arg.IsByRef())
            *arg.RefTarget() = Variant(n.value * 2);
        if (result)
            *result = Variant(n.value * 2);
        return S_OK;
    }
    case Hold:
        held = params.Argument(0).Resolved();
        return S_OK;
    case CallHeld: {
        Dispatch* f = held.DispatchValue();
        if (!f)
            return DISP_E_TYPEMISMATCH;
        std::vector<Variant> args;
        // Arguments are resolved first, so the callback gets plain values rather than references
        // to the caller's variables.
        for (std::size_t i = 0; i < params.Count(); ++i)
            args.push_back(params.Argument(i).Resolved());
        InvokeOutcome outcome = CallDefaultMember(*f, args);
        if (!outcome.Succeeded()) {
            if (exception)
                *exception = outcome.exception;
            return outcome.code;
        }
        if (result)
            *result = outcome.value;
        return S_OK;
    }
    case ArgType:
        // Unlike the other members, this one does not resolve the argument, so a by-reference kind
        // stays visible.
        if (result)
            *result = Variant(static_cast<std::int32_t>(params.Argument(0).Type()));
        return S_OK;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

Dispatch* RecordingSite::GetItemObject(const QString& name)
{
    const auto it = items.find(name.toUpper());
    return it == items.end() ? nullptr : it->second.get();
}

VbsSession::VbsSession()
{
    engines::RegisterVBScriptEngine();
    engine = ScriptEngineRegistry::Create(u"vbscript"_s);
    out = new Recorder();
    // The key is upper case because the lookup upper-cases the requested name; this entry also
    // holds the recorder that the raw pointer refers to.
    site.items[u"OUT"_s] = DispatchPtr(out);
    engine->SetScriptSite(&site);
    engine->AddNamedItem(u"Out"_s, ScriptItemIsVisible | ScriptItemGlobalMembers);
}

VbsSession::~VbsSession()
{
    // Closing here happens while the site still exists, since members are destroyed only after
    // this body.
    if (engine)
        engine->Close();
}

bool VbsSession::Parse(const QString& text, std::uint32_t startingLine)
{
    return engine->ParseScriptText(text, 0, startingLine);
}

void VbsSession::Connect()
{
    engine->SetScriptState(ScriptState::Connected);
}

int VbsSession::FirstError() const
{
    if (site.errors.empty())
        return 0;
    const auto& e = site.errors.front();
    // Without a code, the low 16 bits serve: 0x800A000D gives 13.
    return e.code ? e.code : (e.number & 0xFFFF);
}

QString RunSnippet(const QString& source)
{
    VbsSession session;
    session.Parse(source);
    session.Connect();
    // An error replaces the whole output, including lines printed before it.
    if (const int error = session.FirstError())
        return u"error "_s + QString::number(error);
    return session.out->lines.join(u'|');
}

QString PrintText(const Variant& v)
{
    const Variant& r = v.Resolved();
    // Null and Empty are handled before conversion, as CStr fails on Null and turns Empty into an
    // empty string.
    if (r.IsNull())
        return u"Null"_s;
    if (r.IsEmpty())
        return u"Empty"_s;
    if (r.BaseType() == VT_DISPATCH)
        return u"<Object>"_s;
    if (r.IsArray())
        return u"<Array>"_s;
    try {
        return engines::vbscript::ToString(engines::vbscript::FromVariant(r));
    } catch (...) {
        return u"<?>"_s;
    }
}
