/*
 * Runs the spelling check over a view in two passes: the first underlines unknown words, the
 * second stops at a word to report and waits for a button. Both run as short slices queued on the
 * event loop, and a slice that finds m_phase changed returns. m_current is where the second pass
 * stands; the word buttons act on the word there, and Continue() resumes. Replacements gather in
 * m_changes for Undo Last and reach the editor's undo as one group when the document is left or
 * the dialog ends.
 */
#include "spelling/SpellingDialog.h"

#include "base/OutputWriter.h"
#include "documents/UndoRecord.h"
#include "editor/EditScope.h"
#include "editor/SourceEdit.h"
#include "editor/TypingUndo.h"
#include "editor/WordUnderlines.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "spelling/SpellEngine.h"
#include "spelling/SpellingOptionsDialog.h"
#include "text/TextLine.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// How long one slice of the walk may run before the user interface gets its turn.
constexpr int SliceMilliseconds = 40;

QPushButton* MakeButton(QWidget* parent, const QString& text, int id)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    // Without this a button that gets the focus would take the Enter key over from Ignore, the
    // dialog's default.
    button->setAutoDefault(false);
    return button;
}

// The first view of every other open source document, in the order the views were made.
std::vector<CSourceEdit*> OtherDocumentViews(const CSourceEdit& current)
{
    std::vector<CSourceEdit*> views;
    // Starting with the current document in the set keeps its other views out of the list.
    std::set<const CSourceDoc*> seen { current.Document() };
    for (CSourceEdit* view : CSourceEdit::AllEditors()) {
        // The insertion is tested last, so an output view never claims a document, and a second
        // view of the same document is skipped.
        if (view->IsOutputView() || !view->Document() || !seen.insert(view->Document()).second)
            continue;
        views.push_back(view);
    }
    return views;
}

void Activate(CSourceEdit& view)
{
    // The view may sit several widgets deep in its MDI window, so the parents are climbed to the
    // nearest one. The focus is set in any case, also for a view outside an MDI area.
    for (QWidget* widget = view.parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto* child = qobject_cast<QMdiSubWindow*>(widget)) {
            if (QMdiArea* area = child->mdiArea())
                area->setActiveSubWindow(child);
            break;
        }
    }
    view.setFocus();
}

} // namespace

CSpellingDialog::CSpellingDialog(CSpellEngine& engine, QWidget* parent)
    : QDialog(parent)
    , m_engine(engine)
{
    setObjectName(u"306"_s);
    setWindowTitle(u"Spelling"_s);
    BuildControls();
    SetPhase(Phase::Idle);
}

CSpellingDialog::~CSpellingDialog() = default;

// Out of line: reading a QPointer needs the complete view class.
CSourceEdit* CSpellingDialog::CheckedView() const
{
    return m_view;
}

