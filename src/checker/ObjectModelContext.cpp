#include "checker/ObjectModelContext.h"

#include "checker/BrowserObjects.h"
#include "checker/CheckerOutput.h"
#include "checker/PageModel.h"
#include "checker/StatementNodes.h"
#include "checker/ValueNodes.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The context stack with an index of its entries by class, so that the many
// questions for the innermost entry of a class (the window, the script
// function, the form, the PRE element) do not walk a stack that a page of
// thousands of unclosed elements makes deep.
class CContextStack {
public:
    void Push(CObjectModel* node)
    {
        const int position = int(m_entries.size());
        m_entries.push_back(node);
        if (!node)
            return;
        for (const platform::RuntimeClass* nodeClass = &node->GetRuntimeClass(); nodeClass;
             nodeClass = nodeClass->base)
            m_byClass[nodeClass].push_back(position);
        if (!node->Name().isEmpty() || node->IsScope())
            m_lookedAt.push_back(position);
    }

    CObjectModel* Pop()
    {
        if (m_entries.empty())
            return nullptr;
        CObjectModel* node = m_entries.back();
        const int position = int(m_entries.size()) - 1;
        m_entries.pop_back();
        if (!node)
            return nullptr;
        for (const platform::RuntimeClass* nodeClass = &node->GetRuntimeClass(); nodeClass;
             nodeClass = nodeClass->base)
            m_byClass[nodeClass].pop_back();
        if (!m_lookedAt.empty() && m_lookedAt.back() == position)
            m_lookedAt.pop_back();
        return node;
    }

    CObjectModel* Top() const { return m_entries.empty() ? nullptr : m_entries.back(); }
    bool IsEmpty() const noexcept { return m_entries.empty(); }
    CObjectModel* At(int position) const { return m_entries[std::size_t(position)]; }
    const std::vector<CObjectModel*>& Entries() const noexcept { return m_entries; }

    // The positions of the entries of a class, bottom first.
    const std::vector<int>& PositionsOf(const platform::RuntimeClass& nodeClass)
    {
        return m_byClass[&nodeClass];
    }
    // The positions of the entries that had a name or were scopes when pushed.
    const std::vector<int>& LookedAt() const noexcept { return m_lookedAt; }

    // The position of the innermost entry that holds the node, or -1.
    int PositionOf(const CObjectModel* node)
    {
        if (!node)
            return -1;
        const std::vector<int>& positions = PositionsOf(node->GetRuntimeClass());
        for (auto position = positions.rbegin(); position != positions.rend(); ++position) {
            if (m_entries[std::size_t(*position)] == node)
                return *position;
        }
        return -1;
    }

    void Clear()
    {
        m_entries.clear();
        m_byClass.clear();
        m_lookedAt.clear();
    }

private:
    std::vector<CObjectModel*> m_entries; // bottom first; not owned
    std::unordered_map<const platform::RuntimeClass*, std::vector<int>> m_byClass;
    std::vector<int> m_lookedAt;
};

struct CObjectModelState {
    std::vector<std::unique_ptr<CObjectModel>> nodes; // the node list, oldest first
    CContextStack context;
    ScriptLanguage language = ScriptLanguage::JavaScript;
    bool keepVariableNodes = false;
    CWindowOM* topWindow = nullptr;
    CHtmlPageOM* currentPage = nullptr;
};

CObjectModelState& State()
{
    static CObjectModelState state;
    return state;
}

// The innermost entry of the class at or below the position, or null.
CObjectModel* EntryOfClassAtOrBelow(const platform::RuntimeClass& nodeClass, int position)
{
    CContextStack& context = State().context;
    const std::vector<int>& positions = context.PositionsOf(nodeClass);
    const auto below = std::upper_bound(positions.begin(), positions.end(), position);
    return below == positions.begin() ? nullptr : context.At(*(below - 1));
}

// Step 2 of the lookups: the entries from a position down, an entry of the
// name itself or a member of a scope entry. Only entries that had a name or
// were scopes can answer.
CObjectModel* LookupInEntries(
    int fromPosition, QStringView name, NameCompare entryCompare, NameCompare compare)
{
    CContextStack& context = State().context;
    const std::vector<int>& lookedAt = context.LookedAt();
    auto start = std::upper_bound(lookedAt.begin(), lookedAt.end(), fromPosition);
    for (auto position = start; position != lookedAt.begin();) {
        --position;
        CObjectModel* entry = context.At(*position);
        if (SameName(entry->Name(), name, entryCompare))
            return entry;
        if (entry->IsScope()) {
            if (CObjectModel* found = entry->FindMember(name, compare))
                return found;
        }
    }
    return nullptr;
}

