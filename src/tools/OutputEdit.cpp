#include "tools/OutputEdit.h"

#include "base/DocumentRequestRecords.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/MainFrameRequests.h"
#include "base/NamedFolders.h"
#include "base/OutputWriter.h"
#include "platform/MessageHub.h"
#include "platform/SaveWholeFile.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptCache.h"
#include "tools/ErrorLine.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QVBoxLayout>
#include <atomic>

using namespace Qt::StringLiterals;

namespace {

std::atomic<bool> g_alwaysAutoScroll { false };

// Diagnostics longer than this are cut rather than lost.
constexpr qsizetype MaxFileLineText = 999;

} // namespace

COutputEdit::COutputEdit(QWidget* parent)
    : QWidget(parent)
    , m_view(new QPlainTextEdit(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->setReadOnly(true);
    m_view->setUndoRedoEnabled(false);
    m_view->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &COutputEdit::ContextMenu);
    // A double click on a report of a file and line opens the file there.
    m_view->viewport()->installEventFilter(this);
}

COutputEdit::~COutputEdit() = default;

void COutputEdit::SetAlwaysAutoScroll(bool on)
{
    g_alwaysAutoScroll.store(on);
}

bool COutputEdit::AlwaysAutoScroll()
{
    return g_alwaysAutoScroll.load();
}

QString COutputEdit::NormalizeLineBreaks(const QString& text)
{
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    if (m_endedWithCr && text.startsWith(u'\n'))
        i = 1;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            // CR LF and LF CR are one break, as a lone CR or LF is.
            const QChar partner = c == u'\r' ? u'\n' : u'\r';
            if (i + 1 < text.size() && text[i + 1] == partner)
                ++i;
            result += u'\n';
        } else {
            result += c;
        }
    }
    if (!text.isEmpty())
        m_endedWithCr = text.endsWith(u'\r');
    return result;
}

bool COutputEdit::LastLineIsEmpty() const
{
    return m_view->document()->lastBlock().length() <= 1;
}

