/*
 * Shows an output text in an editor view, appends program output to it and turns its lines into
 * links to files. The text belongs to the COutputDoc; the methods that need it look it up at each
 * call and do nothing when the view has no such document. AppendText also decides whether the view
 * scrolls, while DrawOncePerFrame limits the repainting. Enter is offered to an event script first
 * and then to the typed-line handler. Double clicks and GoToError both go through ShowReferenceAt,
 * which finds the target and lets ShowFilePosition mark the line and ask the main frame for the
 * file.
 */
#include "tools/OutputEdit.h"

#include "base/CommandPrompts.h"
#include "base/DocumentRequestRecords.h"
#include "base/FolderLayout.h"
#include "base/MainFrameRequests.h"
#include "base/OutputWriter.h"
#include "base/ParseErrorReports.h"
#include "documents/EditorMultiDocTemplate.h"
#include "editor/EditScope.h"
#include "editor/TypingUndo.h"
#include "platform/PathHelpers.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptCache.h"
#include "text/TextLine.h"
#include "tools/ErrorLine.h"
#include "tools/OutputCopyList.h"
#include "tools/OutputDoc.h"
#include "tools/OutputSink.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// One setting for all output edits; atomic, so it can be set and read on different threads.
std::atomic<bool> g_alwaysAutoScroll { false };

// Diagnostics longer than this are cut rather than lost.
constexpr qsizetype MaxFileLineText = 999;

constexpr int CopyCommand = 57634;
constexpr int SelectAllCommand = 57642;

// The mode arrives as a plain int. AppendText asks here before it touches anything, so an unknown
// value leaves the text, the counters and the view as they were.
bool IsKnownMode(int mode)
{
    return mode == COutputEdit::OUTPUT_APPEND_INSERT || mode == COutputEdit::OUTPUT_APPEND_LINE_ALIAS
        || mode == COutputEdit::OUTPUT_APPEND_TEXT || mode == COutputEdit::OUTPUT_APPEND_LINE
        || mode == COutputEdit::OUTPUT_APPEND_FRESH_LINE || mode == COutputEdit::OUTPUT_APPEND_STREAM;
}

} // namespace

const platform::RuntimeClass COutputEdit::classCOutputEdit { "COutputEdit",
    platform::RuntimeClass::NotSerializable, &CSourceEdit::classCSourceEdit,
    platform::CreateRuntimeObject<COutputEdit> };
static const platform::RegisterRuntimeClass registerOutputEdit(COutputEdit::classCOutputEdit);

COutputEdit::COutputEdit() = default;

COutputEdit::~COutputEdit()
{
    // The copy list holds bare pointers, so an edit that stayed in it would leave a dangling one
    // behind.
    LeaveOutputCopyList(this);
}

COutputDoc* COutputEdit::OutputDocument() const
{
    return dynamic_cast<COutputDoc*>(GetDocument());
}

COutputText* COutputEdit::OutputText() const
{
    COutputDoc* document = OutputDocument();
    return document ? &document->OutputText() : nullptr;
}

void COutputEdit::SetAlwaysAutoScroll(bool on)
{
    g_alwaysAutoScroll.store(on);
}

bool COutputEdit::AlwaysAutoScroll()
{
    return g_alwaysAutoScroll.load();
}

bool COutputEdit::AppendText(const QString& text, int mode, bool moveCaret, const QString& commandFolder)
{
    COutputText* output = OutputText();
    if (!IsKnownMode(mode) || !output)
        return false;
    DrawOncePerFrame();
    // The view's place is taken before the append, because the new text moves the last row. With
    // first row 100 and 20 rows to a page, a last row of 120 still counts as the bottom and 121
    // does not.
    const int firstRow = Geometry().firstRow;
    const int pageRows = Geometry().pageRows;
    const bool atBottom = LastRow() - firstRow < pageRows + 1;
    const bool bringIntoView = mode == OUTPUT_APPEND_FRESH_LINE || mode == OUTPUT_APPEND_STREAM;
    CTextPos end;
    {
        // The view follows its own appends (no other view's pinned line moves it).
        CTextModel::CEditingFor editing(output->TextModel(), this);
        // The break is added only when the last line already holds characters, so a fresh line
        // never leaves an empty one above it. It also has to come before the command folder is
        // noted, which belongs to the text that follows.
        if (mode == OUTPUT_APPEND_FRESH_LINE && output->End().m_char > 0)
            output->AppendAtEnd(u"\r\n");
        output->NoteCommandFolder(commandFolder);
        end = output->AppendAtEnd(text);
        if (AppendModeEndsLine(mode))
            end = output->AppendAtEnd(u"\r\n");
    }
    // Inserted pieces are counted apart from the other modes; both ways of clearing set the two
    // counters back to 0.
    if (mode == OUTPUT_APPEND_INSERT)
        ++m_insertCount;
    else
        ++m_writeCount;
    // Only the fresh-line and stream modes move the caret, and then only when the caller asks or
    // the edit has the focus. Keep leaves the scrolling to the lines below.
    if (bringIntoView && (moveCaret || hasFocus()))
        SetCaretLine(end.m_line, end.m_char, CaretScroll::Keep);
    const int below = end.m_line - pageRows - firstRow + 1;
    if (below > 0 && (atBottom || bringIntoView || AlwaysAutoScroll())) {
        ScrollBy(below, 0);
        UpdateCaretPos();
    }
    return true;
}

