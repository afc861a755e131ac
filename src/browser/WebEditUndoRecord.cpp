/*
 * Keeps a page's edit history as two stacks of records that call back into the page. A new or
 * repeated step empties the redo stack, while undo and redo move the same record between the
 * stacks. Calls to the page report no result, so a step changes stacks even when its function did
 * nothing.
 */
#include "browser/WebEditUndoRecord.h"

#include "documents/UndoRecord.h"
#include "platform/automation/Dispatch.h"

using namespace platform;

CWebEditUndoRecord::CWebEditUndoRecord(QString name, bool repeatable)
    : m_name(std::move(name))
    , m_repeatable(repeatable)
{
}

QString CWebEditUndoRecord::GetRepeatText() const
{
    return PlainRepeatText.toString() + u' ' + m_name;
}

QString CWebEditUndoRecord::GetUndoText() const
{
    return PlainUndoText.toString() + u' ' + m_name;
}

QString CWebEditUndoRecord::GetRedoText() const
{
    return PlainRedoText.toString() + u' ' + m_name;
}

CWebEditUndoEntry::CWebEditUndoEntry(
    QString name, bool repeatable, Variant data, Variant doFunction, Variant undoFunction)
    : CWebEditUndoRecord(std::move(name), repeatable)
    , m_data(std::move(data))
    , m_do(std::move(doFunction))
    , m_undo(std::move(undoFunction))
{
}

std::unique_ptr<CWebEditUndoRecord> CWebEditUndoEntry::CreateRepeat() const
{
    // The copy has the same data and functions, so it can be undone and repeated in turn.
    return std::make_unique<CWebEditUndoEntry>(Name(), CanRepeat(), m_data, m_do, m_undo);
}

void CWebEditUndoEntry::Call(const Variant& function) const
{
    const Variant& resolved = function.Resolved();
    if (resolved.BaseType() != VT_DISPATCH || !resolved.DispatchValue())
        return;
    const DispatchPtr target(resolved.DispatchValue());
    DispParams params = DispParams::FromArguments({ m_data });
    // Member 0 is the object's default one, which for a script function is the function itself;
    // its result is dropped.
    target->Invoke(0, DISPATCH_METHOD, params, nullptr, nullptr);
}

void CWebEditUndoList::Push(std::unique_ptr<CWebEditUndoRecord> record)
{
    m_undo.push_back(std::move(record));
    m_redo.clear();
}

bool CWebEditUndoList::Undo()
{
    if (m_undo.empty())
        return false;
    // Taken off the stack before the page is called, so the record outlives a call that changes
    // the list.
    std::unique_ptr<CWebEditUndoRecord> record = std::move(m_undo.back());
    m_undo.pop_back();
    record->Undo();
    m_redo.push_back(std::move(record));
    return true;
}

bool CWebEditUndoList::Redo()
{
    if (m_redo.empty())
        return Repeat();
    std::unique_ptr<CWebEditUndoRecord> record = std::move(m_redo.back());
    m_redo.pop_back();
    m_undo.push_back(std::move(record));
    m_undo.back()->Redo();
    return true;
}

bool CWebEditUndoList::Repeat()
{
    if (!CanRepeat())
        return false;
    // With A and a repeatable B on the stack, the result is A, B and a second B, each undone
    // separately.
    std::unique_ptr<CWebEditUndoRecord> repeated = m_undo.back()->CreateRepeat();
    if (!repeated)
        return false;
    repeated->Repeat();
    m_undo.push_back(std::move(repeated));
    m_redo.clear();
    return true;
}

void CWebEditUndoList::Clear()
{
    m_redo.clear();
    m_undo.clear();
}

QString CWebEditUndoList::UndoText() const
{
    return m_undo.empty() ? PlainUndoText.toString() : m_undo.back()->GetUndoText();
}

QString CWebEditUndoList::RedoText() const
{
    // Follows the order of Redo(): a step to redo comes first, then a repeat of the newest step.
    if (!m_redo.empty())
        return m_redo.back()->GetRedoText();
    return CanRepeat() ? m_undo.back()->GetRepeatText() : PlainRedoText.toString();
}

QString CWebEditUndoList::RepeatText() const
{
    return CanRepeat() ? m_undo.back()->GetRepeatText() : PlainRepeatText.toString();
}
