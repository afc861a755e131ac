#include "documents/Document.h"

#include "documents/DocumentTexts.h"
#include "documents/MultiDocTemplate.h"
#include "platform/MessageBox.h"

#include <QDockWidget>
#include <QFileInfo>
#include <QWidget>
#include <algorithm>

using namespace Qt::StringLiterals;

const platform::RuntimeClass CDocument::classCDocument { "CDocument", platform::RuntimeClass::NotSerializable,
    nullptr, nullptr };

CDocumentView::~CDocumentView()
{
    if (m_document)
        m_document->RemoveView(this);
}

bool CDocumentView::IsViewVisible()
{
    QWidget* widget = ViewWidget();
    return widget && widget->isVisible();
}

platform::DispatchPtr CDocumentView::GetEditorDispatch(bool)
{
    return {};
}

void CDocumentView::LinesNeedRepaint(int, int)
{
}
void CDocumentView::ExpandFold(int)
{
}
void CDocumentView::SelectLine(int)
{
}
void CDocumentView::SelectLineColumns(int, int, int, int)
{
}
void CDocumentView::SelectRange(const CTextPos&, const CTextPos&)
{
}
void CDocumentView::ScrollLineIntoView(int)
{
}
CDocumentFrame::~CDocumentFrame() = default;

CDocumentFrame* FindHostFrameOrBar(QWidget* viewWindow)
{
    for (QWidget* parent = viewWindow ? viewWindow->parentWidget() : nullptr; parent;
         parent = parent->parentWidget()) {
        if (auto* frame = dynamic_cast<CDocumentFrame*>(parent))
            return frame;
        if (auto* bar = qobject_cast<QDockWidget*>(parent))
            return dynamic_cast<CDocumentFrame*>(bar->widget());
    }
    return nullptr;
}

namespace {

CDocumentFrame* HostFrame(CDocumentView* view)
{
    return FindHostFrameOrBar(view->ViewWidget());
}

// The windows that count for numbering: the frames of the visible views in
// view order, each once, then the visible frames that hold no view of the
// document (a window whose view class is missing stands for its view).
std::vector<CDocumentFrame*> CountedFrames(const CDocument& document)
{
    std::vector<CDocumentFrame*> counted;
    std::vector<CDocumentFrame*> hosts;
    for (CDocumentView* view : document.Views()) {
        CDocumentFrame* host = HostFrame(view);
        hosts.push_back(host);
        // A frame that hides tells before its views know they are hidden.
        if (host && host->IsFrameVisible() && view->IsViewVisible()
            && std::find(counted.begin(), counted.end(), host) == counted.end())
            counted.push_back(host);
    }
    for (CDocumentFrame* frame : document.Frames()) {
        if (frame->IsFrameVisible() && std::find(hosts.begin(), hosts.end(), frame) == hosts.end())
            counted.push_back(frame);
    }
    return counted;
}

} // namespace

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    for (CDocumentView* view : m_views)
        view->m_document = nullptr;
    for (CDocumentFrame* frame : m_frames)
        frame->DocumentDidGo();
}

void CDocument::SetTitle(const QString& title)
{
    m_title = title;
    for (CDocumentFrame* frame : m_frames)
        frame->SetFrameTitle(title);
}

void CDocument::SetPathName(const QString& path, bool)
{
    m_pathName = QFileInfo(path).absoluteFilePath();
    SetTitle(QFileInfo(m_pathName).fileName());
    m_embedded = false;
}

void CDocument::AddView(CDocumentView* view)
{
    if (!view || std::find(m_views.begin(), m_views.end(), view) != m_views.end())
        return;
    if (view->m_document && view->m_document != this)
        view->m_document->RemoveView(view);
    view->m_document = this;
    m_views.push_back(view);
}

void CDocument::RemoveView(CDocumentView* view)
{
    const auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it == m_views.end())
        return;
    (*it)->ViewLeavesDocument();
    (*it)->m_document = nullptr;
    m_views.erase(it);
}

void CDocument::AddFrame(CDocumentFrame* frame)
{
    if (frame && std::find(m_frames.begin(), m_frames.end(), frame) == m_frames.end())
        m_frames.push_back(frame);
}