// The first piece of a burst is drawn at once; the pieces that follow within
// the frame change the text and the view's place at once too, but the view is
// drawn again only when the frame ends, all of it. A command writing a million
// lines would otherwise have them drawn a thousand times a second.
void COutputEdit::DrawOncePerFrame()
{
    constexpr int FrameMs = 16;
    if (!m_frame) {
        m_frame = new QTimer(this);
        m_frame->setSingleShot(true);
        connect(m_frame, &QTimer::timeout, this, [this] { setUpdatesEnabled(true); });
    }
    // For pieces at 0, 5 and 10 ms, the first starts the timer and is drawn, the second turns
    // updates off and the third changes nothing; at 16 ms the timer turns updates on, which
    // repaints the view. The running timer is not restarted, or a steady stream could put off
    // drawing for ever.
    if (!m_frame->isActive())
        m_frame->start(FrameMs);
    else if (updatesEnabled())
        setUpdatesEnabled(false);
}

bool COutputEdit::AppendFileLine(const QString& path, int line, const QString& text, int mode)
{
    // Only the message is cut. The path and line number are added afterwards and stay whole, so
    // the line can still be followed.
    const QString message = text.size() > MaxFileLineText ? text.left(MaxFileLineText) : text;
    return AppendText(FormatFileLineMessage(message, line, path), mode);
}

void COutputEdit::ClearOutput()
{
    COutputText* output = OutputText();
    if (!output)
        return;
    // The selection goes first, while the positions it refers to still exist in the text.
    ClearSelection();
    {
        CTextModel::CEditingFor editing(output->TextModel(), this);
        output->Clear();
    }
    SetCaretLine(0, 0, CaretScroll::Keep);
    ScrollTo(0, 0);
    m_writeCount = 0;
    m_insertCount = 0;
}

void COutputEdit::ClearOutputUndoable()
{
    COutputDoc* document = OutputDocument();
    if (!document)
        return;
    if (!document->OutputText().IsEmpty() && !RefuseEdit()) {
        // The whole text is removed as one replaced selection through the undo machinery, so the
        // user can bring it back, which ClearOutput does not offer. The selection's own undo state
        // is committed before the new step is pushed.
        CommitSelectionUndo();
        PushAndDo(
            *this, std::make_unique<CReplaceSelectionUndo>(CTextPos { 0, 0 }, document->OutputText().End()));
        document->SetModifiedFlag(false);
    }
    m_writeCount = 0;
    m_insertCount = 0;
}

int COutputEdit::LineCount() const
{
    const COutputText* output = OutputText();
    return output ? output->TextModel().LineCount() : 0;
}

QString COutputEdit::Text() const
{
    const COutputText* output = OutputText();
    return output ? output->PlainText() : QString();
}

QString COutputEdit::SelectedText() const
{
    const COutputText* output = OutputText();
    if (!output)
        return {};
    QString text = output->TextModel().GetText(GetSelStartLinePos(), GetSelEndLinePos());
    return text.replace(u"\r\n"_s, u"\n"_s);
}

bool COutputEdit::IsScrolledToBottom() const
{
    // The same test as atBottom in AppendText; the two have to change together.
    return LastRow() - Geometry().firstRow < Geometry().pageRows + 1;
}

void COutputEdit::TakeFocus()
{
    setFocus();
}

QString COutputEdit::FilePath() const
{
    const COutputDoc* document = OutputDocument();
    return document ? document->FilePath() : QString();
}

QString COutputEdit::Title() const
{
    return FilePath().isEmpty() ? QString() : QFileInfo(FilePath()).completeBaseName();
}

bool COutputEdit::IsAutoSaved() const
{
    const COutputDoc* document = OutputDocument();
    return document && document->IsAutoSaved();
}

