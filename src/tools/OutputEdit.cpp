#include "tools/OutputEdit.h"

#include "base/DocumentRequestRecords.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/MainFrameRequests.h"
#include "base/OutputWriter.h"
#include "platform/MessageHub.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptCache.h"
#include "text/TextLine.h"
#include "tools/ErrorLine.h"
#include "tools/OutputDoc.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <atomic>

using namespace Qt::StringLiterals;

namespace {

std::atomic<bool> g_alwaysAutoScroll { false };

// Diagnostics longer than this are cut rather than lost.
constexpr qsizetype MaxFileLineText = 999;

constexpr int CopyCommand = 57634;
constexpr int SelectAllCommand = 57642;

bool IsKnownMode(int mode)
{
    return mode == COutputEdit::OUTPUT_APPEND_INSERT || mode == COutputEdit::OUTPUT_APPEND_LINE_ALIAS
        || mode == COutputEdit::OUTPUT_APPEND_TEXT || mode == COutputEdit::OUTPUT_APPEND_LINE
        || mode == COutputEdit::OUTPUT_APPEND_FRESH_LINE || mode == COutputEdit::OUTPUT_APPEND_STREAM;
}

} // namespace

COutputEdit::COutputEdit(QWidget* parent)
    : m_document(std::make_unique<COutputDoc>())
{
    setParent(parent);
    LeaveEditorList();
    m_document->AddView(this);
    SetMarginShown(false);
    OnInitialUpdate();
}

COutputEdit::~COutputEdit()
{
    // The view leaves its document before the document goes.
    m_document->RemoveView(this);
}

void COutputEdit::SetAlwaysAutoScroll(bool on)
{
    g_alwaysAutoScroll.store(on);
}

bool COutputEdit::AlwaysAutoScroll()
{
    return g_alwaysAutoScroll.load();
}

bool COutputEdit::AppendText(const QString& text, int mode, bool moveCaret)
{
    if (!IsKnownMode(mode))
        return false;
    const int firstRow = FirstRow();
    const int pageRows = PageRows();
    const bool atBottom = LastRow() - firstRow < pageRows + 1;
    const bool bringIntoView = mode == OUTPUT_APPEND_FRESH_LINE || mode == OUTPUT_APPEND_STREAM;
    CTextPos end;
    {
        // The view follows its own appends (no other view's pinned line moves it).
        CSourceDoc::CEditingFor editing(*m_document, this);
        if (mode == OUTPUT_APPEND_FRESH_LINE && m_document->End().m_char > 0)
            m_document->AppendAtEnd(u"\r\n");
        end = m_document->AppendAtEnd(text);
        if (mode == OUTPUT_APPEND_INSERT || mode == OUTPUT_APPEND_LINE || mode == OUTPUT_APPEND_LINE_ALIAS)
            end = m_document->AppendAtEnd(u"\r\n");
    }
    if (mode == OUTPUT_APPEND_INSERT)
        ++m_insertCount;
    else
        ++m_writeCount;
    if (bringIntoView && (moveCaret || hasFocus()))
        SetCaretLine(end.m_line, end.m_char, CaretScroll::Keep);
    const int below = end.m_line - pageRows - firstRow + 1;
    if (below > 0 && (atBottom || bringIntoView || AlwaysAutoScroll())) {
        ScrollBy(below, 0, true);
        UpdateCaretPos();
    }
    return true;
}

bool COutputEdit::AppendFileLine(const QString& path, int line, const QString& text, int mode)
{
    const QString message = text.size() > MaxFileLineText ? text.left(MaxFileLineText) : text;
    return AppendText(FormatFileLineMessage(message, line, path), mode);
}

void COutputEdit::ClearOutput()
{
    ClearSelection();
    {
        CSourceDoc::CEditingFor editing(*m_document, this);
        m_document->ClearText();
    }
    SetCaretLine(0, 0, CaretScroll::Keep);
    ScrollTo(0, 0);
    m_writeCount = 0;
    m_insertCount = 0;
}

