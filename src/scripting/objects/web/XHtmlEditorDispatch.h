#pragma once

#include "browser/XHtmlEditor.h"
#include "platform/automation/AutomationObject.h"

#include <QPointer>
#include <mutex>

// The script face of one visual HTML editor, from Host.getActiveDHTMLEditor:
// it switches the editor's design grid and snapping (and rulers and glyphs,
// which this editor does not draw) and hands out the page's window object.
// Thin: each member forwards to the bound editor and does nothing once the
// editor has gone ("ReleaseEditor", which the editor calls on every attached
// object when it closes). Any thread: the editor is reached on the
// user-interface thread.
class CXHtmlEditorDispatch final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXHtmlEditorDispatch;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXHtmlEditorDispatch; }
    const platform::MemberTable& DispatchMembers() const override;

    CXHtmlEditorDispatch() = default;
    ~CXHtmlEditorDispatch() override;

    // Binds the object to an editor, detaching it from the one before. UI thread.
    void Attach(CXHtmlEditor* editor);

    // ---- script members ----
    void ShowRuler(platform::Variant show);
    void ShowGrid(platform::Variant show);
    void EnableSnapTo(platform::Variant enable);
    void ShowTags(platform::Variant show);
    std::int32_t ReleaseEditor(QString path);
    platform::Variant GetWindow() const;
    void ShowGlyphs(platform::Variant show);

private:
    QPointer<CXHtmlEditor> Editor() const;
    // Runs `work` with the bound editor on the user-interface thread; nothing when unbound.
    void WithEditor(const std::function<void(CXHtmlEditor&)>& work) const;

    mutable std::mutex m_mutex;
    QPointer<CXHtmlEditor> m_editor; // guarded by m_mutex; used on the UI thread
};
