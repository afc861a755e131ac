#pragma once

#include "platform/automation/Variant.h"

#include <QString>
#include <memory>
#include <vector>

// One step of a web edit page's own edit history, as the page recorded it:
// the step's name, whether it may be repeated, and how to undo, redo and
// repeat it. The page keeps the content; the record only calls back into it.
// UI thread only.
class CWebEditUndoRecord {
public:
    CWebEditUndoRecord(QString name, bool repeatable);
    virtual ~CWebEditUndoRecord() = default;
    CWebEditUndoRecord(const CWebEditUndoRecord&) = delete;
    CWebEditUndoRecord& operator=(const CWebEditUndoRecord&) = delete;

    bool CanRepeat() const noexcept { return m_repeatable; }
    const QString& Name() const noexcept { return m_name; }
    QString GetRepeatText() const;
    QString GetUndoText() const;
    QString GetRedoText() const;

    // A new record that performs this step once more.
    virtual std::unique_ptr<CWebEditUndoRecord> CreateRepeat() const = 0;
    virtual void Repeat() = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;

private:
    QString m_name;
    bool m_repeatable;
};

// The record a page pushes: a value and the page's functions that do and
// undo the step with it. A function is called only when it is an object
// (a page function handed over); anything else is left alone.
class CWebEditUndoEntry final : public CWebEditUndoRecord {
public:
    CWebEditUndoEntry(QString name, bool repeatable, platform::Variant data, platform::Variant doFunction,
        platform::Variant undoFunction);

    std::unique_ptr<CWebEditUndoRecord> CreateRepeat() const override;
    void Repeat() override { Call(m_do); }
    void Undo() override { Call(m_undo); }
    void Redo() override { Call(m_do); }

private:
    void Call(const platform::Variant& function) const;

    platform::Variant m_data;
    platform::Variant m_do;
    platform::Variant m_undo;
};

// The undo and redo stacks of a web edit view, newest last. Undo moves the
// newest step to the redo stack; Redo moves it back, or, with nothing to
// redo, repeats the newest step as a new one. UI thread only.
class CWebEditUndoList {
public:
    void Push(std::unique_ptr<CWebEditUndoRecord> record);
    // False when there was nothing to undo.
    bool Undo();
    // False when there was nothing to redo or repeat.
    bool Redo();
    // Repeats the newest step as a new one; false when it may not be repeated.
    bool Repeat();
    void Clear();

    bool CanUndo() const noexcept { return !m_undo.empty(); }
    bool CanRedo() const noexcept { return !m_redo.empty(); }
    bool CanRepeat() const noexcept { return !m_undo.empty() && m_undo.back()->CanRepeat(); }
    // The menu texts; the plain command's when it is not available.
    QString UndoText() const;
    QString RedoText() const;
    QString RepeatText() const;

private:
    std::vector<std::unique_ptr<CWebEditUndoRecord>> m_undo;
    std::vector<std::unique_ptr<CWebEditUndoRecord>> m_redo;
};
