/*
 * Gives scripts an object with which to move, navigate, query and close a page window.
 * AttachWindow binds it to a view, and the window members then take a copy of that pointer through
 * Window() and do their work inside RunOnUiThread. Their lambdas capture locals by reference, so
 * this relies on RunOnUiThread returning only after the work has run. m_mutex guards the signature
 * and the pointer, but is not held during window work. Several other properties are fixed answers
 * that ignore what is set.
 */
#include "scripting/objects/WebEdit.h"

#include "base/ScriptArguments.h"
#include "browser/LumenView.h"
#include "scripting/objects/HostWindowMessages.h"
#include "scripting/objects/PointRect.h"

#include <QMetaObject>

using namespace platform;
using namespace Qt::StringLiterals;

const RuntimeClass CXWebEdit::classCXWebEdit { "CXWebEdit", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXWebEdit> };
static const RegisterRuntimeClass registerWebEdit(CXWebEdit::classCXWebEdit);

// Unbinds on the user-interface thread, so that the view does not keep a pointer to a destroyed
// object. With no window bound, the thread switch is skipped.
CXWebEdit::~CXWebEdit()
{
    if (Window())
        RunOnUiThread([this] { AttachWindow(nullptr); });
}

const MemberTable& CXWebEdit::DispatchMembers() const
{
    // Properties served by GetEmptyText read as empty text at all times; "destinationPath" and
    // "name" accept a value and drop it.
    static const MemberTable table {
        Property<&CXWebEdit::GetSignature, &CXWebEdit::SetSignature>(u"signature"), // 1
        Property<&CXWebEdit::GetModified, &CXWebEdit::SetModified>(u"modified"), // 2
        ReadOnlyProperty<&CXWebEdit::GetType>(u"type"), // 3
        ReadOnlyProperty<&CXWebEdit::GetEmptyText>(u"editorPath"), // 4
        Property<&CXWebEdit::GetEmptyText, &CXWebEdit::SetDestinationPath>(u"destinationPath"), // 5
        ReadOnlyProperty<&CXWebEdit::GetEmptyText>(u"fileFilter"), // 6
        ReadOnlyProperty<&CXWebEdit::GetEmptyText>(u"fileFilterDescription"), // 7
        ReadOnlyProperty<&CXWebEdit::GetEmptyText>(u"optionsFile"), // 8
        ReadOnlyProperty<&CXWebEdit::GetEmptyText>(u"editorFolder"), // 9
        ReadOnlyProperty<&CXWebEdit::GetEmptyText>(u"fileTypeName"), // 10
        Property<&CXWebEdit::GetEmptyText, &CXWebEdit::SetName>(u"name"), // 11
        Property<&CXWebEdit::GetWindowRect, &CXWebEdit::SetWindowRect>(u"windowRect"), // 12
        Property<&CXWebEdit::GetProcessDialogMessages, &CXWebEdit::SetProcessDialogMessages>(
            u"processDialogMessages"), // 13
        Method<&CXWebEdit::GetScripts>(u"getScripts"), // 14
        Method<&CXWebEdit::PushUndoCommand>(u"pushUndoCommand"), // 15
        Method<&CXWebEdit::OpenPopupTextEditor>(u"openPopupTextEditor"), // 16
        Method<&CXWebEdit::ShowPopupTextEditors>(u"showPopupTextEditors"), // 17
        Method<&CXWebEdit::ClosePopupTextEditors>(u"closePopupTextEditors"), // 18
        Method<&CXWebEdit::Close>(u"close"), // 19
        Method<&CXWebEdit::OpenUrl>(u"openUrl").Id(20),
        Method<&CXWebEdit::ReleaseEditor>(u"ReleaseEditor").Id(21),
        Method<&CXWebEdit::IsVisible>(u"isVisible").Id(22),
    };
    return table;
}

// Returns a copy, so the lock is released before the window is used. The copy turns null by itself
// when the view is destroyed.
QPointer<CLumenView> CXWebEdit::Window() const
{
    std::lock_guard lock(m_mutex);
    return m_window;
}

// The old view is detached before the new one is attached; passing null only unbinds.
void CXWebEdit::AttachWindow(CLumenView* window)
{
    QPointer<CLumenView> old;
    {
        // The lock covers just the exchange. A view that called back into this object from the
        // calls below would otherwise deadlock on m_mutex.
        std::lock_guard lock(m_mutex);
        old = std::exchange(m_window, window);
    }
    if (old)
        old->DetachScriptObject(this);
    if (window)
        window->AttachScriptObject(this);
}

QString CXWebEdit::GetSignature() const
{
    std::lock_guard lock(m_mutex);
    return m_signature;
}

void CXWebEdit::SetSignature(QString signature)
{
    std::lock_guard lock(m_mutex);
    m_signature = std::move(signature);
}

Variant CXWebEdit::GetWindowRect() const
{
    QRect rectangle;
    const QPointer<CLumenView> window = Window();
    // The pointer is tested inside the lambda because the view may be destroyed before the
    // user-interface thread gets to it. Without a window the rectangle stays a default QRect.
    RunOnUiThread([&] {
        if (window)
            rectangle = window->window()->geometry();
    });
    return MakeRectValue(rectangle);
}

void CXWebEdit::SetWindowRect(Variant rectangle)
{
    const QPointer<CLumenView> window = Window();
    // With no window bound the call ends before its argument is looked at, so a wrong type raises
    // no script error then.
    if (!window)
        return;
    // The static_cast depends on RequireObjectParameter having checked the class first.
    const auto* given = static_cast<const CXRect*>(
        RequireObjectParameter(u"1"_s, rectangle, CXRect::classCXRect, u"SetWindowRect"_s));
    const QRect placed(given->GetLeft(), given->GetTop(), given->Width(), given->Height());
    RunOnUiThread([&] {
        if (window)
            window->window()->setGeometry(placed);
    });
}

Variant CXWebEdit::OpenPopupTextEditor(Variant, QString, bool, Variant, Variant rectangle, Variant, Variant)
{
    // Popup editors belong to a web edit view; a page window has none.
    RequireObjectParameter(u"5"_s, rectangle, CXRect::classCXRect, u"openPopupEditor"_s);
    return {};
}

// Closes the top-level window that contains the view, not the view alone. A missing argument, or
// one that does not convert, means a queued close.
void CXWebEdit::Close(Variant post)
{
    const QPointer<CLumenView> window = Window();
    const bool later = post.IsMissing() || VariantToBool(post, true);
    RunOnUiThread([&] {
        if (!window)
            return;
        QWidget* frame = window->window();
        // Queued, the close runs once control is back in the event loop, after this call has
        // finished. Qt drops the queued call if the frame is destroyed before then.
        if (later)
            QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
        else
            frame->close();
    });
}

void CXWebEdit::OpenUrl(QString url)
{
    const QPointer<CLumenView> window = Window();
    RunOnUiThread([&] {
        if (window)
            window->NavigateTo(url, url);
    });
}

// Only forgets the view, without calling its DetachScriptObject as AttachWindow(nullptr) would.
// Afterwards the window members do nothing or answer empty values. The text argument is ignored
// and the result is 0 in every case.
std::int32_t CXWebEdit::ReleaseEditor(QString)
{
    std::lock_guard lock(m_mutex);
    m_window.clear();
    return 0;
}

Variant CXWebEdit::IsVisible() const
{
    bool visible = false;
    const QPointer<CLumenView> window = Window();
    RunOnUiThread([&] { visible = window && window->isVisible(); });
    return Variant(visible);
}
