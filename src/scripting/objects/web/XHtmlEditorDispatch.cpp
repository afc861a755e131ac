/*
 * Gives scripts the ruler, grid, snapping and glyph switches of an HTML editor, and its page's
 * window. The editor pointer is guarded by a mutex and changed by Attach, which also tells the
 * editors concerned. The switches and GetWindow go through WithEditor, which carries their work to
 * the user-interface thread and drops it when there is no editor.
 */
#include "scripting/objects/web/XHtmlEditorDispatch.h"

#include "base/ScriptArguments.h"
#include "browser/PageObject.h"
#include "scripting/objects/links/HostWindowMessages.h"

using namespace platform;
using namespace Qt::StringLiterals;

const RuntimeClass CXHtmlEditorDispatch::classCXHtmlEditorDispatch { "CXHtmlEditorDispatch",
    RuntimeClass::NotSerializable, &AutomationObject::classAutomationObject, nullptr };
static const RegisterRuntimeClass registerXHtmlEditorDispatch(
    CXHtmlEditorDispatch::classCXHtmlEditorDispatch);

// An editor that is still attached is told to let go before this object's memory is freed; with
// none there is no need to visit the user-interface thread.
CXHtmlEditorDispatch::~CXHtmlEditorDispatch()
{
    if (Editor())
        RunOnUiThread([this] { Attach(nullptr); });
}

const MemberTable& CXHtmlEditorDispatch::DispatchMembers() const
{
    static const MemberTable table {
        Method<&CXHtmlEditorDispatch::ShowRuler>(u"showRuler"), // 1
        Method<&CXHtmlEditorDispatch::ShowGrid>(u"showGrid"), // 2
        Method<&CXHtmlEditorDispatch::EnableSnapTo>(u"enableSnapTo"), // 3
        Method<&CXHtmlEditorDispatch::ShowTags>(u"showTags"), // 4
        Method<&CXHtmlEditorDispatch::ReleaseEditor>(u"ReleaseEditor"), // 5
        ReadOnlyProperty<&CXHtmlEditorDispatch::GetWindow>(u"window"), // 6
        Method<&CXHtmlEditorDispatch::ShowGlyphs>(u"showGlyphs"), // 7
    };
    return table;
}

QPointer<CXHtmlEditor> CXHtmlEditorDispatch::Editor() const
{
    std::lock_guard lock(m_mutex);
    return m_editor;
}

// The pointer is swapped under the lock, but the editors are called after it is released, so they
// may call back into this object without blocking on the mutex. Passing null only detaches.
void CXHtmlEditorDispatch::Attach(CXHtmlEditor* editor)
{
    QPointer<CXHtmlEditor> old;
    {
        std::lock_guard lock(m_mutex);
        old = std::exchange(m_editor, editor);
    }
    if (old)
        old->DetachScriptObject(this);
    if (editor)
        editor->AttachScriptObject(this);
}

void CXHtmlEditorDispatch::WithEditor(const std::function<void(CXHtmlEditor&)>& work) const
{
    // This early test merely saves a thread hop. The one inside the work is the one that counts,
    // as the editor may be destroyed or replaced before the work runs.
    if (!Editor())
        return;
    RunOnUiThread([&] {
        if (const QPointer<CXHtmlEditor> editor = Editor())
            work(*editor);
    });
}

// An omitted argument, or one that is no boolean, means yes.
void CXHtmlEditorDispatch::ShowRuler(Variant show)
{
    // Converted on the caller's thread and captured by value, so the work needs no access to the
    // script's argument: showRuler() and showRuler(true) both pass true, showRuler(false) passes
    // false.
    const bool on = VariantToBool(show, true);
    WithEditor([on](CXHtmlEditor& editor) { editor.ShowRuler(on); });
}

void CXHtmlEditorDispatch::ShowGrid(Variant show)
{
    const bool on = VariantToBool(show, true);
    WithEditor([on](CXHtmlEditor& editor) { editor.ShowGrid(on); });
}

void CXHtmlEditorDispatch::EnableSnapTo(Variant enable)
{
    const bool on = VariantToBool(enable, true);
    WithEditor([on](CXHtmlEditor& editor) { editor.EnableSnapTo(on); });
}

// The member exists for scripts and has no effect.
void CXHtmlEditorDispatch::ShowTags(Variant)
{
}

void CXHtmlEditorDispatch::ShowGlyphs(Variant show)
{
    const bool on = VariantToBool(show, true);
    WithEditor([on](CXHtmlEditor& editor) { editor.ShowGlyphs(on); });
}

std::int32_t CXHtmlEditorDispatch::ReleaseEditor(QString)
{
    std::lock_guard lock(m_mutex);
    m_editor.clear();
    return 0;
}

// The page's window as a page object (its document as CPageObject hands the
// document out); nothing once the editor has no document or no window around it.
Variant CXHtmlEditorDispatch::GetWindow() const
{
    // Stays empty if WithEditor finds no editor or the test below fails.
    Variant window;
    WithEditor([&window](CXHtmlEditor& editor) {
        if (editor.GetDocument() && editor.parentWidget())
            window = Variant(DispatchPtr(CPageObject::WindowOf(&editor.Browser()).get()));
    });
    return window;
}