bool COutputEdit::SetAutoSaved(bool on)
{
    COutputDoc* document = OutputDocument();
    return document && document->SetAutoSaved(on);
}

void COutputEdit::SetTypedLineHandler(TypedLineHandler handler)
{
    m_typedLineHandler = std::move(handler);
}

QString COutputEdit::LineText(int line) const
{
    const COutputText* output = OutputText();
    const CTextLine* textLine = output ? output->TextModel().GetLine(line) : nullptr;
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
    COutputText* output = OutputText();
    // Only a caret on the last line without a selection counts as typing to the session.
    // Elsewhere, Enter stays an ordinary edit.
    if (!m_typedLineHandler || HasSelection() || !output)
        return false;
    const int last = output->TextModel().LineCount() - 1;
    if (SelectionLine() != last)
        return false;
    const CTextLine* line = output->TextModel().GetLine(last);
    // The line's client data tells how many of its characters are output; what follows was typed.
    // For "$ ls" with a count of 2 the handler gets "ls" and a line break. The limit covers a line
    // that has become shorter than its count, which then yields just the line break.
    const int outputLength = std::min(int(line->ClientData()), line->Length());
    if (!m_typedLineHandler(line->Mid(outputLength) + u'\n'))
        return false;
    // The end is read after the handler has run, since the handler may have added to the text.
    const CTextPos end = output->End();
    SetCaretLine(end.m_line, end.m_char, CaretScroll::IntoView);
    return true;
}

bool COutputEdit::HandEnter()
{
    // The event script of output texts may take the line (a script that runs
    // what the user typed); it gets this edit's script object.
    if (CEditorMultiDocTemplate* kind = EditorTemplate()) {
        // No script, a failed call or an answer other than true leaves the line to HandTypedLine.
        if (const QString script = kind->EventScript(u"onProcessLine.script"_s); !script.isEmpty()) {
            const platform::Variant editor(GetEditorDispatch(true));
            platform::Variant answer;
            if (InvokeOnEvent(script, &answer, &editor) && answer.ToBool().ValueOr(false))
                return true;
        }
    }
    return HandTypedLine();
}

namespace {

// The key, the command and the menu state all ask here, so they agree on whether help exists. The
// file is looked up each time, so a script added later is found without a restart.
std::optional<QString> ContextHelpScript()
{
    const QString tools = GetToolsFolder();
    if (tools.isEmpty())
        return std::nullopt;
    return platform::PathHelpers::FindProgramFile(tools + u"/Help/OutputContextHelp.script"_s);
}

} // namespace

bool COutputEdit::RunContextHelp()
{
    const std::optional<QString> script = ContextHelpScript();
    if (!script)
        return false;
    RunDoCommand(*script, 0);
    return true;
}

bool COutputEdit::event(QEvent* event)
{
    // F1 on a selection is this text's help, before any help key of the menus.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier && HasSelection()
            && ContextHelpScript()) {
            // Accepting the override makes Qt deliver F1 as an ordinary key press instead of
            // firing a shortcut, and keyPressEvent then runs the help. Without a selection or a
            // script the key stays with the menus.
            event->accept();
            return true;
        }
    }
    return CSourceEdit::event(event);
}

void COutputEdit::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // HandEnter runs only for Enter without modifiers, because it is tested last. When it
    // declines, the key goes on to the base class and edits the text as usual.
    if (enter && event->modifiers() == Qt::NoModifier && HandEnter()) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier && HasSelection()
        && RunContextHelp()) {
        event->accept();
        return;
    }
    CSourceEdit::keyPressEvent(event);
}

void COutputEdit::CopyToPanel()
{
    COutputText* output = OutputText();
    COutputSink* sink = COutputSink::Default();
    if (!output || !sink)
        return;
    const bool whole = !HasSelection();
    const CTextPos from = whole ? CTextPos { 0, 0 } : GetSelStartLinePos();
    const CTextPos to = whole ? output->End() : GetSelEndLinePos();
    // The text is taken out before the sink is cleared, so it survives even if the sink shows this
    // same text.
    QString text = output->TextModel().GetText(from, to);
    // Done in two steps, so that a "\r\n" already there does not turn into "\r\r\n".
    text.replace(u"\r\n"_s, u"\n"_s).replace(u'\n', u"\r\n"_s);
    sink->Clear();
    sink->Write(text, OUTPUT_APPEND_TEXT);
}

