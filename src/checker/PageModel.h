#pragma once

#include "checker/BrowserObjects.h"

#include <string>

class CStatementListOM;

// The root of the model of one page: it owns the objects a page script sees
// at the top level (the top window, Math, Date and navigator), receives
// every top-level statement and function of the page's scripts, runs each
// script block's immediate statements as soon as the block is parsed, files
// the statements of event attributes under their event and runs the events
// at the end, load events first, unload events last.
class CControlOM : public CObjectModel {
    OBJECT_MODEL_CLASS(CControlOM)

public:
    CStatementListOM* Statements() const noexcept { return m_statements; }
    const QString& Path() const noexcept { return m_path; }

    virtual void AddFunction(CObjectModel* function) = 0;
    // Files a top-level statement (null is ignored outside an event).
    virtual void AddStatement(CObjectModel* statement) = 0;
    // Parses a script block and runs its immediate statements; 1 when the
    // text parsed, 0 when the parser gave up (it has reported why).
    virtual int RunJavaScript(const std::u16string& text, CObjectModel* owner, int firstLine) = 0;
    // Parses an event handler of the owner; its statements become events.
    virtual int AddJavaScriptScriptlet(
        const std::u16string& text, CObjectModel* owner, const QString& eventName, int firstLine)
        = 0;
    virtual int RunVBScript(const std::u16string& text, CObjectModel* owner, int firstLine) = 0;
    virtual int AddVBScriptScriptlet(
        const std::u16string& text, CObjectModel* owner, const QString& eventName, int firstLine)
        = 0;
    virtual void DumpObjectModel() = 0;

protected:
    explicit CControlOM(const QString& path = {});

    CStatementListOM* m_statements = nullptr; // not owned
    QString m_path;
    CObjectModel* m_currentOwner = nullptr; // what `this` stands for in the script being parsed
    QString m_currentEvent; // the event whose handler is being parsed; empty otherwise
    std::vector<CObjectModel*> m_otherEvents;
    std::vector<CObjectModel*> m_loadEvents;
    std::vector<CObjectModel*> m_unloadEvents;
};

class CHtmlPageOM : public CControlOM {
    OBJECT_MODEL_CLASS(CHtmlPageOM)

public:
    CHtmlPageOM();
    explicit CHtmlPageOM(const QString& path);

    void Execute() override;
    bool IsScope() const override { return true; }
    void AddFunction(CObjectModel* function) override;
    void AddStatement(CObjectModel* statement) override;
    int RunJavaScript(const std::u16string& text, CObjectModel* owner, int firstLine) override;
    int AddJavaScriptScriptlet(
        const std::u16string& text, CObjectModel* owner, const QString& eventName, int firstLine) override;
    int RunVBScript(const std::u16string& text, CObjectModel* owner, int firstLine) override;
    int AddVBScriptScriptlet(
        const std::u16string& text, CObjectModel* owner, const QString& eventName, int firstLine) override;
    void DumpObjectModel() override;

private:
    void BuildBuiltInObjects();
    int RunScript(ScriptLanguage language, const std::u16string& text, CObjectModel* owner, int firstLine);
    int AddScriptlet(ScriptLanguage language, const std::u16string& text, CObjectModel* owner,
        const QString& eventName, int firstLine);
    void RunEvents(const std::vector<CObjectModel*>& events, const QString* fixedName);
};

// A script variable: a member of the top window (global) or of a script
// function (local). Lookups yield its value unless they ask for the variable.
class CVariableOM : public CObjectModel {
    OBJECT_MODEL_CLASS(CVariableOM)

public:
    CVariableOM() = default;
    CVariableOM(const QString& name, bool global, CObjectModel* value);
    CObjectModel* GetValue() const noexcept { return m_value; }
    void SetValue(CObjectModel* value) noexcept { m_value = value; }
    bool IsGlobal() const noexcept { return m_global; }
    CObjectModel* LookupResult() override;

private:
    CObjectModel* m_value = nullptr; // not owned
    bool m_global = false;
};

// A reference used where a value is read: it stands for the node it wraps.
class CVariableRefOM : public CObjectModel {
    OBJECT_MODEL_CLASS(CVariableRefOM)

public:
    CVariableRefOM() = default;
    CVariableRefOM(PositionRecord position, CObjectModel* target);
    void Execute() override;
    CObjectModel* GetAssignTarget() override;
    CObjectModel* Evaluate(bool& reported) override;
    CObjectModel* Target() const noexcept { return m_target; }

private:
    CObjectModel* m_target = nullptr; // not owned
};

// One statement of an event handler, with the element it belongs to.
class CHtmlEventOM : public CHtmlOM {
    OBJECT_MODEL_CLASS(CHtmlEventOM)

public:
    CHtmlEventOM() = default;
    CHtmlEventOM(const QString& eventName, CObjectModel* owner, CObjectModel* handler);
    void Execute() override;
    CObjectModel* Owner() const noexcept { return m_owner; }
    CObjectModel* Handler() const noexcept { return m_handler; }

private:
    CObjectModel* m_owner = nullptr; // `this` inside the handler; not owned
    CObjectModel* m_handler = nullptr; // not owned
};
