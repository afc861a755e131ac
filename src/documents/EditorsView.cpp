/*
 * Gives editor views their shared command handling and keeps track of the script objects that
 * refer to a view. A command is offered to the document's template when its id lies in the
 * template range, then to the view's own cases, and last to the document; state queries skip the
 * template step. Services from elsewhere in the program come through the function slots of
 * DocumentLinks(), which are tested for being set before they are called. Script objects are held
 * as plain pointers, so they are told to let go while the view still exists.
 */
#include "documents/EditorsView.h"

#include "base/MainFrameRequests.h"
#include "documents/DocumentLinks.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/EditorsDoc.h"
#include "documents/ViewSettings.h"
#include "platform/automation/Dispatch.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

// The last entry is the create function: null here, so this record cannot make an object, while
// CEmptyView's can.
const platform::RuntimeClass CEditorsView::classCEditorsView { "CEditorsView",
    platform::RuntimeClass::NotSerializable, nullptr, nullptr };

const platform::RuntimeClass CEmptyView::classCEmptyView { "CEmptyView",
    platform::RuntimeClass::NotSerializable, nullptr, platform::CreateRuntimeObject<CEmptyView> };
// Stands after the record it refers to, since statics of one source file are initialised in the
// order they are written.
static const platform::RegisterRuntimeClass registerEmptyView(CEmptyView::classCEmptyView);

CEditorsView::CEditorsView()
{
    // Drops land on the painted area; what a drop does is the editor's.
    viewport()->setAcceptDrops(ViewSettings().enableDragAndDrop);
    setAcceptDrops(ViewSettings().enableDragAndDrop);
}

CEditorsView::~CEditorsView()
{
    // Finds an empty list when ViewLeavesDocument has already run and nothing was attached since,
    // so no object is told twice.
    ReleaseScriptObjects();
}

void CEditorsView::AttachScriptObject(platform::Dispatch* object)
{
    // InvokeMember later gets the object by reference, so a null pointer must not enter the list.
    if (object && !IsScriptObjectAttached(object))
        m_scriptObjects.push_back(object);
}

int CEditorsView::DetachScriptObject(platform::Dispatch* object)
{
    std::erase(m_scriptObjects, object);
    int visibleViews = 0;
    if (CDocument* document = GetDocument()) {
        for (CDocumentView* view : document->Views())
            visibleViews += view->IsViewVisible() ? 1 : 0;
    }
    // Hidden views do not count. With one object still attached and two visible panes the answer
    // is 1 + 2 - 1 = 2; with no object and one visible view it is 0.
    return int(m_scriptObjects.size()) + visibleViews - 1;
}

bool CEditorsView::IsScriptObjectAttached(const platform::Dispatch* object) const
{
    return std::find(m_scriptObjects.begin(), m_scriptObjects.end(), object) != m_scriptObjects.end();
}

void CEditorsView::ReleaseScriptObjects()
{
    // Without a document the objects are still told, with an empty path.
    const QString path = GetDocument() ? GetDocument()->GetPathName() : QString();
    // Taken first: an object may detach itself while it is told.
    const std::vector<platform::Dispatch*> attached = std::exchange(m_scriptObjects, {});
    for (platform::Dispatch* object : attached)
        platform::InvokeMember(
            *object, u"ReleaseEditor", platform::DISPATCH_METHOD, { platform::Variant(path) });
}

platform::DispatchPtr CEditorsView::GetEditorDispatch(bool create)
{
    const auto& makeEditorObject = DocumentLinks().makeEditorObject;
    // Made at most once and then kept. While the slot is unset the result stays null, and a later
    // call with `create` tries again.
    if (!m_editorDispatch && create && makeEditorObject)
        m_editorDispatch = makeEditorObject(*this);
    return m_editorDispatch;
}

CEditorsDoc* CEditorsView::GetEditorsDocument() const
{
    return dynamic_cast<CEditorsDoc*>(GetDocument());
}

CEditorMultiDocTemplate* CEditorsView::EditorTemplate() const
{
    return GetDocument() ? dynamic_cast<CEditorMultiDocTemplate*>(GetDocument()->GetDocTemplate()) : nullptr;
}

