/*
 * Keeps undo and redo records on two stacks and tells whether the text is as saved by comparing
 * the top serial with the save point. An undo takes a record with PopUndo and returns it through
 * PushRedo; a redo goes from PopRedo to PushRedone, which restores the serial. Push, PopUndo and
 * PopRedo first settle outside changes that no script has claimed.
 */
#include "documents/UndoHistory.h"

#include "base/ScriptCalls.h"

#include <algorithm>

using namespace Qt::StringLiterals;

CUndoHistory::~CUndoHistory()
{
    // Needed for its order: a vector does not promise to destroy its records newest first.
    Clear();
}

CUndoRecord* CUndoHistory::Below(const CUndoRecord* record) const noexcept
{
    const auto found = std::find_if(
        m_undo.rbegin(), m_undo.rend(), [record](const auto& held) { return held.get() == record; });
    // Null as well for a record not directly on the stack, such as one inside a group.
    if (found == m_undo.rend() || std::next(found) == m_undo.rend())
        return nullptr;
    return std::next(found)->get();
}

CUndoRecord* CUndoHistory::Push(std::unique_ptr<CUndoRecord> record, ClearRedo clearRedo, qint64 macroLength)
{
    SettleClaims();
    m_typingChain = nullptr;
    CUndoRecord* pushed = record.get();
    record->SetMacroLength(macroLength);
    const bool changesText = record->ChangesText();
    // With the save point at 7 and on top, a record that changes text gets a fresh serial, say 8;
    // one that changes none takes the top's 7, so the text still counts as saved.
    record->SetSerial(changesText ? ++m_lastSerial : TopSerial());
    if (ScriptCallsInProgress() > 0) {
        if (!m_openGroup) {
            auto group = std::make_unique<CUndoGroup>(u"Group"_s);
            group->SetMacroLength(macroLength);
            // A group of records that change no text (a script that only folds
            // lines) leaves the document at its save point.
            group->SetSerial(TopSerial());
            m_openGroup = group.get();
            m_undo.push_back(std::move(group));
            // Records waiting for redo were made on the text before the
            // script's edits; replayed after them they would land at stale
            // positions.
            m_redo.clear();
        }
        m_openGroup->Append(std::move(record));
        // The group stands on the stack for its records, so its own serial must move on.
        if (changesText)
            m_openGroup->SetSerial(++m_lastSerial);
        return pushed;
    }
    m_openGroup = nullptr;
    m_undo.push_back(std::move(record));
    if (clearRedo == ClearRedo::Yes)
        m_redo.clear();
    return pushed;
}

void CUndoHistory::PushRedone(std::unique_ptr<CUndoRecord> record, qint64 macroLength)
{
    if (!record)
        return;
    // Read first, because Push overwrites it. After a save at 5, an undo and this redo bring 5
    // back to the top. Inside a group, the group's serial counts instead.
    const quint64 serial = record->Serial();
    CUndoRecord* pushed = Push(std::move(record), ClearRedo::No, macroLength);
    if (pushed == UndoTop())
        pushed->SetSerial(serial);
}

void CUndoHistory::DidNothing(CUndoRecord& record) noexcept
{
    if (&record != UndoTop())
        return;
    const CUndoRecord* below = m_undo.size() > 1 ? m_undo[m_undo.size() - 2].get() : nullptr;
    record.SetSerial(below ? below->Serial() : 0);
}

CUndoRecord* CUndoHistory::UndoStepTop() const noexcept
{
    for (auto record = m_undo.rbegin(); record != m_undo.rend(); ++record) {
        if (!(*record)->FollowsStepBelow())
            return record->get();
    }
    // Reached when every record follows the one below it, or when the stack is empty and the
    // answer is null.
    return UndoTop();
}

quint64 CUndoHistory::TopSerial() const noexcept
{
    return m_undo.empty() ? 0 : m_undo.back()->Serial();
}

std::unique_ptr<CUndoRecord> CUndoHistory::PopUndo()
{
    SettleClaims();
    m_typingChain = nullptr;
    if (m_undo.empty())
        return nullptr;
    std::unique_ptr<CUndoRecord> record = std::move(m_undo.back());
    m_undo.pop_back();
    // A group undone while its script still runs takes no more records.
    if (record.get() == m_openGroup)
        m_openGroup = nullptr;
    return record;
}

std::unique_ptr<CUndoRecord> CUndoHistory::PopRedo()
{
    SettleClaims();
    m_typingChain = nullptr;
    if (m_redo.empty())
        return nullptr;
    std::unique_ptr<CUndoRecord> record = std::move(m_redo.back());
    m_redo.pop_back();
    return record;
}

void CUndoHistory::PushRedo(std::unique_ptr<CUndoRecord> record)
{
    m_typingChain = nullptr;
    if (record)
        m_redo.push_back(std::move(record));
}

void CUndoHistory::Clear()
{
    m_typingChain = nullptr;
    m_openGroup = nullptr;
    // Newest first: a record may refer to the text the records after it left.
    while (!m_redo.empty())
        m_redo.pop_back();
    while (!m_undo.empty())
        m_undo.pop_back();
    // An empty stack has serial 0, so a cleared history is at its save point. m_lastSerial runs
    // on, so fresh serials do not repeat old ones.
    m_savePoint = 0;
    m_changedOutside = false;
    m_claimable = false;
    m_unsettledEdit = false;
}

void CUndoHistory::MarkSaved() noexcept
{
    m_savePoint = TopSerial();
    m_changedOutside = false;
    m_claimable = false;
    m_unsettledEdit = false;
}

void CUndoHistory::ChangedOutsideRecords(bool claimable) noexcept
{
    if (claimable)
        m_claimable = true;
    else
        m_changedOutside = true;
}

void CUndoHistory::SettleClaims() noexcept
{
    if (m_claimable) {
        // From here on only MarkSaved or Clear lets the text count as saved again.
        m_changedOutside = true;
        m_claimable = false;
    }
}

bool CUndoHistory::IsAtSavePoint() const noexcept
{
    if (m_changedOutside || m_claimable || m_unsettledEdit)
        return false;
    return TopSerial() == m_savePoint;
}
