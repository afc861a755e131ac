#include "browser/PopupFrameWnd.h"

#include "browser/MiniEditors.h"
#include "browser/PopupTextDocument.h"

#include <QCloseEvent>
#include <QPointer>
#include <QVBoxLayout>

const platform::RuntimeClass CPopupFrameWnd::classCPopupFrameWnd { "CPopupFrameWnd",
    platform::RuntimeClass::NotSerializable, nullptr, nullptr };
static const platform::RegisterRuntimeClass registerPopupFrameWnd(CPopupFrameWnd::classCPopupFrameWnd);

// The editor's control id, as scripts and tests look it up.
static constexpr char EditorName[] = "59397";

CPopupFrameWnd::CPopupFrameWnd(QWidget* parent, const QString& title, const QRect& screenRect,
    std::unique_ptr<CPopupTextDocument> document, std::unique_ptr<CMiniEditor> editor)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_document(std::move(document))
    , m_editor(editor.release())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    setGeometry(screenRect);
    CSourceEdit& view = m_editor->Editor();
    view.setObjectName(QString::fromLatin1(EditorName));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&view);
    setFocusProxy(&view);
    m_document->AddView(&view);
    m_document->InitNewDocument();
    // The script object binds to the editor while it is still listed.
    view.GetEditorDispatch(true);
    m_editor->LeaveEditorLists();
    view.OnInitialUpdate();
}

CPopupFrameWnd::~CPopupFrameWnd()
{
    // The text goes back before the editor goes; the editor goes before its document.
    m_editor->StoreText();
    CSourceEdit* view = &m_editor->Editor();
    m_document->RemoveView(view);
    delete view;
}

void CPopupFrameWnd::closeEvent(QCloseEvent* event)
{
    QPointer<CPopupFrameWnd> self(this);
    m_editor->StoreText();
    if (!self)
        return;
    hide();
    m_editor->ActivateOwner();
    event->accept();
}