int COutputEdit::LineCount() const
{
    return m_document->LineCount();
}

QString COutputEdit::Text() const
{
    return m_document->PlainText();
}

QString COutputEdit::SelectedText() const
{
    QString text = m_document->GetText(GetSelStartLinePos(), GetSelEndLinePos());
    return text.replace(u"\r\n"_s, u"\n"_s);
}

bool COutputEdit::IsScrolledToBottom() const
{
    return LastRow() - FirstRow() < PageRows() + 1;
}

void COutputEdit::TakeFocus()
{
    setFocus();
}

void COutputEdit::BindFile(const QString& path)
{
    m_document->BindFile(path);
}

const QString& COutputEdit::FilePath() const noexcept
{
    return m_document->FilePath();
}

QString COutputEdit::Title() const
{
    return FilePath().isEmpty() ? QString() : QFileInfo(FilePath()).completeBaseName();
}

QString COutputEdit::LoadFile()
{
    QString message;
    {
        CSourceDoc::CEditingFor editing(*m_document, this);
        message = m_document->LoadFile();
    }
    const CTextPos end = m_document->End();
    SetCaretLine(end.m_line, end.m_char, CaretScroll::IntoView);
    return message;
}

QString COutputEdit::SaveIfAutoSaved() const
{
    return m_document->SaveIfAutoSaved();
}

bool COutputEdit::IsAutoSaved() const
{
    return m_document->IsAutoSaved();
}

bool COutputEdit::SetAutoSaved(bool on)
{
    return m_document->SetAutoSaved(on);
}

void COutputEdit::SetOutputFont(const QFont& font)
{
    m_outputFont = font;
    m_hasOutputFont = true;
    UpdateFont();
}

QFont COutputEdit::ViewFont() const
{
    return m_hasOutputFont ? m_outputFont : CSourceEdit::ViewFont();
}

void COutputEdit::SetTypedLineHandler(TypedLineHandler handler)
{
    m_typedLineHandler = std::move(handler);
}

QString COutputEdit::LineText(int line) const
{
    const CTextLine* textLine = m_document->GetLine(line);
    return textLine ? textLine->Text() : QString();
}

int COutputEdit::SelectionLine() const
{
    return GetSelStartLinePos().m_line;
}

// What the user typed after the output on the last line goes to the
// handler; the session's writer then ends the line.
bool COutputEdit::HandTypedLine()
{
    if (!m_typedLineHandler || HasSelection())
        return false;
    const int last = m_document->LineCount() - 1;
    if (SelectionLine() != last)
        return false;
    const CTextLine* line = m_document->GetLine(last);
    const int outputLength = std::min(int(line->ClientData()), line->Length());
    if (!m_typedLineHandler(line->Mid(outputLength) + u'\n'))
        return false;
    const CTextPos end = m_document->End();
    SetCaretLine(end.m_line, end.m_char, CaretScroll::IntoView);
    return true;
}

void COutputEdit::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier && HandTypedLine()) {
        event->accept();
        return;
    }
    CSourceEdit::keyPressEvent(event);
}

void COutputEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* copy = menu.addAction(tr("Copy"), this, [this] { OnCommand(CopyCommand); });
    copy->setEnabled(HasSelection());
    menu.addAction(tr("Select All"), this, [this] { OnCommand(SelectAllCommand); });
    menu.addAction(tr("Clear"), this, &COutputEdit::ClearOutput);
    QAction* mirror = menu.addAction(tr("Mirror"));
    mirror->setStatusTip(tr("Copy output sent to this window to the output panel"));
    mirror->setCheckable(true);
    mirror->setChecked(m_mirror);
    connect(mirror, &QAction::triggered, this, [this](bool on) { m_mirror = on; });
    if (!FilePath().isEmpty()) {
        QAction* autoSave = menu.addAction(tr("Auto Save"));
        autoSave->setStatusTip(tr("Save contents when quitting"));
        autoSave->setCheckable(true);
        autoSave->setChecked(IsAutoSaved());
        connect(autoSave, &QAction::triggered, this, [this](bool on) { SetAutoSaved(on); });
    }
    menu.exec(event->globalPos());
    event->accept();
}

