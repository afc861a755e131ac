// The popup editors of a web edit view: mini editors in framed windows over
// the page, each editing one piece of the page's content.
#include "browser/MiniEditors.h"
#include "browser/PopupFrameWnd.h"
#include "browser/PopupTextDocument.h"
#include "browser/WebDoc.h"
#include "browser/WebEdit.h"
#include "documents/DocManager.h"
#include "documents/MultiDocTemplate.h"

#include <QMdiSubWindow>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QMdiSubWindow* DocumentWindowOf(QWidget* view)
{
    for (QWidget* widget = view->parentWidget(); widget; widget = widget->parentWidget())
        if (auto* child = qobject_cast<QMdiSubWindow*>(widget))
            return child;
    return nullptr;
}

} // namespace

CSourceEdit* CWebEdit::OpenPopupEditor(const QString& fileType, const QString& title, bool readOnly,
    const QRect& rectangle, platform::Variant load, platform::Variant store, platform::Variant data)
{
    CLanternDocManager* manager = CLanternDocManager::Instance();
    CMultiDocTemplate* kind
        = manager ? manager->FindDocTemplate(fileType.isEmpty() ? u".txt"_s : fileType) : nullptr;
    if (!kind)
        return nullptr;
    std::unique_ptr<CMiniEditor> mini = MakeMiniEditor(kind->ViewClass());
    if (!mini)
        return nullptr;
    mini->Bind(this, std::move(load), std::move(store), std::move(data));
    auto document = std::make_unique<CPopupTextDocument>(kind, readOnly, this);
    const QRect onScreen(mapToGlobal(rectangle.topLeft()), rectangle.size());
    auto* frame = new CPopupFrameWnd(this, title, onScreen, std::move(document), std::move(mini));
    if (m_popupFrames.empty())
        if (QMdiSubWindow* child = DocumentWindowOf(this))
            // The popups show while the page's window is the active one.
            connect(child, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates was, Qt::WindowStates now) {
                    if ((was ^ now) & Qt::WindowActive)
                        ShowPopupEditors(now & Qt::WindowActive);
                });
    m_popupFrames.emplace_back(frame);
    // A page that opens an editor waits in its call to the program until the
    // call returns: the editor takes its text from the page right after.
    QPointer<CPopupFrameWnd> opened(frame);
    QTimer::singleShot(0, this, [opened] {
        if (opened)
            opened->Editor().LoadText();
    });
    frame->show();
    return &frame->Editor().Editor();
}

std::vector<CPopupFrameWnd*> CWebEdit::PopupFrames() const
{
    std::vector<CPopupFrameWnd*> frames;
    for (const QPointer<CPopupFrameWnd>& frame : m_popupFrames)
        if (frame)
            frames.push_back(frame);
    return frames;
}

void CWebEdit::ShowPopupEditors(bool show)
{
    std::erase_if(m_popupFrames, [](const QPointer<CPopupFrameWnd>& frame) { return !frame; });
    for (CPopupFrameWnd* frame : PopupFrames())
        frame->setVisible(show);
}

void CWebEdit::ClosePopupEditors()
{
    // A copy: a page's callback may open another editor meanwhile.
    const std::vector<QPointer<CPopupFrameWnd>> frames = m_popupFrames;
    for (const QPointer<CPopupFrameWnd>& frame : frames)
        if (frame)
            frame->close();
    std::erase_if(m_popupFrames, [](const QPointer<CPopupFrameWnd>& frame) { return !frame; });
}

void CWebEdit::PopupTextModified()
{
    if (CWebDoc* document = WebDocument())
        document->SetModifiedFlag(true);
}