void COutputEdit::InsertAtEnd(const QString& text)
{
    if (text.isEmpty())
        return;
    QTextCursor cursor(m_view->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

bool COutputEdit::AppendText(const QString& text, int mode)
{
    const bool known = mode == OUTPUT_APPEND_INSERT || mode == OUTPUT_APPEND_LINE_ALIAS
        || mode == OUTPUT_APPEND_TEXT || mode == OUTPUT_APPEND_LINE || mode == OUTPUT_APPEND_FRESH_LINE
        || mode == OUTPUT_APPEND_STREAM;
    if (!known)
        return false;
    QScrollBar* bar = m_view->verticalScrollBar();
    const int position = bar->value();
    const bool atBottom = IsScrolledToBottom();

    if (mode == OUTPUT_APPEND_FRESH_LINE && !LastLineIsEmpty())
        InsertAtEnd(u"\n"_s);
    InsertAtEnd(NormalizeLineBreaks(text));
    if (mode == OUTPUT_APPEND_INSERT || mode == OUTPUT_APPEND_LINE || mode == OUTPUT_APPEND_LINE_ALIAS) {
        InsertAtEnd(u"\n"_s);
        m_endedWithCr = false;
    }
    if (mode == OUTPUT_APPEND_INSERT)
        ++m_insertCount;
    else
        ++m_writeCount;

    const bool bringIntoView = mode == OUTPUT_APPEND_FRESH_LINE || mode == OUTPUT_APPEND_STREAM;
    if (bringIntoView)
        m_view->moveCursor(QTextCursor::End);
    if (atBottom || bringIntoView || AlwaysAutoScroll())
        bar->setValue(bar->maximum());
    else
        bar->setValue(position);
    m_view->document()->setModified(false);
    return true;
}

bool COutputEdit::AppendFileLine(const QString& path, int line, const QString& text, int mode)
{
    const QString message = text.size() > MaxFileLineText ? text.left(MaxFileLineText) : text;
    return AppendText(FormatFileLineMessage(message, line, path), mode);
}

void COutputEdit::ClearOutput()
{
    m_view->document()->clear();
    m_view->moveCursor(QTextCursor::Start);
    m_view->document()->setModified(false);
    m_writeCount = 0;
    m_insertCount = 0;
    m_endedWithCr = false;
}

int COutputEdit::LineCount() const
{
    return m_view->document()->blockCount();
}

QString COutputEdit::Text() const
{
    return m_view->document()->toPlainText();
}

QString COutputEdit::SelectedText() const
{
    return m_view->textCursor().selection().toPlainText();
}

bool COutputEdit::IsScrolledToBottom() const
{
    const QScrollBar* bar = m_view->verticalScrollBar();
    return bar->value() >= bar->maximum() - 1;
}

void COutputEdit::TakeFocus()
{
    m_view->setFocus();
}

void COutputEdit::BindFile(const QString& path)
{
    m_path = path;
}

QString COutputEdit::Title() const
{
    return m_path.isEmpty() ? QString() : QFileInfo(m_path).completeBaseName();
}

QString COutputEdit::LoadFile()
{
    if (m_path.isEmpty() || !QFileInfo::exists(m_path))
        return {};
    QFile file(m_path);
    m_loadFailed = !file.open(QIODevice::ReadOnly);
    if (m_loadFailed)
        return u"Warning: The output file \"%1\" could not be read: %2"_s.arg(m_path, file.errorString());
    const platform::DecodedText decoded = platform::TextCodec::Decode(file.readAll());
    m_fileFormat = decoded.format;
    const platform::LineEndInfo lineEnds = platform::TextCodec::DetectLineEnds(decoded.text);
    if (lineEnds.first != platform::LineEnd::None)
        m_fileLineEnd = platform::TextCodec::LineEndText(lineEnds.first).toString();
    m_endedWithCr = false;
    m_view->document()->setPlainText(NormalizeLineBreaks(decoded.text));
    m_view->moveCursor(QTextCursor::End);
    m_view->document()->setModified(false);
    return {};
}

bool COutputEdit::IsAutoSaved() const
{
    return !m_path.isEmpty() && QFileInfo(m_path).isFile();
}

QString COutputEdit::SaveIfAutoSaved() const
{
    if (!IsAutoSaved() || m_loadFailed)
        return {};
    QString text = Text();
    text.replace(u'\n', m_fileLineEnd);
    // Text the file's encoding cannot hold, or whose bytes would read back as
    // other text, moves the file to an encoding that holds it.
    const platform::EncodedText encoded = platform::TextCodec::EncodeFileFaithfully(text, m_fileFormat);
    // Written beside the file and renamed over it, so a failure never leaves
    // a half-written output file behind.
    if (const platform::FileResult saved = platform::SaveWholeFile(m_path, encoded.bytes); !saved)
        return u"Warning: The output file \"%1\" could not be saved: %2"_s.arg(m_path, saved.message);
    return {};
}

bool COutputEdit::SetAutoSaved(bool on)
{
    if (m_path.isEmpty())
        return false;
    if (!on)
        return !QFileInfo::exists(m_path) || QFile::remove(m_path);
    if (IsAutoSaved())
        return true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QFile file(m_path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

void COutputEdit::ContextMenu(const QPoint& position)
{
    QMenu menu(this);
    QAction* copy = menu.addAction(tr("Copy"), m_view, &QPlainTextEdit::copy);
    copy->setEnabled(m_view->textCursor().hasSelection());
    menu.addAction(tr("Select All"), m_view, &QPlainTextEdit::selectAll);
    menu.addAction(tr("Clear"), this, &COutputEdit::ClearOutput);
    if (!m_path.isEmpty()) {
        QAction* autoSave = menu.addAction(tr("Auto Save"));
        autoSave->setStatusTip(tr("Save contents when quitting"));
        autoSave->setCheckable(true);
        autoSave->setChecked(IsAutoSaved());
        connect(autoSave, &QAction::triggered, this, [this](bool on) { SetAutoSaved(on); });
    }
    menu.exec(m_view->mapToGlobal(position));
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
    const QTextBlock block = m_view->document()->findBlockByNumber(line);
    if (!block.isValid())
        return false;
    // A click handler script that answers for the line decides alone.
    QString handlerFile;
    int handlerLine = 0;
    if (InvokeOnClick(m_clickHandler, block.text(), handlerFile, handlerLine)) {
        if (handlerLine < 0 || !QFileInfo(handlerFile).isFile())
            return false;
        ShowFilePosition(block, handlerFile, handlerLine);
        return true;
    }
    const std::optional<CErrorLineTarget> target = ParseErrorLine(block.text());
    if (!target)
        return false;
    ShowFilePosition(block, *target);
    return true;
}

void COutputEdit::ShowFilePosition(const QTextBlock& block, const QString& path, int line)
{
    CErrorLineTarget target;
    target.path = path;
    target.line = line;
    ShowFilePosition(block, target);
}

void COutputEdit::ShowFilePosition(const QTextBlock& block, const CErrorLineTarget& target)
{
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    m_view->setTextCursor(cursor);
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
    const int count = m_view->document()->blockCount();
    const QTextCursor cursor = m_view->textCursor();
    const int step = next ? 1 : -1;
    int line = m_view->document()->findBlock(cursor.selectionStart()).blockNumber();
    if (cursor.hasSelection())
        line += step;
    for (; line >= 0 && line < count; line += step) {
        if (ShowReferenceAt(line))
            return true;
    }
    if (!ProcessApplicationNotice(next ? u"GoToNextError"_s : u"GoToPrevError"_s, QString()))
        QApplication::beep();
    MainFrameRequests().SetStatusText(
        next ? u"Continuing with first error"_s : u"Continuing with last error"_s);
    QTextCursor restart(m_view->document()->findBlockByNumber(next ? 0 : count - 1));
    m_view->setTextCursor(restart);
    return false;
}

bool COutputEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (ShowReferenceAt(m_view->cursorForPosition(at).blockNumber()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
