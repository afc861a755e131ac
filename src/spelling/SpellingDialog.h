#pragma once

#include "spelling/SpellWalker.h"
#include "text/TextPos.h"

#include <QDialog>
#include <QPointer>
#include <deque>
#include <memory>
#include <vector>

class CSourceEdit;
class CSpellEngine;
class CUndoRecord;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

// The Spelling dialog: first underlines every unknown word of the range in
// the editor, then walks the words one by one, showing each unknown one with
// suggestions and letting the user ignore, change or add it; it can go on
// through the rest of the document and the other open documents. Long texts
// are walked in slices with a progress bar and a Stop button, so the program
// stays responsive. The changes made are undone one by one with "Undo Last"
// and reach the editor's undo as one step "Spell changes" when the dialog
// closes. Controls carry their numbers as object names. UI thread only.
class CSpellingDialog : public QDialog {
    Q_OBJECT

public:
    CSpellingDialog(CSpellEngine& engine, QWidget* parent = nullptr);
    ~CSpellingDialog() override;

    // The view's selection, or the whole document without one.
    void SetCheckRange(CSourceEdit& view);
    // Whether a slice of the walk is still to come (tests wait for it to settle).
    bool IsWalking() const noexcept { return m_phase == Phase::Underlining || m_phase == Phase::Walking; }
    CSourceEdit* CheckedView() const;

    // Closing hands the changes to the editor's undo as one step.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class Phase { Idle, Underlining, Walking, Waiting, Finished, Stopped };
    struct CChange {
        std::unique_ptr<CUndoRecord> record;
        CTextPos start;
    };

    void BuildControls();
    void Start();
    void UnderlineSlice();
    void CheckNext();
    void WalkSlice();
    // The outcomes of a walk's stop.
    void OnBeyondEnd();
    void OnDocumentEnd();
    void Report(const CFoundWord& found);
    void MoveOffTheWord();
    bool TakeNextDocument();
    void FinishDocument();
    void Stop();
    void ShowProgress(CTextPos position);
    void SetPhase(Phase phase);

    // The actions.
    void Ignore();
    void IgnoreAll();
    void Change();
    void ChangeAll();
    void Add();
    void Suggest();
    void UndoLast();
    void ShowOptions();
    void ShowDictionaries();
    // Replaces the word at the current position; the position moves past the new text.
    void ReplaceWord(int length, const QString& text);
    // The changes of this session become one undo step of the editor.
    void HandChangesToEditor();
    // Empties the word fields and walks on.
    void Continue();

    CSpellEngine& m_engine;
    QPointer<CSourceEdit> m_view;
    bool m_hasSelection = false;
    CTextPos m_current;
    CTextPos m_end;
    CTextPos m_start;
    bool m_restOfDocument = false;
    std::vector<CChange> m_changes; // this session's, oldest first; one undo step at the end
    bool m_askedOtherDocuments = false;
    bool m_changeEdited = false;
    std::deque<QPointer<CSourceEdit>> m_queue; // documents still to check
    Phase m_phase = Phase::Idle;
    bool m_wrapped = false; // the rest-of-document walk restarted from the top
    CTextPos m_underlineAt;

    QLineEdit* m_notInDictionary = nullptr;
    QLineEdit* m_changeTo = nullptr;
    QListWidget* m_suggestions = nullptr;
    QPushButton* m_suggest = nullptr;
    QPushButton* m_undoLast = nullptr;
    QPushButton* m_stop = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    std::vector<QPushButton*> m_wordButtons; // act on the word shown
};