bool COutputEdit::OnCommand(int id)
{
    switch (id) {
    case CopyToPanelCommand:
        CopyToPanel();
        return true;
    case DefaultCommand:
        ToggleOutputCopy(this);
        return true;
    case MirrorCommand:
        m_mirror = !m_mirror;
        return true;
    case AutoSaveCommand:
        SetAutoSaved(!IsAutoSaved());
        return true;
    case ContextHelpCommand:
        // Without a help script the command is not swallowed but goes on to the base class.
        if (RunContextHelp())
            return true;
        break;
    default:
        break;
    }
    return CSourceEdit::OnCommand(id);
}

std::optional<CCommandState> COutputEdit::UpdateCommand(int id)
{
    switch (id) {
    case CopyToPanelCommand:
        return CCommandState { COutputSink::Default() != nullptr };
    case DefaultCommand:
        return CCommandState { true, IsInOutputCopyList(this) };
    case MirrorCommand:
        return CCommandState { true, m_mirror };
    case AutoSaveCommand:
        // The check mark comes from the file on disk and not from a stored flag, so it shows what
        // the last switch really achieved. Without a path there is no file to create, and the
        // command is disabled.
        return CCommandState { !FilePath().isEmpty(), IsAutoSaved() };
    case ContextHelpCommand:
        if (ContextHelpScript())
            return CCommandState {};
        break;
    default:
        break;
    }
    return CSourceEdit::UpdateCommand(id);
}

void COutputEdit::AddCommandAction(QMenu& menu, const QString& text, int id, bool toggle)
{
    // A command that nobody answers for is shown disabled. The state is read once, while the menu
    // is being built.
    const CCommandState state = UpdateCommand(id).value_or(CCommandState { false });
    QAction* action = menu.addAction(text, this, [this, id] { OnCommand(id); });
    action->setStatusTip(CommandPrompt(id));
    action->setEnabled(state.enabled);
    action->setCheckable(toggle);
    action->setChecked(state.checked);
}

void COutputEdit::AddOutputCommands(QMenu& menu)
{
    QMenu* output = menu.addMenu(tr("Output"));
    AddCommandAction(*output, tr("Copy"), CopyToPanelCommand);
    AddCommandAction(*output, tr("Default"), DefaultCommand, true);
    AddCommandAction(*output, tr("Mirror"), MirrorCommand, true);
    AddCommandAction(*output, tr("Auto Save"), AutoSaveCommand, true);
}

void COutputEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* copy = menu.addAction(tr("Copy"), this, [this] { OnCommand(CopyCommand); });
    copy->setStatusTip(CommandPrompt(CopyCommand));
    copy->setEnabled(HasSelection());
    menu.addAction(tr("Select All"), this, [this] { OnCommand(SelectAllCommand); })
        ->setStatusTip(CommandPrompt(SelectAllCommand));
    menu.addAction(tr("Clear"), this, &COutputEdit::ClearByUser);
    AddOutputCommands(menu);
    // exec returns only after the menu has closed, so the menu can live on the stack.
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
    // Catches a missing closing quote, where the search gives -1, as well as an empty path.
    if (pathEnd <= pathStart)
        return std::nullopt;
    FileLineReference reference;
    reference.path = text.mid(pathStart, pathEnd - pathStart);
    const QStringView rest = QStringView(text).mid(pathEnd + 1);
    if (rest.startsWith(u" Line ")) {
        // The first number after "Line" (a range "7-9" starts at its first line).
        qsizetype i = 6;
        // The limit is tested before each further digit, so the value never exceeds 999999999 and
        // cannot overflow an int. Without any digit the line is 0.
        int line = 0;
        while (i < rest.size() && rest[i].isDigit() && line < 100000000)
            line = line * 10 + rest[i++].digitValue();
        reference.line = line;
    } else if (!rest.startsWith(u" :")) {
        return std::nullopt;
    }
    return reference;
}

bool COutputEdit::ShowReferenceAt(int line, ShowFile when)
{
    // Without an output document LineCount is 0, so this check also covers the use of OutputText()
    // further down.
    if (line < 0 || line >= LineCount())
        return false;
    // Opening the file may parse it: no new error lines meanwhile.
    const CParseErrorReportsOff quiet;
    const QString text = LineText(line);
    // A click handler script that answers for the line decides alone.
    QString handlerFile;
    int handlerLine = 0;
    // Once the script has answered, a negative line or a path that is no file ends the attempt;
    // ParseErrorLine is not tried as a second guess.
    if (InvokeOnClick(m_clickHandler, text, handlerFile, handlerLine)) {
        if (handlerLine < 0 || !QFileInfo(handlerFile).isFile())
            return false;
        CErrorLineTarget target;
        target.path = handlerFile;
        target.line = handlerLine;
        ShowFilePosition(line, target, when);
        return true;
    }
    const std::optional<CErrorLineTarget> target
        = ParseErrorLine(text, OutputText()->CommandFolderOfLine(line));
    // A line whose file cannot be opened (gone, or a folder) leads nowhere.
    if (!target || !QFileInfo(target->path).isFile())
        return false;
    ShowFilePosition(line, *target, when);
    return true;
}

