/*
 * Makes the small popup editors in which a web edit page edits pieces of its content, and moves
 * text between them and the page's script callbacks. An editor is made by class name through the
 * runtime class registry, then bound to its page, and only after that loaded and stored. The
 * callbacks are script code that can destroy the editor while they run, so the code that follows a
 * callback first checks that the editor still exists. The popup document's modified flag links the
 * two directions: loading clears it, and storing acts only when it is set.
 */
#include "browser/MiniEditors.h"

#include "browser/PopupTextDocument.h"
#include "browser/WebEdit.h"
#include "platform/automation/Dispatch.h"

#include <QMenu>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// Only the address of the base record is kept, so it does not matter whether the base's own file
// has been initialised yet.
template <class Mini> platform::RuntimeClass MiniClass(const char* name, const platform::RuntimeClass& base)
{
    return { name, platform::RuntimeClass::NotSerializable, &base, platform::CreateRuntimeObject<Mini> };
}

} // namespace

const platform::RuntimeClass CMiniHtmlEdit::classCMiniHtmlEdit
    = MiniClass<CMiniHtmlEdit>("CMiniHtmlEdit", CHtmlEdit::classCHtmlEdit);
const platform::RuntimeClass CMiniJavascriptEdit::classCMiniJavascriptEdit
    = MiniClass<CMiniJavascriptEdit>("CMiniJavascriptEdit", CJScriptEdit::classCJScriptEdit);
const platform::RuntimeClass CMiniJavaEdit::classCMiniJavaEdit
    = MiniClass<CMiniJavaEdit>("CMiniJavaEdit", CJavaSourceEdit::classCJavaSourceEdit);
const platform::RuntimeClass CMiniGenericEdit::classCMiniGenericEdit
    = MiniClass<CMiniGenericEdit>("CMiniGenericEdit", CGenericEdit::classCGenericEdit);
// Registration is what lets MakeMiniEditor find these classes by name. The records stand above
// because statics in one file are initialised from top to bottom.
static const platform::RegisterRuntimeClass registerMiniHtmlEdit(CMiniHtmlEdit::classCMiniHtmlEdit);
static const platform::RegisterRuntimeClass registerMiniJavascriptEdit(
    CMiniJavascriptEdit::classCMiniJavascriptEdit);
static const platform::RegisterRuntimeClass registerMiniJavaEdit(CMiniJavaEdit::classCMiniJavaEdit);
static const platform::RegisterRuntimeClass registerMiniGenericEdit(CMiniGenericEdit::classCMiniGenericEdit);

std::unique_ptr<CMiniEditor> MakeMiniEditor(const QString& viewClass)
{
    struct Family {
        QStringView viewClass;
        QStringView miniClass;
    };
    static constexpr std::array<Family, 3> Families { {
        { u"CHtmlEdit", u"CMiniHtmlEdit" },
        { u"CJavaSourceEdit", u"CMiniJavaEdit" },
        { u"CJScriptEdit", u"CMiniJavascriptEdit" },
    } };
    QString miniClass = u"CMiniGenericEdit"_s;
    // A class that is not in the table keeps the generic editor: "CHtmlEdit" gives
    // "CMiniHtmlEdit", while an unlisted name leaves "CMiniGenericEdit".
    for (const Family& family : Families)
        if (viewClass == family.viewClass)
            miniClass = family.miniClass.toString();
    const platform::RuntimeClass* record = platform::RuntimeClassRegistry::Instance().Find(miniClass);
    if (!record || !record->create)
        return {};
    std::unique_ptr<platform::Object> made = record->CreateObject();
    // CMiniEditor is not derived from platform::Object, so this casts across to the other base of
    // the same object. Ownership is released only after the cast succeeds; otherwise `made` still
    // destroys the object.
    auto* mini = dynamic_cast<CMiniEditor*>(made.get());
    if (!mini)
        return {};
    made.release();
    return std::unique_ptr<CMiniEditor>(mini);
}