void CSpellingDialog::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* spelling = new QGroupBox(u"Spelling"_s, this);
    auto* grid = new QGridLayout(spelling);
    m_notInDictionary = new QLineEdit(spelling);
    m_notInDictionary->setObjectName(u"1381"_s);
    m_notInDictionary->setReadOnly(true);
    m_changeTo = new QLineEdit(spelling);
    m_changeTo->setObjectName(u"1380"_s);
    m_suggestions = new QListWidget(spelling);
    m_suggestions->setObjectName(u"1402"_s);
    grid->addWidget(new QLabel(u"Not in dictionary:"_s, spelling), 0, 0);
    grid->addWidget(m_notInDictionary, 0, 1);
    grid->addWidget(new QLabel(u"Change to:"_s, spelling), 1, 0);
    grid->addWidget(m_changeTo, 1, 1);
    grid->addWidget(new QLabel(u"Suggestions:"_s, spelling), 2, 0, Qt::AlignTop);
    grid->addWidget(m_suggestions, 2, 1);

    auto* buttons = new QGridLayout;
    auto* ignore = MakeButton(this, u"Ignore"_s, 1373);
    ignore->setDefault(true);
    auto* ignoreAll = MakeButton(this, u"Ignore All"_s, 1374);
    auto* change = MakeButton(this, u"Change"_s, 1375);
    auto* changeAll = MakeButton(this, u"Change All"_s, 1376);
    auto* add = MakeButton(this, u"Add"_s, 1024);
    m_suggest = MakeButton(this, u"Suggest"_s, 1378);
    auto* options = MakeButton(this, u"Options..."_s, 1372);
    m_undoLast = MakeButton(this, u"Undo Last"_s, 1403);
    auto* dictionaries = MakeButton(this, u"Dictionaries..."_s, 1400);
    auto* close = MakeButton(this, u"Close"_s, 2);
    const QPushButton* order[]
        = { ignore, ignoreAll, change, changeAll, add, m_suggest, options, m_undoLast, dictionaries, close };
    int index = 0;
    // Two buttons go to a row: Suggest, at index 5, lands in row 5 / 2 = 2, column 5 % 2 = 1.
    for (const QPushButton* button : order) {
        buttons->addWidget(const_cast<QPushButton*>(button), index / 2, index % 2);
        ++index;
    }
    // These act on the reported word, so SetPhase() enables them only while the dialog waits.
    // Suggest and Undo Last follow rules of their own and are switched where those change.
    m_wordButtons = { ignore, ignoreAll, change, changeAll, add };
    grid->addLayout(buttons, 0, 2, 3, 1);
    layout->addWidget(spelling);

    auto* progressRow = new QHBoxLayout;
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 1000);
    m_stop = MakeButton(this, u"Stop"_s, 40166);
    m_status = new QLabel(this);
    progressRow->addWidget(m_progress, 1);
    progressRow->addWidget(m_stop);
    layout->addLayout(progressRow);
    layout->addWidget(m_status);

    connect(ignore, &QPushButton::clicked, this, &CSpellingDialog::Ignore);
    connect(ignoreAll, &QPushButton::clicked, this, &CSpellingDialog::IgnoreAll);
    connect(change, &QPushButton::clicked, this, &CSpellingDialog::Change);
    connect(changeAll, &QPushButton::clicked, this, &CSpellingDialog::ChangeAll);
    connect(add, &QPushButton::clicked, this, &CSpellingDialog::Add);
    connect(m_suggest, &QPushButton::clicked, this, &CSpellingDialog::Suggest);
    connect(options, &QPushButton::clicked, this, &CSpellingDialog::ShowOptions);
    connect(m_undoLast, &QPushButton::clicked, this, &CSpellingDialog::UndoLast);
    connect(dictionaries, &QPushButton::clicked, this, &CSpellingDialog::ShowDictionaries);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_stop, &QPushButton::clicked, this, &CSpellingDialog::Stop);
    // textEdited comes only from the user's typing, not from setText(), so filling the field from
    // code does not count as an edit.
    connect(m_changeTo, &QLineEdit::textEdited, this, [this] {
        m_changeEdited = true;
        m_suggest->setEnabled(true);
    });
    // A list without suggestions is disabled, and clearing the list reports an empty text; neither
    // may overwrite what the field holds.
    connect(m_suggestions, &QListWidget::currentTextChanged, this, [this](const QString& text) {
        if (m_suggestions->isEnabled() && !text.isEmpty())
            m_changeTo->setText(text);
    });
    connect(m_suggestions, &QListWidget::itemDoubleClicked, this, &CSpellingDialog::Ignore);
    m_undoLast->setEnabled(false);
    m_suggest->setEnabled(false);
}

void CSpellingDialog::SetCheckRange(CSourceEdit& view)
{
    m_view = &view;
    m_hasSelection = view.HasSelection();
    if (m_hasSelection) {
        m_start = view.GetSelStartLinePos();
        m_end = view.GetSelEndLinePos();
    } else {
        m_start = CTextPos(0, 0);
        // This end lies beyond the last line, so a whole document finishes through OnDocumentEnd()
        // and never through OnBeyondEnd(), whose question is about a selection.
        m_end = CTextPos(view.LastLine() + 2, 0);
    }
    m_current = m_start;
    m_restOfDocument = false;
    m_wrapped = false;
    m_engine.SetSpellOption(spellopt::CheckRange, 1);
}

void CSpellingDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_phase != Phase::Idle)
        return;
    // The check starts from the dialog's own event loop, not from inside
    // show(): a check that ends the dialog at once (nothing unknown in the
    // selection, the rest declined) would otherwise end it before exec()'s
    // loop runs, which then nothing could end.
    SetPhase(Phase::Underlining);
    // The phase has already left Idle, so another show event queues no second start. The test
    // inside covers a dialog closed or hidden before the timer fires.
    QTimer::singleShot(0, this, [this] {
        if (m_phase == Phase::Underlining && isVisible())
            Start();
    });
}

void CSpellingDialog::SetPhase(Phase phase)
{
    m_phase = phase;
    const bool busy = IsWalking();
    m_progress->setVisible(busy);
    m_stop->setVisible(busy);
    for (QPushButton* button : m_wordButtons)
        button->setEnabled(phase == Phase::Waiting);
    // Outside a walk the status keeps its text, so Report(), Stop() and FinishDocument() clear or
    // set it themselves, after the change of phase.
    if (busy)
        m_status->setText(phase == Phase::Underlining ? u"Looking for unknown words..."_s : u"Checking..."_s);
}

void CSpellingDialog::ShowProgress(CTextPos position)
{
    const int lines = m_view ? m_view->LastLine() + 1 : 1;
    m_progress->setValue(int(qint64(std::min(position.m_line, lines)) * 1000 / std::max(lines, 1)));
}

// First every unknown word of the range is underlined, so the user sees them
// all; then the walk shows them one by one.
void CSpellingDialog::Start()
{
    if (!m_view)
        return;
    WordUnderlines::Clear(*m_view);
    // The first pass has a position of its own, so m_current still stands at the start of the
    // range when the second pass begins.
    m_underlineAt = m_start;
    SetPhase(Phase::Underlining);
    UnderlineSlice();
}

void CSpellingDialog::UnderlineSlice()
{
    // A slice queued earlier can still arrive after Stop(), after the dialog ended or after the
    // view was closed; it must then do nothing and queue no successor.
    if (m_phase != Phase::Underlining || !m_view)
        return;
    CSpellWalker walker(m_engine, *m_view);
    const QDeadlineTimer deadline(SliceMilliseconds);
    CFoundWord found;
    while (true) {
        const WalkStop stop = walker.Walk(m_underlineAt, m_end, found, deadline);
        if (stop == WalkStop::Paused) {
            ShowProgress(m_underlineAt);
            m_view->viewport()->update();
            QTimer::singleShot(0, this, &CSpellingDialog::UnderlineSlice);
            return;
        }
        if (stop != WalkStop::Found)
            break;
        // The walk also stops at words to change automatically. Unless such a word is unknown too,
        // it gets no underline; its replacement is left to WalkSlice().
        if (CTextLine* line = m_view->GetLine(found.start.m_line);
            line && (found.check.result & spellresult::Unknown))
            WordUnderlines::Add(*m_view, *line, found.start.m_char, found.word);
        // The walk leaves the position at the start of the word found, so without this step the
        // loop would find it for ever.
        m_underlineAt.m_char += int(found.word.size());
    }
    m_view->viewport()->update();
    CheckNext();
}

void CSpellingDialog::CheckNext()
{
    if (!m_view)
        return;
    // The phase comes first, since WalkSlice() returns at once in any other.
    SetPhase(Phase::Walking);
    WalkSlice();
}

void CSpellingDialog::WalkSlice()
{
    if (m_phase != Phase::Walking || !m_view)
        return;
    CSpellWalker walker(m_engine, *m_view);
    const QDeadlineTimer deadline(SliceMilliseconds);
    CFoundWord found;
    while (true) {
        switch (walker.Walk(m_current, m_end, found, deadline)) {
        case WalkStop::Paused:
            ShowProgress(m_current);
            QTimer::singleShot(0, this, &CSpellingDialog::WalkSlice);
            return;
        case WalkStop::BeyondEnd:
            OnBeyondEnd();
            return;
        case WalkStop::DocumentEnd:
            OnDocumentEnd();
            return;
        case WalkStop::Found:
            // ReplaceWord() moves m_current on, so the loop continues behind the new text without
            // asking the user.
            if (found.check.result & spellresult::AutoChange) {
                ReplaceWord(int(found.word.size()), found.check.replacement);
                continue;
            }
            Report(found);
            return;
        }
    }
}

