#pragma once

#include "platform/automation/Dispatch.h"

#include <QHash>
#include <QJSValue>
#include <QStringList>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

namespace engines {

class JScriptEngine;
class JsObjectDispatch;

// What a JScriptEngine shares with the script values it handed out, so that a
// value outliving its engine, or released on another thread, never touches a
// dead or foreign JavaScript heap. Guarded by `lock`.
struct EngineLink {
    std::mutex lock;
    JScriptEngine* engine = nullptr; // null once the engine closed
    std::thread::id thread; // the engine's thread
    std::unordered_set<JsObjectDispatch*> live;
    // Values released on another thread, freed by the engine on its thread.
    std::vector<QJSValue> released;

    // Frees the values released elsewhere; engine thread only.
    void FreeReleased();
};

// A script value handed to the program: a function (called through
// DISPID_VALUE), an array (enumerable, with "0".."n-1" and "length" as
// members) or an object whose members the program reads, writes, adds and
// calls by name (names compare exactly, as scripts spell them). Calls are
// served on the engine's thread only; on any other thread, or after the engine
// closed, they fail with E_FAIL and a description instead of touching the heap.
class JsObjectDispatch final : public platform::ScriptObjectDispatch {
public:
    enum class Names { Ensure, ExistingOnly };

    JsObjectDispatch(JScriptEngine& engine, QJSValue value, Names names = Names::Ensure);

    // The script value when the calling thread may use it for this engine.
    const QJSValue* ValueFor(const JScriptEngine& engine) const;

    platform::HResult Call(std::span<const platform::Variant> argumentsInOrder, platform::Variant* result,
        platform::ExcepInfo* exception) override;
    platform::DispatchRef<platform::EnumVariant> Enumerate() override;
    std::optional<platform::DispId> GetIdOfName(QStringView name) override;
    QString GetNameOfId(platform::DispId id) override;

protected:
    ~JsObjectDispatch() override;
    platform::HResult InvokeNamed(platform::DispId id, platform::InvokeFlags flags,
        platform::DispParams& params, platform::Variant* result, platform::ExcepInfo* exception) override;

private:
    friend class JScriptEngine;
    // The engine when this thread may run it; else fills `exception` and null.
    JScriptEngine* UsableEngine(platform::ExcepInfo* exception) const;

    // Member names get DISPIDs from here up, in the order asked for.
    static constexpr platform::DispId FirstNameId = 1;

    std::shared_ptr<EngineLink> m_link;
    QJSValue m_value; // reset by the engine (on its thread) when it closes
    Names m_names;
    QStringList m_memberNames; // DISPID - FirstNameId
};

} // namespace engines
