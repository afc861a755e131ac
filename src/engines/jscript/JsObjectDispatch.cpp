/*
 * Makes a QJSValue usable through Automation calls: as a function, as an array to enumerate, or as
 * an object with named members. Work on the value first asks UsableEngine, which answers only on
 * the engine's thread while the engine is open; the bridge converts values and CallValue makes the
 * calls. A member takes two steps: GetIdOfName records the name and gives an id, then InvokeNamed
 * turns the id back into the name.
 */
#include "engines/jscript/JsObjectDispatch.h"

#include "engines/jscript/HostBridge.h"
#include "engines/jscript/JScriptEngine.h"

#include <QJSEngine>

using namespace Qt::StringLiterals;
using namespace platform;

namespace engines {

void EngineLink::FreeReleased()
{
    // Swapped out under the lock but destroyed after it: one thread cannot lock a std::mutex
    // twice, and freeing a value may lead to a destructor here that locks it.
    std::vector<QJSValue> values;
    {
        std::lock_guard guard(lock);
        values.swap(released);
    }
}

JsObjectDispatch::JsObjectDispatch(JScriptEngine& engine, QJSValue value, Names names)
    : m_link(engine.Link())
    , m_value(std::move(value))
    , m_names(names)
{
    std::lock_guard guard(m_link->lock);
    m_link->live.insert(this);
}

JsObjectDispatch::~JsObjectDispatch()
{
    // On the engine's thread m_value is freed as a member, after this body and its lock are done.
    std::lock_guard guard(m_link->lock);
    m_link->live.erase(this);
    // A value may only be freed on its engine's thread; elsewhere the engine
    // frees it at its next entry. After the engine closed it is already empty.
    if (m_link->engine && std::this_thread::get_id() != m_link->thread)
        m_link->released.push_back(std::move(m_value));
}

const QJSValue* JsObjectDispatch::ValueFor(const JScriptEngine& engine) const
{
    std::lock_guard guard(m_link->lock);
    // A QJSValue belongs to one engine, so another engine gets null even on the right thread. The
    // pointer returned is to the member itself and lasts no longer than this object.
    if (m_link->engine != &engine || std::this_thread::get_id() != m_link->thread)
        return nullptr;
    return &m_value;
}

JScriptEngine* JsObjectDispatch::UsableEngine(ExcepInfo* exception) const
{
    JScriptEngine* engine = nullptr;
    {
        std::lock_guard guard(m_link->lock);
        if (std::this_thread::get_id() == m_link->thread)
            engine = m_link->engine;
    }
    if (!engine && exception) {
        exception->description = u"The script that made this object is no longer running on this thread"_s;
        exception->scode = E_FAIL;
    }
    return engine;
}

HResult JsObjectDispatch::Call(
    std::span<const Variant> argumentsInOrder, Variant* result, ExcepInfo* exception)
{
    JScriptEngine* engine = UsableEngine(exception);
    if (!engine)
        return DISP_E_EXCEPTION;
    // The function gets undefined as `this`; InvokeNamed passes the object by default.
    return engine->CallValue(m_value, QJSValue(QJSValue::UndefinedValue),
        std::vector<Variant>(argumentsInOrder.begin(), argumentsInOrder.end()), result, exception);
}

DispatchRef<EnumVariant> JsObjectDispatch::Enumerate()
{
    JScriptEngine* engine = UsableEngine(nullptr);
    if (!engine || !m_value.isArray())
        return nullptr;
    // Elements are converted now, so the enumerator does not follow later changes to the array.
    std::vector<Variant> items;
    const quint32 count = m_value.property(u"length"_s).toUInt();
    items.reserve(count);
    for (quint32 i = 0; i < count; ++i)
        items.push_back(engine->Bridge().ToVariant(m_value.property(i)));
    return DispatchRef<EnumVariant>(new platform::VariantListEnum(std::move(items)));
}

std::optional<DispId> JsObjectDispatch::GetIdOfName(QStringView name)
{
    const QString key = name.toString();
    qsizetype index = m_memberNames.indexOf(key);
    if (index >= 0)
        return static_cast<DispId>(FirstNameId + index);
    if (m_names == Names::ExistingOnly) {
        JScriptEngine* engine = UsableEngine(nullptr);
        if (!engine || !m_value.hasProperty(key))
            return std::nullopt;
    }
    // Ids count from 1 in the order of asking, so the third new name gets 3, and 0 stays free for
    // DISPID_VALUE. Under Ensure the name need not exist yet, so a later put can create it.
    m_memberNames.append(key);
    return static_cast<DispId>(FirstNameId + m_memberNames.size() - 1);
}

QString JsObjectDispatch::GetNameOfId(DispId id)
{
    const qsizetype index = id - FirstNameId;
    return index >= 0 && index < m_memberNames.size() ? m_memberNames.at(index) : QString();
}

HResult JsObjectDispatch::InvokeNamed(
    DispId id, InvokeFlags flags, DispParams& params, Variant* result, ExcepInfo* exception)
{
    const QString name = GetNameOfId(id);
    if (name.isEmpty())
        return DISP_E_MEMBERNOTFOUND;
    JScriptEngine* engine = UsableEngine(exception);
    if (!engine)
        return DISP_E_EXCEPTION;
    HostBridge& bridge = engine->Bridge();
    // Handled before the member is read, so a put needs no existing member and runs no getter.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        if (params.args.empty())
            return DISP_E_BADPARAMCOUNT;
        m_value.setProperty(name, bridge.ToScript(params.args.front()));
        return S_OK;
    }
    QJSValue member;
    // The read may run a getter, so its failure is returned before the member is used.
    if (const HResult read = engine->ReadValue(m_value, name, member, exception); platform::Failed(read))
        return read;
    if ((flags & DISPATCH_METHOD) && member.isCallable()) {
        // A named DISPID_THIS argument is the `this` the caller wants; the
        // others are the call's arguments.
        QJSValue self = m_value;
        std::vector<Variant> arguments;
        // Automation stores arguments last first, with the named ones in front, so walking
        // backwards gives script order. For args {obj, 2, 1} with DISPID_THIS as the only name, it
        // pushes 1, then 2, then makes obj the `this`.
        for (std::size_t i = params.args.size(); i-- > 0;) {
            if (i < params.namedArgs.size() && params.namedArgs[i] == DISPID_THIS)
                self = bridge.ToScript(params.args[i]);
            else
                arguments.push_back(params.args[i]);
        }
        return engine->CallValue(member, self, arguments, result, exception);
    }
    // A method request for a member that cannot be called goes on to return its value; only a
    // request with neither flag is refused.
    if (!(flags & DISPATCH_PROPERTYGET) && !(flags & DISPATCH_METHOD))
        return DISP_E_MEMBERNOTFOUND;
    if (result)
        *result = bridge.ToVariant(member);
    return S_OK;
}

} // namespace engines