void CSpellingDialog::OnBeyondEnd()
{
    // Once the rest of the document is being checked, an end can only be passed after the wrap to
    // the top, where it is the start of the selection: everything has then been seen.
    if (m_restOfDocument) {
        FinishDocument();
        return;
    }
    const int answer = platform::DoMessageBox(
        u"Finished the spell check for the selection.\nDo you want to spell check the rest of the document?"_s,
        platform::MB_YESNO);
    if (answer != platform::IDYES) {
        done(QDialog::Accepted);
        return;
    }
    // m_current stands at the first word past the selection, so the walk goes on from there. The
    // new end cannot be passed, which leaves the next stop to OnDocumentEnd().
    m_restOfDocument = true;
    m_end = CTextPos(m_view->LastLine() + 2, 0);
    WalkSlice();
}

void CSpellingDialog::OnDocumentEnd()
{
    if (m_restOfDocument && !m_wrapped) {
        m_wrapped = true;
        m_current = CTextPos(0, 0);
        m_end = m_start;
        WalkSlice();
        return;
    }
    FinishDocument();
}

void CSpellingDialog::Report(const CFoundWord& found)
{
    SetPhase(Phase::Waiting);
    m_status->clear();
    m_notInDictionary->setText(found.word);
    // The first pass has usually marked the word already; the test keeps it from being marked
    // twice.
    if (CTextLine* line = m_view->GetLine(found.start.m_line);
        line && !WordUnderlines::IsMarked(*m_view, *line, found.start.m_char)) {
        WordUnderlines::Add(*m_view, *line, found.start.m_char, found.word);
    }
    const CTextPos end(found.start.m_line, found.start.m_char + int(found.word.size()));
    m_view->SelectRange(found.start, end);
    m_view->EnsureLineVisible(found.start);
    m_view->viewport()->update();
    // A known replacement goes in first, and a mixed word is offered as it stands for editing by
    // hand. For other words nothing is set here, and Suggest() fills an empty field with its first
    // suggestion.
    if (!found.check.replacement.isEmpty())
        m_changeTo->setText(found.check.replacement);
    else if (found.check.result & (spellresult::MixedCase | spellresult::HasDigits))
        m_changeTo->setText(found.word);
    // Cleared before Suggest(), which would otherwise look up the text of the change field instead
    // of the word found.
    m_changeEdited = false;
    Suggest();
    MoveOffTheWord();
}

// Below the word's line, or above it when there is no room below, so that
// the word can be read in its place.
void CSpellingDialog::MoveOffTheWord()
{
    const int lineHeight = m_view->Geometry().lineHeight;
    const int lineTop = m_view->viewport()->mapToGlobal(m_view->RowCharToPoint(m_view->SelStart())).y();
    const int lineBottom = lineTop + lineHeight;
    const QRect frame = frameGeometry();
    // A dialog that lies wholly above or below the word's line hides nothing and stays where the
    // user put it.
    if (frame.bottom() < lineTop || frame.top() >= lineBottom)
        return;
    const QScreen* screen = m_view->screen();
    const QRect room = screen ? screen->availableGeometry() : frame;
    // One line's height is left free on either side. With a line from 500 to 520 and a dialog 300
    // high, below is 540 and above is 500 - 20 - 300 = 180.
    const int below = lineBottom + lineHeight;
    const int above = lineTop - lineHeight - frame.height();
    // QRect::bottom() is the last row inside the rectangle, hence the 1.
    const bool fitsBelow = below + frame.height() <= room.bottom() + 1;
    const bool fitsAbove = above >= room.top();
    const bool moreRoomBelow = room.bottom() - lineBottom >= lineTop - room.top();
    // Below is preferred; when neither place fits, the side with more room is taken.
    move(frame.left(), fitsBelow || (!fitsAbove && moreRoomBelow) ? below : above);
}

