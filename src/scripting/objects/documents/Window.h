#pragma once

#include "platform/automation/AutomationObject.h"
#include "scripting/objects/values/ScriptValues.h"

#include <QPointer>
#include <QString>
#include <QWidget>

// The script view of one window of the document area, made by the main
// window when a script asks for the window at a window-tab index: the path
// of its active document, its tab text, and the child window it stands for
// (read by the main window when a script moves the window to another tab;
// it goes null when the window closes). Lists of windows sort by name. An
// object made by class is empty. Any thread: the fields are set once, by
// the main window.
class CXWindow final : public platform::AutomationObject, public IListOrdered {
public:
    static const platform::RuntimeClass classCXWindow;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXWindow; }
    const platform::MemberTable& DispatchMembers() const override;

    CXWindow() = default;
    CXWindow(QString path, QString name, QWidget* window);

    QString GetPath() const { return m_path; }
    QString GetName() const { return m_name; }
    // User-interface thread.
    QWidget* Window() const { return m_window; }

    int ListCompare(const platform::AutomationObject& other) const override;
    QString ListMatchText() const override { return m_name; }

private:
    QString m_path;
    QString m_name;
    QPointer<QWidget> m_window;
};

// An automation class with no members and no fields, kept so that scripts
// that make it by class get an object.
class CXScriptDebugger final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXScriptDebugger;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXScriptDebugger; }
    const platform::MemberTable& DispatchMembers() const override;
};