bool CEditorsView::IsEditingDisabledForUpdate() const
{
    const CEditorsDoc* document = GetEditorsDocument();
    // With no document, or one that is not a CEditorsDoc, the answer is false: editing counts as
    // enabled.
    return document && document->IsEditingDisabled();
}

bool CEditorsView::IsEditingDisabledForEdit() const
{
    const CEditorsDoc* document = GetEditorsDocument();
    return document && document->IsEditingDisabled();
}

void CEditorsView::SetShowWhiteSpace(bool show)
{
    if (m_showWhiteSpace == show)
        return;
    m_showWhiteSpace = show;
    viewport()->update();
}

bool CEditorsView::OnCommand(int id)
{
    if (id >= CEditorMultiDocTemplate::FirstCommandId && id <= CEditorMultiDocTemplate::LastRoutedCommandId) {
        CEditorMultiDocTemplate* editorTemplate = EditorTemplate();
        // An id the template turns down is not lost: it goes on to the cases below and then to the
        // document.
        if (editorTemplate && editorTemplate->OnTemplateMenuCommand(0, id))
            return true;
    }
    switch (id) {
    case CloseCommand:
    case CloseViewCommand:
        // The frame closes after the save question.
        MainFrameRequests().CloseView({ .save = true, .ask = true }, this);
        return true;
    case MoveTabFirstCommand:
    case MoveTabLastCommand:
    case MoveTabNextCommand:
    case MoveTabPreviousCommand:
        MoveTab(id);
        return true;
    case SortTabsCommand:
        // The command counts as handled even when the slot is unset, so it is not passed on to the
        // document.
        if (DocumentLinks().sortTabs)
            DocumentLinks().sortTabs();
        return true;
    case ShowWhiteSpaceCommand:
        SetShowWhiteSpace(!m_showWhiteSpace);
        return true;
    case SynchronizeCommand:
        Synchronize();
        return true;
    default: {
        CEditorsDoc* document = GetEditorsDocument();
        return document && document->OnCommand(id);
    }
    }
}

std::optional<CCommandState> CEditorsView::UpdateCommand(int id)
{
    switch (id) {
    case ShowWhiteSpaceCommand:
        return CCommandState { true, m_showWhiteSpace };
    case SynchronizeCommand:
        return CCommandState { CanSynchronize(), false };
    case CloseCommand:
    case CloseViewCommand:
    case MoveTabFirstCommand:
    case MoveTabLastCommand:
    case MoveTabNextCommand:
    case MoveTabPreviousCommand:
    case SortTabsCommand:
        // The state does not depend on whether a tab is current; MoveTab checks that itself when
        // the command arrives.
        return CCommandState {};
    default: {
        CEditorsDoc* document = GetEditorsDocument();
        return document ? document->UpdateCommand(id) : std::nullopt;
    }
    }
}

// The file is one of the open project's: the Class tab shows it.
bool CEditorsView::CanSynchronize() const
{
    const CDocument* document = GetDocument();
    const auto& projectHoldsFile = DocumentLinks().projectHoldsFile;
    return document && !document->GetPathName().isEmpty() && projectHoldsFile
        && projectHoldsFile(document->GetPathName());
}

void CEditorsView::Synchronize()
{
    // Checked again because the command can arrive without a state query; it also guarantees the
    // document that is dereferenced below.
    if (!CanSynchronize())
        return;
    const QString tab = u"Class"_s;
    const QString path = GetDocument()->GetPathName();
    MainFrameRequests().SelectWorkspaceTab(&tab, -1);
    MainFrameRequests().SelectWorkspaceTabItem(&tab, &path);
}

void CEditorsView::MoveTab(int id)
{
    const CDocumentLinks& tabs = DocumentLinks();
    if (!tabs.currentTab || !tabs.moveTab)
        return;
    const int current = tabs.currentTab();
    // A negative index means that no tab is current, so there is nothing to move.
    if (current < 0)
        return;
    switch (id) {
    case MoveTabFirstCommand:
        tabs.moveTab(current, 0);
        break;
    case MoveTabLastCommand:
        // The target -1 stands for the last place, so the number of tabs need not be known here.
        tabs.moveTab(current, -1);
        break;
    case MoveTabNextCommand:
        tabs.moveTab(current, current + 1);
        break;
    default:
        tabs.moveTab(current, current - 1);
        break;
    }
}
