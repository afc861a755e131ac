/*
 * Ties one output view to a document it owns and narrows the inherited editor behaviour to what a
 * tab needs. Text from disk arrives through BindFile followed by LoadFile. OnCommand and
 * UpdateCommand treat the same ids specially and hand the rest to COutputEdit. Extra editor
 * windows are frames of the tab's own document, so their number tells whether one is open.
 */
#include "tools/OutputEditPanel.h"

#include "documents/DocManager.h"
#include "documents/TemplateKinds.h"
#include "editor/EditorCommandIds.h"
#include "editor/NewWindowCommand.h"
#include "tools/OutputDoc.h"

#include <QMenu>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int CloseCommand = 57602;
constexpr int SaveCommand = 57603;
constexpr int SaveAsCommand = 57604;
// Columns the view moves beyond a position it brings into view sideways.
constexpr int SidewaysSlack = 15;

// Takes the first registered template of the output kind. With a null result the tab is still
// built, but OpenEditorWindow refuses.
COutputMultiDocTemplate* OutputTemplate()
{
    CLanternDocManager* manager = CLanternDocManager::Instance();
    if (!manager)
        return nullptr;
    for (CMultiDocTemplate* docTemplate : manager->Templates()) {
        if (auto* output = dynamic_cast<COutputMultiDocTemplate*>(docTemplate))
            return output;
    }
    return nullptr;
}

} // namespace

COutputEditPanel::COutputEditPanel(QWidget* parent)
    : m_document(std::make_unique<COutputPanelDoc>())
{
    setParent(parent);
    LeaveEditorList();
    // The template gives the tab its event scripts and its editor windows;
    // the document stays out of the template's list (the tab owns it).
    m_document->SetDocTemplate(OutputTemplate());
    m_document->AddView(this);
    SetMarginShown(false);
    OnInitialUpdate();
}

COutputEditPanel::~COutputEditPanel()
{
    // Editor windows on the tab's text close first; the view leaves its
    // document before the document goes.
    m_document->OnCloseDocument();
    m_document->RemoveView(this);
}

void COutputEditPanel::BindFile(const QString& path)
{
    m_document->BindFile(path);
}

QString COutputEditPanel::LoadFile()
{
    QString message;
    {
        CTextModel::CEditingFor editing(m_document->TextModel(), this);
        message = m_document->LoadFile();
    }
    const CTextPos end = m_document->OutputText().End();
    SetCaretLine(end.m_line, end.m_char, CaretScroll::IntoView);
    return message;
}

QString COutputEditPanel::SaveIfAutoSaved() const
{
    return m_document->SaveIfAutoSaved();
}

void COutputEditPanel::SetOutputFont(const QFont& font)
{
    m_outputFont = font;
    m_hasOutputFont = true;
    UpdateFont();
}

QFont COutputEditPanel::ViewFont() const
{
    return m_hasOutputFont ? m_outputFont : COutputEdit::ViewFont();
}

bool COutputEditPanel::HasEditorWindows() const
{
    return !m_document->Frames().empty();
}

bool COutputEditPanel::OpenEditorWindow()
{
    if (!m_document->GetDocTemplate())
        return false;
    // Success is read from the document: only a frame count that grew, say from 0 to 1, means a
    // window opened.
    const size_t before = m_document->Frames().size();
    OpenNewWindow(*this);
    return m_document->Frames().size() > before;
}

bool COutputEditPanel::OnCommand(int id)
{
    switch (id) {
    case editorcmd::NewWindow:
        OpenEditorWindow();
        return true;
    case DefaultCommand:
    case CopyToPanelCommand:
    case MirrorCommand:
    case CloseCommand:
    case SaveCommand:
    case SaveAsCommand:
        // Answering true without acting keeps these ids from reaching COutputEdit. Keep the list
        // equal to the one UpdateCommand disables.
        return true;
    default:
        return COutputEdit::OnCommand(id);
    }
}

std::optional<CCommandState> COutputEditPanel::UpdateCommand(int id)
{
    switch (id) {
    case editorcmd::NewWindow:
        return CCommandState { m_document->GetDocTemplate() != nullptr };
    case DefaultCommand:
    case CopyToPanelCommand:
    case MirrorCommand:
    case CloseCommand:
    case SaveCommand:
    case SaveAsCommand:
        return CCommandState { false };
    default:
        return COutputEdit::UpdateCommand(id);
    }
}

void COutputEditPanel::AddOutputCommands(QMenu& menu)
{
    AddCommandAction(menu, tr("New Window"), editorcmd::NewWindow);
    if (!FilePath().isEmpty())
        AddCommandAction(menu, tr("Auto Save"), AutoSaveCommand, true);
}

void COutputEditPanel::ClearByUser()
{
    ClearOutput();
}

void COutputEditPanel::resizeEvent(QResizeEvent* event)
{
    // Read before the base class handles the resize, because a new page height can change the
    // answer.
    const bool followsEnd = IsScrolledToBottom();
    COutputEdit::resizeEvent(event);
    // Rows hidden below the page: with last row 99, first row 70 and 20 rows a page this gives 99
    // - 20 - 70 + 1 = 10, and scrolling by 10 shows rows 80 to 99.
    const int below = LastRow() - Geometry().pageRows - Geometry().firstRow + 1;
    if (followsEnd && below > 0)
        ScrollBy(below, 0);
}

void COutputEditPanel::EnsurePosVisible(CRowPos pos)
{
    if (!isVisible())
        return;
    const int lastWholeRow = Geometry().firstRow + Geometry().pageRows - 1;
    // With first row 50 and 20 rows a page, the last whole row is 69. Row 40 scrolls by -11, so 39
    // comes first; row 75 scrolls by 7, so 76 becomes the last whole row.
    if (pos.m_row < Geometry().firstRow)
        ScrollBy(pos.m_row - 1 - Geometry().firstRow, 0);
    else if (pos.m_row > lastWholeRow)
        ScrollBy(pos.m_row - (lastWholeRow - 1), 0);
    // Taken after the vertical scroll, so the point fits the rows now shown. A position 40 pixels
    // left of the text, with characters 8 wide, moves the view 40 / 8 + 15 = 20 columns.
    const QPoint point = RowCharToPoint(pos);
    const QRect text = Geometry().textRect;
    const int charWidth = std::max(1, Geometry().charWidth);
    if (point.x() < text.left())
        ScrollBy(0, -((text.left() - point.x()) / charWidth + SidewaysSlack));
    else if (point.x() > text.right())
        ScrollBy(0, (point.x() - text.right()) / charWidth + SidewaysSlack);
}