CObjectModel* LookupFinish(CObjectModel* found)
{
    return found ? found->LookupResult() : nullptr;
}

} // namespace

// ---- the node list ----

CObjectModel* AdoptNode(std::unique_ptr<CObjectModel> node)
{
    CObjectModel* adopted = node.get();
    State().nodes.push_back(std::move(node));
    return adopted;
}

std::size_t NodeCount() noexcept
{
    return State().nodes.size();
}

// ---- the context stack ----

void PushContext(CObjectModel* node)
{
    State().context.Push(node);
}

CObjectModel* PopContext()
{
    return State().context.Pop();
}

CObjectModel* TopContext()
{
    return State().context.Top();
}

bool IsContextEmpty() noexcept
{
    return State().context.IsEmpty();
}

CObjectModel* FindContextOfClass(const platform::RuntimeClass& nodeClass)
{
    CContextStack& context = State().context;
    const std::vector<int>& positions = context.PositionsOf(nodeClass);
    return positions.empty() ? nullptr : context.At(positions.back());
}

CObjectModel* FindNextContextOfClass(const CObjectModel* node, const platform::RuntimeClass& nodeClass)
{
    const int position = State().context.PositionOf(node);
    return position < 0 ? nullptr : EntryOfClassAtOrBelow(nodeClass, position - 1);
}

// ---- name lookup ----

CObjectModel* LookupName(QStringView name, NameCompare compare)
{
    CObjectModel* found = nullptr;
    for (CObjectModel* with = FindContextOf<CWithStmtOM>(); with && !found;
         with = FindNextContextOf<CWithStmtOM>(with))
        found = with->FindMember(name, compare);
    if (!found)
        found = LookupInEntries(std::numeric_limits<int>::max(), name, compare, compare);
    for (CObjectModel* window = FindContextOf<CWindowOM>(); window && !found;
         window = FindNextContextOf<CWindowOM>(window))
        found = window->FindMember(name, compare);
    return LookupFinish(found);
}

CObjectModel* LookupNameBelow(const CObjectModel* node, QStringView name, NameCompare compare)
{
    CObjectModel* found = nullptr;
    const int position = State().context.PositionOf(node);
    if (position >= 0)
        found = LookupInEntries(position - 1, name, NameCompare::CaseSensitive, compare);
    if (!found) {
        if (CObjectModel* window = FindContextOf<CWindowOM>())
            found = window->FindMember(name, compare);
    }
    return LookupFinish(found);
}

CObjectModel* LookupMemberInContext(QStringView name, NameCompare compare)
{
    // Any entry may have the member, so this lookup walks the whole stack.
    const std::vector<CObjectModel*>& entries = State().context.Entries();
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (!*entry)
            continue;
        if (CObjectModel* found = (*entry)->FindMember(name, compare))
            return found;
    }
    return nullptr;
}

// ---- the globals ----

ScriptLanguage CurrentScriptLanguage() noexcept
{
    return State().language;
}

void SetCurrentScriptLanguage(ScriptLanguage language) noexcept
{
    State().language = language;
}

bool KeepVariableNodes() noexcept
{
    return State().keepVariableNodes;
}

void SetKeepVariableNodes(bool keep) noexcept
{
    State().keepVariableNodes = keep;
}

CWindowOM* TopWindow() noexcept
{
    return State().topWindow;
}

void SetTopWindow(CWindowOM* window) noexcept
{
    State().topWindow = window;
}

CHtmlPageOM* CurrentPage() noexcept
{
    return State().currentPage;
}

void SetCurrentPage(CHtmlPageOM* page) noexcept
{
    State().currentPage = page;
}

QString CurrentPagePath()
{
    const CHtmlPageOM* page = CurrentPage();
    return page ? page->Path() : QString();
}

void ReportNodeError(const CObjectModel* node, const QString& message)
{
    ReportScriptFinding(message, node ? node->Line() : -1, CurrentPagePath());
    WriteCheckText(u"\n"_s);
}

void FreeObjectModel()
{
    CObjectModelState& state = State();
    state.context.Clear();
    ClearSharedValueLists();
    // Newest first, as the nodes were linked.
    while (!state.nodes.empty())
        state.nodes.pop_back();
    state.topWindow = nullptr;
    state.currentPage = nullptr;
    state.keepVariableNodes = false;
}