// Must come before LoadText and StoreText, which work from these values. The owner is held weakly,
// so it reads as null once the page is gone.
void CMiniEditor::Bind(
    CWebEdit* owner, platform::Variant load, platform::Variant store, platform::Variant data)
{
    m_owner = owner;
    m_load = std::move(load);
    m_store = std::move(store);
    m_data = std::move(data);
}

CPopupTextDocument* CMiniEditor::PopupDocument()
{
    return dynamic_cast<CPopupTextDocument*>(Editor().GetDocument());
}

// A callback that is a function gets the editor's script object and the data;
// what it answers is not used.
void CMiniEditor::Call(const platform::Variant& callback)
{
    // Anything other than a non-null object is skipped silently, so a page may leave a callback
    // out.
    const platform::Variant& function = callback.Resolved();
    if (function.BaseType() != platform::VT_DISPATCH || !function.DispatchValue())
        return;
    const platform::DispatchPtr target(function.DispatchValue());
    platform::DispParams params = platform::DispParams::FromArguments(
        { platform::Variant(Editor().GetEditorDispatch(true)), m_data });
    // Id 0 is the default member in automation, which for a function object means calling it.
    target->Invoke(0, platform::DISPATCH_METHOD, params, nullptr, nullptr);
}

void CMiniEditor::LoadText()
{
    CPopupTextDocument* document = PopupDocument();
    if (!document)
        return;
    const platform::Variant& function = m_load.Resolved();
    if (function.BaseType() == platform::VT_DISPATCH) {
        // What the page types while it fills the editor is no change of its own document.
        document->SetReportToOwner(false);
        // The callback may close the editor. After that neither this object nor the document may
        // be touched, so the guard is tested before reporting is switched on again.
        QPointer<CSourceEdit> self(&Editor());
        Call(m_load);
        if (!self)
            return;
        document->SetReportToOwner(true);
    }
    // Cleared last, because the filling itself can set the flag; it is cleared without a load
    // callback too.
    document->SetModifiedFlag(false);
}

bool CMiniEditor::StoreText()
{
    CPopupTextDocument* document = PopupDocument();
    const platform::Variant& function = m_store.Resolved();
    // An unmodified text is never offered to the page, so a second store without edits in between
    // returns false.
    if (!document || !document->IsModified() || function.BaseType() != platform::VT_DISPATCH)
        return false;
    QPointer<CSourceEdit> self(&Editor());
    Call(m_store);
    // The callback has run, so the answer is true even though the editor is gone and its members
    // can no longer be read.
    if (!self)
        return true;
    // The document is fetched afresh, since the callback may have changed what the editor is
    // attached to.
    if (CPopupTextDocument* still = PopupDocument())
        still->SetModifiedFlag(false);
    if (m_owner)
        m_owner->PopupTextModified();
    return true;
}

void CMiniEditor::ActivateOwner()
{
    if (m_owner)
        m_owner->Activate();
}

void CMiniEditor::ShowContextMenu(const QPoint& globalPosition)
{
    QMenu menu;
    QPointer<CSourceEdit> editor(&Editor());
    const std::array<std::pair<QString, int>, 3> items { {
        { u"Cu&t"_s, CWebEdit::CutCommand },
        { u"&Copy"_s, CWebEdit::CopyCommand },
        { u"&Paste"_s, CWebEdit::PasteCommand },
    } };
    for (const auto& [text, id] : items) {
        QAction* action = menu.addAction(text);
        const std::optional<CCommandState> state = editor->UpdateCommand(id);
        // A command for which the editor reports no state counts as enabled.
        action->setEnabled(!state || state->enabled);
        QObject::connect(action, &QAction::triggered, editor, [editor, id = id] {
            if (editor)
                editor->OnCommand(id);
        });
    }
    // The menu runs its own event loop, during which the editor can be destroyed. The actions
    // therefore hold a guarded pointer, and nothing here uses the editor once the menu returns.
    menu.exec(globalPosition);
}
