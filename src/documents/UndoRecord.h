#pragma once

#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

class CTextModel;

// The Edit menu's undo items as they read when no step names them (nothing
// to undo, redo or repeat, or a step that does not repeat): every editor,
// text or page, shows them so, switched off, never as an empty label beside
// their keys.
inline constexpr QStringView PlainUndoText = u"&Undo";
inline constexpr QStringView PlainRedoText = u"&Redo";
inline constexpr QStringView PlainRepeatText = u"&Repeat";

// One undoable change of a source document: it performs the change the
// first time (Do), undoes and redoes it, names itself for the Edit menu and
// may build a record that repeats it at the caret. Records live on the undo
// and redo stacks of the document's CUndoHistory, which owns them. They act
// on the document alone, through its edit functions; where they leave the
// caret or the selection they tell the document (its caret hints), which
// tells the view it edits for, if any, so a record runs the same with a view
// or without one. Positions are document lines and offsets (CTextPos), never
// rows, so a record stays right while folds change. The script objects
// derive their own records from this base and push them through
// WM_IDE_PUSH_UNDO. UI thread only.
class CUndoRecord {
public:
    CUndoRecord() = default;
    CUndoRecord(const CUndoRecord&) = delete;
    CUndoRecord& operator=(const CUndoRecord&) = delete;
    virtual ~CUndoRecord() = default;

    // Most records cannot be repeated; those that can say so.
    virtual bool CanRepeat(CTextModel&) { return false; }
    // A new record that repeats this one at the caret or selection of the
    // view the document edits for, not yet applied; null when there is none.
    virtual std::unique_ptr<CUndoRecord> CreateRepeat(CTextModel&) { return nullptr; }
    // The word that names the change in the Edit menu: "Typing" gives the
    // items "&Undo Typing", "&Redo Typing" and "&Repeat Typing".
    virtual QString MenuWord() const = 0;
    QString GetUndoText() const;
    QString GetRedoText() const;
    QString GetRepeatText() const;
    // Performs the change the first time and keeps what undo needs; false
    // when nothing was done (the text is then unchanged).
    virtual bool Do(CTextModel& model) = 0;
    virtual void Undo(CTextModel& model) = 0;
    virtual void Redo(CTextModel& model) = 0;
    virtual bool IsTyping() const { return false; }
    virtual bool IsCharDelete() const { return false; }
    virtual bool IsGroup() const { return false; }
    // False for records that change only what the view shows (selection,
    // folds): they leave the text, and so the save point, as it was.
    virtual bool ChangesText() const { return true; }

    // How the Repeat item reads: with the menu word, or as plain "&Repeat"
    // (a record whose repeat may do something other than its name says, and
    // a group, which never repeats: its item is off but keeps its label).
    enum class RepeatLabel { Word, Plain };
    virtual RepeatLabel RepeatLabelKind() const { return RepeatLabel::Word; }

    // The length of the keystroke macro being recorded when the record was
    // pushed; -1 when none was being recorded.
    qint64 MacroLength() const noexcept { return m_macroLength; }
    void SetMacroLength(qint64 length) noexcept { m_macroLength = length; }
    // The history's number of this record: it tells the state of the text
    // the record leaves behind (the save point is such a number).
    quint64 Serial() const noexcept { return m_serial; }
    void SetSerial(quint64 serial) noexcept { m_serial = serial; }
    // A step the program made on its own after the user's edit (folds
    // refreshed before a save): Undo takes it back together with the step
    // under it, and Redo performs it again right after that step, so the
    // user's Undo always reaches the user's edit.
    bool FollowsStepBelow() const noexcept { return m_followsStepBelow; }
    void SetFollowsStepBelow() noexcept { m_followsStepBelow = true; }

private:
    quint64 m_serial = 0;
    qint64 m_macroLength = -1;
    bool m_followsStepBelow = false;
};

// Several records undone and redone as one step: the edits of one script
// call ("Group"), a paste with its re-indent ("Paste Indent"), spelling
// changes and the visual editors' edits. Owns its records. UI thread only.
class CUndoGroup final : public CUndoRecord {
public:
    explicit CUndoGroup(QString name)
        : m_name(std::move(name))
    {
    }

    // A null name counts as empty.
    void SetName(QString name) { m_name = std::move(name); }
    void Append(std::unique_ptr<CUndoRecord> record);
    const std::vector<std::unique_ptr<CUndoRecord>>& Records() const noexcept { return m_records; }

    QString MenuWord() const override { return m_name; }
    RepeatLabel RepeatLabelKind() const override { return RepeatLabel::Plain; }
    bool Do(CTextModel& model) override;
    void Undo(CTextModel& model) override;
    void Redo(CTextModel& model) override;
    bool IsGroup() const override { return true; }
    // A group of records that change no text (folds alone) leaves the document at its save point.
    bool ChangesText() const override;

private:
    std::vector<std::unique_ptr<CUndoRecord>> m_records; // in the order they were made
    QString m_name;
};
