#pragma once

#include "platform/automation/Dispatch.h"
#include "platform/script/ScriptEngine.h"
#include "support/QtPrinters.h"

#include <QStringList>
#include <map>
#include <memory>
#include <vector>

// A program object for the tests: Print records lines; Value is a property;
// Fail raises a host error (code 1000); Twice doubles a by-reference argument;
// Hold/CallHeld keep a script function and call it later, as the program does
// with callbacks; ArgType answers the raw VARIANT kind of its argument; the
// object enumerates "a", "b", "c" for For Each.
class Recorder : public platform::Dispatch {
public:
    std::optional<platform::DispId> GetIdOfName(QStringView name) override;
    platform::HResult Invoke(platform::DispId id, platform::InvokeFlags flags, platform::DispParams& params,
        platform::Variant* result, platform::ExcepInfo* exception) override;

    QStringList lines;
    platform::Variant value;
    platform::Variant held;
};

// A script site that hands out named items and records what the engine says.
class RecordingSite : public platform::ScriptSiteCallbacks {
public:
    platform::Dispatch* GetItemObject(const QString& name) override;
    void OnStateChange(platform::ScriptState state) override { states.push_back(state); }
    void OnScriptError(const platform::ScriptError& error) override { errors.push_back(error); }

    std::map<QString, platform::DispatchPtr> items; // upper-case names
    std::vector<platform::ScriptState> states;
    std::vector<platform::ScriptError> errors;
};

// One engine with "Out" (a Recorder whose members are also global names).
struct VbsSession {
    VbsSession();
    ~VbsSession();
    // Parses and (once connected) runs text; false on a reported error.
    bool Parse(const QString& text, std::uint32_t startingLine = 1);
    void Connect();
    // The 16-bit error number of the first reported error, 0 when none.
    int FirstError() const;

    RecordingSite site;
    Recorder* out = nullptr;
    std::unique_ptr<platform::ScriptEngine> engine;
};

// Runs one snippet in a fresh engine: the printed lines joined by "|", or
// "error N" for the first error reported.
QString RunSnippet(const QString& source);

// Text of a value as Print shows it: CStr, "Null", "Empty", or "<Object>".
QString PrintText(const platform::Variant& v);

#include <ostream>
