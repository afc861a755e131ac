/*
 * Supplies menu texts for undo records and lets several records act as one. A group undoes its
 * records in reverse order, so that each one meets the text as it left it.
 */
#include "editor/UndoRecord.h"

using namespace Qt::StringLiterals;

QString CUndoRecord::GetRepeatText() const
{
    return u"&Repeat"_s;
}

CUndoGroup::CUndoGroup(const QString& name)
{
    SetName(name);
}

void CUndoGroup::SetName(const QString& name)
{
    m_undoText = u"&Undo "_s + name;
    m_redoText = u"&Redo "_s + name;
}

void CUndoGroup::Append(std::unique_ptr<CUndoRecord> record)
{
    // Dropping null here lets the loops below call each record without a test.
    if (record)
        m_records.push_back(std::move(record));
}

bool CUndoGroup::Do(CSourceEdit& editor)
{
    for (const auto& record : m_records)
        record->Do(editor);
    return true;
}

void CUndoGroup::Undo(CSourceEdit& editor)
{
    for (auto it = m_records.rbegin(); it != m_records.rend(); ++it)
        (*it)->Undo(editor);
}

void CUndoGroup::Redo(CSourceEdit& editor)
{
    for (const auto& record : m_records)
        record->Redo(editor);
}