void CDocument::RemoveFrame(CDocumentFrame* frame)
{
    m_frames.erase(std::remove(m_frames.begin(), m_frames.end(), frame), m_frames.end());
}

bool CDocument::OnNewDocument()
{
    DeleteContents();
    m_pathName.clear();
    StoreModified(false);
    return true;
}

bool CDocument::OnOpenDocument(const QString&)
{
    DeleteContents();
    StoreModified(false);
    return true;
}

bool CDocument::OnSaveDocument(const QString&)
{
    StoreModified(false);
    return true;
}

void CDocument::OnCloseDocument()
{
    // Frames leave the list as they go; each detaches its views first.
    const std::vector<CDocumentFrame*> frames = m_frames;
    for (CDocumentFrame* frame : frames)
        frame->DestroyFrame();
    m_frames.clear();
    DeleteContents();
    if (m_autoDelete && m_template)
        m_template->RemoveDocument(this);
}

bool CDocument::CollectViewEdits(const CDocumentFrame* frame)
{
    bool collected = true;
    const std::vector<CDocumentView*> views = Views();
    for (CDocumentView* view : views) {
        const bool live = std::find(Views().begin(), Views().end(), view) != Views().end();
        if (live && (!frame || HostFrame(view) == frame))
            collected = view->SaveDerivedFile() && collected;
    }
    return collected;
}

bool CDocument::ViewsHoldUnstoredEdits() const
{
    return std::any_of(
        m_views.begin(), m_views.end(), [](const CDocumentView* view) { return view->HoldsUnstoredEdits(); });
}

bool CDocument::SaveModified()
{
    // Edits a view could not hand in would be lost by any answer but Cancel.
    if (!CollectViewEdits())
        return false;
    if (!IsModified())
        return true;
    QString name = m_title.isEmpty() ? doctext::Untitled.toString() : m_title;
    if (!m_pathName.isEmpty())
        name = QFileInfo(m_pathName).fileName();
    switch (platform::DoMessageBox(doctext::SaveChangesTo.toString().arg(name), platform::MB_YESNOCANCEL)) {
    case platform::IDCANCEL:
        return false;
    case platform::IDYES:
        return DoFileSave();
    default:
        return true;
    }
}

bool CDocument::CanCloseFrame(CDocumentFrame* frame)
{
    // One of several numbered windows goes without a question: the others
    // still show the document. Its views hand in their own edits first, and
    // the window stays while one cannot: its page holds the only copy.
    const bool numbered = std::any_of(m_views.begin(), m_views.end(), [](CDocumentView* view) {
        const CDocumentFrame* host = HostFrame(view);
        return host && host->WindowNumber() > 0;
    }) || std::any_of(m_frames.begin(), m_frames.end(), [](CDocumentFrame* other) {
        return other->WindowNumber() > 0;
    });
    if (numbered)
        return CollectViewEdits(frame);
    if (!SaveModified())
        return false;
    // The answer covers the changes only when the document goes with this
    // window; one that stays open in a hidden window keeps them marked.
    if (std::all_of(
            m_frames.begin(), m_frames.end(), [frame](CDocumentFrame* other) { return other == frame; }))
        SetModifiedFlag(false);
    return true;
}

void CDocument::OnFileClose()
{
    if (!IsIdle() || !SaveModified())
        return;
    SetModifiedFlag(false);
    OnCloseDocument();
}

void CDocument::UpdateFrameCounts()
{
    const std::vector<CDocumentFrame*> counted = CountedFrames(*this);
    // A single window shows no number.
    const bool single = counted.size() == 1;
    int number = 0;
    for (CDocumentFrame* frame : counted)
        frame->SetWindowNumber(single ? 0 : ++number);
    for (CDocumentFrame* frame : counted)
        frame->UpdateFrameTitle();
}

bool CDocument::DoSave(const QString& path, bool replace)
{
    const QString name = path.isEmpty() ? m_pathName : path;
    if (name.isEmpty() || !OnSaveDocument(name))
        return false;
    if (replace)
        SetPathName(name, true);
    return true;
}

bool CDocument::DoFileSave()
{
    return DoSave(m_pathName, true);
}
