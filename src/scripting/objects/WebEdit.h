#pragma once

#include "browser/LumenView.h"
#include "platform/automation/AutomationObject.h"

#include <QPointer>
#include <QString>
#include <mutex>

// The script face of a web editor, and of the HTML pop-ups and windows the
// Host object opens: the object a script holds to move, show a new address
// in, ask about and close such a window. It is bound to the window's page
// view (its "second window"), which keeps it in its attached objects and
// releases it when the view goes; the members that speak of the editor's
// document, its page and its undo list answer empty values while no web
// edit view is bound. Any thread: window work runs on the user-interface
// thread.
class CXWebEdit final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXWebEdit;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXWebEdit; }
    const platform::MemberTable& DispatchMembers() const override;

    CXWebEdit() = default;
    ~CXWebEdit() override;

    // Binds the object to a page view, telling the old one and the new one. UI thread.
    void AttachWindow(CLumenView* window);

    // ---- script members ----
    QString GetSignature() const;
    void SetSignature(QString signature);
    bool GetModified() const { return false; }
    void SetModified(bool) { }
    QString GetType() const { return QStringLiteral("WebEdit"); }
    QString GetEmptyText() const { return {}; }
    void SetDestinationPath(QString) { }
    void SetName(QString) { }
    platform::Variant GetWindowRect() const;
    void SetWindowRect(platform::Variant rectangle);
    bool GetProcessDialogMessages() const { return false; }
    void SetProcessDialogMessages(bool) { }
    platform::Variant GetScripts() { return {}; }
    void PushUndoCommand(QString, platform::Variant, platform::Variant, platform::Variant, platform::Variant)
    {
    }
    platform::Variant OpenPopupTextEditor(platform::Variant owner, QString title, bool flag,
        platform::Variant fileType, platform::Variant rectangle, platform::Variant value6,
        platform::Variant value7);
    void ShowPopupTextEditors(bool) { }
    void ClosePopupTextEditors() { }
    void Close(platform::Variant post);
    void OpenUrl(QString url);
    std::int32_t ReleaseEditor(QString text);
    platform::Variant IsVisible() const;

private:
    QPointer<CLumenView> Window() const;

    mutable std::mutex m_mutex;
    QString m_signature; // guarded by m_mutex
    QPointer<CLumenView> m_window; // guarded by m_mutex; used on the UI thread
};