void CSpellingDialog::FinishDocument()
{
    // The question is put once: the flag is set before the box opens, so the end of a queued
    // document leads straight to the next one.
    if (!m_askedOtherDocuments && !OtherDocumentViews(*m_view).empty()) {
        m_askedOtherDocuments = true;
        const int answer = platform::DoMessageBox(
            u"Spelling check for this document is complete.\nSpell check all open documents?"_s,
            platform::MB_YESNO);
        if (answer == platform::IDYES) {
            for (CSourceEdit* view : OtherDocumentViews(*m_view))
                m_queue.emplace_back(view);
        }
    }
    if (TakeNextDocument())
        return;
    SetPhase(Phase::Finished);
    m_status->setText(u"Spelling check is complete"_s);
    platform::DoMessageBox(u"Spelling check is complete"_s, platform::MB_OK);
}

bool CSpellingDialog::TakeNextDocument()
{
    if (m_queue.empty())
        return false;
    QPointer<CSourceEdit> next = m_queue.front();
    m_queue.pop_front();
    if (!next || !next->isVisible()) {
        m_queue.clear();
        return false;
    }
    // The changes made so far belong to the document left: its undo gets them.
    HandChangesToEditor();
    Activate(*next);
    // A selection left in the next view would make SetCheckRange() limit the check to it, so it is
    // cleared first.
    next->ClearSelection();
    SetCheckRange(*next);
    Start();
    return true;
}

void CSpellingDialog::Stop()
{
    if (!IsWalking())
        return;
    // Changing the phase is enough to stop: the slice still queued sees it and returns. m_current
    // keeps its place.
    SetPhase(Phase::Stopped);
    m_status->setText(u"Spelling check stopped."_s);
    if (m_view)
        m_view->viewport()->update();
}

// Resumes the walk from m_current, which the caller must have set already. The caller must also be
// done with the word, because its field is emptied here.
void CSpellingDialog::Continue()
{
    m_notInDictionary->clear();
    m_changeTo->clear();
    m_suggest->setEnabled(false);
    m_suggestions->clear();
    update();
    // The next step waits for the event loop, so it runs after SetPhase() below and after the
    // button's handler has returned.
    QTimer::singleShot(0, this, &CSpellingDialog::CheckNext);
    SetPhase(Phase::Walking);
}

void CSpellingDialog::Ignore()
{
    if (m_phase != Phase::Waiting)
        return;
    // The word's length is taken from its field, before Continue() empties it.
    m_current.m_char += int(m_notInDictionary->text().size());
    Continue();
}

void CSpellingDialog::IgnoreAll()
{
    if (m_phase != Phase::Waiting)
        return;
    // An empty replacement makes the engine ignore the word, so the walk no longer reports it. The
    // underlines go before Ignore(), which ends with the field cleared.
    m_engine.AddToSessionLexicon(QString(), m_notInDictionary->text());
    WordUnderlines::RemoveWord(*m_view, m_notInDictionary->text());
    Ignore();
}

// Replaces the text of the given length at m_current and moves m_current to the end of what was
// inserted. The record stays in m_changes with its start, so that UndoLast() can take it back and
// return to the word; the editor's own undo gets it later.
void CSpellingDialog::ReplaceWord(int length, const QString& text)
{
    const CTextPos start = m_current;
    auto record
        = std::make_unique<CReplaceUndo>(0, start, CTextPos(start.m_line, start.m_char + length), text);
    if (DoRecord(*m_view, *record)) {
        m_current = record->InsertedEnd();
        m_changes.push_back({ std::move(record), start });
        m_undoLast->setEnabled(true);
    } else {
        // Refused (a read-only document): the walk goes on past the new text's length.
        m_current.m_char += int(text.size());
    }
}

