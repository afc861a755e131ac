#pragma once

#include "platform/automation/AutomationObject.h"
#include "scripting/objects/editor/Editor.h"

#include <QPointer>
#include <QString>

class COutputEdit;

// The script object of one output tab, or of an editor a script writes its
// output to (Host.getOutput). A name without ':', '\' or '/' names a tab of
// the output panel, made when missing; any other name opens (or creates)
// that file in an editor, whose text the object does not write: its output
// then goes to the panel's current output. Writes, clears, counts and
// error moves go through the main window's output requests, so members may
// be called from any thread.
class CXOutput final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXOutput;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXOutput; }
    const platform::MemberTable& DispatchMembers() const override;

    CXOutput() = default;

    // Binds the object to the tab or file a name gives ("Results" when
    // empty). With the flag a tab comes forward in the output panel; for a
    // file it is the one every write carries (whether the output comes
    // forward).
    void OpenOutputTab(bool flag, QString name);

    // Script members.
    bool GetProcessLines() const { return m_processLines; }
    void SetProcessLines(bool on);
    std::int32_t GetCount();
    bool GetAutoActivate();
    void SetAutoActivate(bool on);
    bool GetAutoShow();
    void SetAutoShow(bool on);
    void WriteLine(QString text);
    void Write(QString text);
    void WriteMessage(QString file, std::int32_t line, QString message);
    bool SetOnClickHandler(QString path);
    platform::Variant GetEditor();
    void SetActive();
    platform::Variant GoToError(platform::Variant forward);
    platform::Variant GetClientData(std::int32_t line);
    void Clear(platform::Variant activate);

    // Every "\r\n" stays, every other '\r' and '\n' becomes "\r\n".
    static QString NormalizeLineEnds(const QString& text);

    // The bound tab while it lives (user-interface thread).
    COutputEdit* Tab() const;
    // The bound tab, or for an unbound object the default output's (user-interface thread).
    COutputEdit* TabOrDefault() const;

private:
    enum class Binding { None, Tab, View };
    void WriteText(const QString& text);

    Binding m_binding = Binding::None;
    QPointer<COutputEdit> m_tab;
    platform::DispatchRef<CXEditor> m_editor;
    bool m_writeFlag = true;
    bool m_autoActivate = false;
    bool m_processLines = false;
};