std::optional<COutputEdit::FileLineReference> COutputEdit::ParseFileLine(const QString& text)
{
    static const QString prefix = u"File \""_s;
    const qsizetype start = text.indexOf(prefix);
    if (start < 0)
        return std::nullopt;
    const qsizetype pathStart = start + prefix.size();
    const qsizetype pathEnd = text.indexOf(u'"', pathStart);
    if (pathEnd <= pathStart)
        return std::nullopt;
    FileLineReference reference;
    reference.path = text.mid(pathStart, pathEnd - pathStart);
    const QStringView rest = QStringView(text).mid(pathEnd + 1);
    if (rest.startsWith(u" Line ")) {
        // The first number after "Line" (a range "7-9" starts at its first line).
        qsizetype i = 6;
        int line = 0;
        while (i < rest.size() && rest[i].isDigit() && line < 100000000)
            line = line * 10 + rest[i++].digitValue();
        reference.line = line;
    } else if (!rest.startsWith(u" :")) {
        return std::nullopt;
    }
    return reference;
}

bool COutputEdit::ShowReferenceAt(int line)
{
    if (line < 0 || line >= m_document->LineCount())
        return false;
    const QString text = LineText(line);
    // A click handler script that answers for the line decides alone.
    QString handlerFile;
    int handlerLine = 0;
    if (InvokeOnClick(m_clickHandler, text, handlerFile, handlerLine)) {
        if (handlerLine < 0 || !QFileInfo(handlerFile).isFile())
            return false;
        CErrorLineTarget target;
        target.path = handlerFile;
        target.line = handlerLine;
        ShowFilePosition(line, target);
        return true;
    }
    const std::optional<CErrorLineTarget> target = ParseErrorLine(text);
    if (!target)
        return false;
    ShowFilePosition(line, *target);
    return true;
}

void COutputEdit::ShowFilePosition(int line, const CErrorLineTarget& target)
{
    SelectLine(line + 1);
    CFilePositionRecord record;
    record.path = target.path;
    record.line = target.line;
    if (target.show != CErrorLineTarget::Show::Line) {
        record.line = -1;
        record.startLine = target.from.m_line;
        record.startColumn = target.from.m_char;
        record.endLine = target.to.m_line;
        record.endColumn = target.to.m_char;
        record.inCharacters = target.show == CErrorLineTarget::Show::Range;
    }
    PostMainFrameMessage(WM_IDE_SHOW_FILE_POSITION, 0, 0, platform::MakeRecord(std::move(record)));
}

// The selection is the cursor: a followed line stays selected, so the next
// step starts beyond it. Past the last (or first) error line the caret goes
// to the first (or last) line, so the step after that wraps round.
bool COutputEdit::GoToError(bool next)
{
    const int count = m_document->LineCount();
    const int step = next ? 1 : -1;
    int line = SelectionLine();
    if (HasSelection())
        line += step;
    for (; line >= 0 && line < count; line += step) {
        if (ShowReferenceAt(line))
            return true;
    }
    if (!ProcessApplicationNotice(next ? u"GoToNextError"_s : u"GoToPrevError"_s, QString()))
        QApplication::beep();
    MainFrameRequests().SetStatusText(
        next ? u"Continuing with first error"_s : u"Continuing with last error"_s);
    SetCaretLine(next ? 0 : count - 1, 0, CaretScroll::IntoView);
    return false;
}

void COutputEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        CSourceEdit::mouseDoubleClickEvent(event);
        return;
    }
    const int line = RowToLine(PointToRowChar(event->position().toPoint()).m_row);
    if (!ShowReferenceAt(line))
        SelectLine(line + 1);
    event->accept();
}