void CSpellingDialog::Change()
{
    if (m_phase != Phase::Waiting)
        return;
    // With an empty field nothing is replaced and m_current stays, so the walk comes to the same
    // word again.
    if (!m_changeTo->text().isEmpty())
        ReplaceWord(int(m_notInDictionary->text().size()), m_changeTo->text());
    Continue();
}

void CSpellingDialog::ChangeAll()
{
    if (m_phase != Phase::Waiting)
        return;
    // Later occurrences now come back from the walk as AutoChange and are replaced in WalkSlice();
    // the one shown is replaced by Change().
    m_engine.AddToSessionLexicon(m_changeTo->text(), m_notInDictionary->text());
    Change();
}

void CSpellingDialog::Add()
{
    if (m_phase != Phase::Waiting)
        return;
    // The engine knows the word from here on, so its underlines are removed throughout the view
    // and the walk passes later occurrences.
    m_engine.AddToUserLexicon(m_notInDictionary->text());
    WordUnderlines::RemoveWord(*m_view, m_notInDictionary->text());
    m_current.m_char += int(m_notInDictionary->text().size());
    Continue();
}

void CSpellingDialog::Suggest()
{
    m_suggestions->clear();
    // Text the user has typed is looked up in place of the word found, so a guess can be refined
    // with the Suggest button.
    const QString word = m_changeEdited ? m_changeTo->text() : m_notInDictionary->text();
    const QStringList suggestions = m_engine.SuggestSpelling(word);
    if (suggestions.isEmpty()) {
        m_suggestions->addItem(u"(no suggestions)"_s);
        m_suggestions->setEnabled(false);
    } else {
        // Only an empty field is filled, so typed text or a replacement set by Report() survives.
        if (m_changeTo->text().isEmpty())
            m_changeTo->setText(suggestions.front());
        m_suggestions->setEnabled(true);
        m_suggestions->addItems(suggestions);
    }
    // The same text would give the same list, so the button rests until the next edit.
    m_suggest->setEnabled(false);
    m_changeEdited = false;
}

void CSpellingDialog::UndoLast()
{
    if (m_changes.empty() || !m_view || !m_view->Document())
        return;
    // Changes are taken back from the latest to the earliest, so the text is as the record left it
    // and its positions still fit.
    CChange change = std::move(m_changes.back());
    m_changes.pop_back();
    {
        const CEditScope scope(*m_view);
        change.record->Undo(*m_view->TextModel());
    }
    // Back at the word's start, the walk checks it again.
    m_current = change.start;
    m_undoLast->setEnabled(!m_changes.empty());
    Continue();
}

void CSpellingDialog::ShowOptions()
{
    // This dialog may go with the window under it while the options are open.
    platform::ModalDialog<CSpellingOptionsDialog>(m_engine, this).exec();
}

void CSpellingDialog::ShowDictionaries()
{
    // The path is written first, because the message refers the user to the output panel.
    ReportFileLineMessage(u"User dictionary"_s, 0, m_engine.UserLexiconPath());
    platform::DoMessageBox(
        u"To edit your user dictionary just open the file User.tlx\nSee the path in output panel"_s,
        platform::MB_OK);
}

void CSpellingDialog::HandChangesToEditor()
{
    if (!m_changes.empty() && m_view) {
        // The records go into one group in the order they were made, so the editor undoes the
        // whole check in one step. After this the list is empty and Undo Last can no longer reach
        // them; if the view is gone, they are dropped.
        auto group = std::make_unique<CUndoGroup>(u"Spell changes"_s);
        for (CChange& change : m_changes)
            group->Append(std::move(change.record));
        PushUndo(*m_view, std::move(group));
    }
    m_changes.clear();
    m_undoLast->setEnabled(false);
}

void CSpellingDialog::done(int result)
{
    // Close and Escape arrive here too, through reject(). Idle makes queued slices return and lets
    // a later show start a new check. The changes must be handed over here, and words ignored or
    // changed throughout are forgotten with the session lexicon.
    m_phase = Phase::Idle;
    HandChangesToEditor();
    m_engine.CloseSessionLexicon();
    QDialog::done(result);
}
