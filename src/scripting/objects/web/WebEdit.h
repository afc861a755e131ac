#pragma once

#include "browser/LumenView.h"
#include "browser/WebEdit.h"
#include "platform/automation/AutomationObject.h"

#include <QPointer>
#include <QString>
#include <mutex>

// The script face of a web editor, and of the HTML pop-ups and windows the
// Host object opens: the object a script holds to move, show a new address
// in, ask about and close such a window. It is bound to a web edit view (the
// page the view hands it to when it starts, or a script that asks for one),
// to a pop-up's page view (its "second window"), or to both; each keeps it
// in its attached objects and releases it when it goes. The members that
// speak of the editor's document, its page and its undo list answer empty
// values while no web edit view is bound; the window's place and visibility
// are the second window's when there is one. Any thread: window work runs
// on the user-interface thread.
class CXWebEdit final : public platform::AutomationObject, public CWebEditHostBinding {
public:
    static const platform::RuntimeClass classCXWebEdit;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXWebEdit; }
    const platform::MemberTable& DispatchMembers() const override;

    CXWebEdit() = default;
    ~CXWebEdit() override;

    // Binds the object to a page view, telling the old one and the new one. UI thread.
    void AttachWindow(CLumenView* window);
    // Binds the object to a web edit view, whose sequence number becomes the signature. UI thread.
    void AttachView(CWebEdit* view) override;

    // ---- script members ----
    QString GetSignature() const;
    void SetSignature(QString signature);
    bool GetModified() const;
    void SetModified(bool modified);
    QString GetType() const { return QStringLiteral("WebEdit"); }
    QString GetEditorPath() const;
    QString GetDestinationPath() const;
    void SetDestinationPath(QString path);
    QString GetFileFilter() const;
    QString GetFileFilterDescription() const;
    QString GetOptionsFile() const;
    QString GetEditorFolder() const;
    QString GetFileTypeName() const;
    QString GetName() const;
    void SetName(QString name);
    platform::Variant GetWindowRect() const;
    void SetWindowRect(platform::Variant rectangle);
    bool GetProcessDialogMessages() const;
    void SetProcessDialogMessages(bool dialog);
    platform::Variant GetScripts() const;
    void PushUndoCommand(QString command, platform::Variant data, platform::Variant doFunction,
        platform::Variant undoFunction, platform::Variant repeatable);
    platform::Variant OpenPopupTextEditor(platform::Variant owner, QString title, bool flag,
        platform::Variant fileType, platform::Variant rectangle, platform::Variant value6,
        platform::Variant value7);
    void ShowPopupTextEditors(bool show);
    void ClosePopupTextEditors();
    void Close(platform::Variant post);
    void OpenUrl(QString url);
    std::int32_t ReleaseEditor(QString text);
    platform::Variant IsVisible() const;

private:
    QPointer<CLumenView> Window() const;
    QPointer<CWebEdit> View() const;
    // Leaves the page view and the web edit view it is bound to, on the UI thread.
    void Unbind();
    // The window a script places and asks about: the second window's frame, else the view's.
    QWidget* PlacedWindow() const;
    // A text of the bound view's template, on the UI thread; empty without one.
    QString TemplateText(int index) const;

    mutable std::mutex m_mutex;
    QString m_signature; // guarded by m_mutex
    QPointer<CLumenView> m_window; // guarded by m_mutex; used on the UI thread
    QPointer<CWebEdit> m_view; // guarded by m_mutex; used on the UI thread
};