void COutputEdit::MarkLine(int line)
{
    const COutputText* output = OutputText();
    if (!output || line < 0 || line >= output->TextModel().LineCount())
        return;
    // The selection reaches to the start of the next line and so takes in the line break. The last
    // line has no next one and is selected up to its own end.
    const CTextPos end = line + 1 < output->TextModel().LineCount()
        ? CTextPos { line + 1, 0 }
        : CTextPos { line, output->TextModel().GetLine(line)->Length() };
    SetSelectionLines({ line, 0 }, end);
    NotifyCaretMoved(true);
}

void COutputEdit::BringErrorLineIntoView(int line)
{
    const int row = LineToRow(line);
    const int first = Geometry().firstRow;
    // Keeps a margin of two rows. With first row 100 and 20 rows to a page, rows 102 to 118 stay
    // put, while row 130 scrolls the view by 28 and ends up two rows below the top. The view also
    // goes back to the first column, where the line begins.
    if (row >= 0 && (row < first + 2 || row > first + Geometry().pageRows - 2))
        ScrollBy(row - first - 2, -Geometry().firstColumn);
}

void COutputEdit::ShowFilePosition(int line, const CErrorLineTarget& target, ShowFile when)
{
    MarkLine(line);
    CFilePositionRecord record;
    record.path = target.path;
    record.line = target.line;
    // A target that is more than a line is passed as a start and an end, with -1 in the line
    // field. Only Show::Range marks the columns as counted in characters.
    if (target.show != CErrorLineTarget::Show::Line) {
        record.line = -1;
        record.startLine = target.from.m_line;
        record.startColumn = target.from.m_char;
        record.endLine = target.to.m_line;
        record.endColumn = target.to.m_char;
        record.inCharacters = target.show == CErrorLineTarget::Show::Range;
    }
    if (when == ShowFile::Now) {
        MainFrameRequests().ShowFilePosition(false, record);
        return;
    }
    // The request waits until the event loop runs again, after the current mouse event is done.
    // With this edit as the context object, Qt drops the call if the edit is destroyed first. The
    // error reports are switched off anew inside, because the guard in ShowReferenceAt has ended
    // by then.
    QMetaObject::invokeMethod(
        this,
        [record = std::move(record)] {
            const CParseErrorReportsOff quiet;
            MainFrameRequests().ShowFilePosition(false, record);
        },
        Qt::QueuedConnection);
}

// The selection is the cursor: a followed line stays selected, so the next
// step starts beyond it. Past the last (or first) error line the caret goes
// to the first (or last) line without moving the view, so the step after
// that wraps round.
bool COutputEdit::GoToError(bool next)
{
    const int count = LineCount();
    const int step = next ? 1 : -1;
    int line = SelectionLine();
    if (HasSelection())
        line += step;
    while (line >= 0 && line < count && LineText(line).trimmed().isEmpty())
        line += step;
    for (; line >= 0 && line < count; line += step) {
        // A line is tried by following it, so lines that name no file, or one that no longer
        // exists, are passed over. Now is used so that the file is requested before the error line
        // is scrolled into view.
        if (ShowReferenceAt(line, ShowFile::Now)) {
            BringErrorLineIntoView(line);
            return true;
        }
    }
    // The beep is only the fallback for when no application notice takes the event.
    if (!ProcessApplicationNotice(next ? u"GoToNextError"_s : u"GoToPrevError"_s, QString()))
        QApplication::beep();
    MainFrameRequests().SetStatusText(
        next ? u"Continuing with first error"_s : u"Continuing with last error"_s);
    SetCaretLine(next ? 0 : count - 1, 0, CaretScroll::Keep);
    return false;
}

void COutputEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        CSourceEdit::mouseDoubleClickEvent(event);
        return;
    }
    // The click gives a row of the view, which need not have the same number as the line of the
    // text.
    const int line = RowToLine(PointToRowChar(event->position().toPoint()).m_row);
    // ShowFilePosition has already marked a line that leads to a file; any other line is marked
    // here, so a double click selects the line either way.
    if (!ShowReferenceAt(line))
        MarkLine(line);
    event->accept();
}
