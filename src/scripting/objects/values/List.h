#pragma once

#include "platform/automation/AutomationObject.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <unordered_map>
#include <vector>

// A token that stands on one element of a list, or on the next entry of a
// map's iteration: what scripts walk collections with. It keeps neither its
// collection nor its element alive; the collection that made it accepts it
// again only while its element (or entry) still exists, so a token whose
// element was removed, or whose collection is gone, reads nothing. Any thread.
class CXPosition final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXPosition;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXPosition; }
    const platform::MemberTable& DispatchMembers() const override;
    void Serialize(platform::Archive&) override { } // a position writes nothing

    CXPosition() = default;
    CXPosition(const void* owner, std::uint64_t node)
        : m_owner(owner)
        , m_node(node)
    {
    }

    bool GetValid() const { return m_node.load() != 0; }
    platform::DispatchPtr Clone() const;

    // For the collections: a token is theirs when they made it.
    const void* Owner() const noexcept { return m_owner; }
    std::uint64_t Node() const noexcept { return m_node.load(); }
    void SetNode(std::uint64_t node) noexcept { m_node.store(node); }

private:
    const void* m_owner = nullptr; // compared, never dereferenced
    std::atomic<std::uint64_t> m_node { 0 }; // the element's identifier; 0 when not valid
};

// The ordered list of values scripts and the program pass around: histories,
// file lists, token lists, search results, lists of associations. Elements are
// copies of the values given (strings, numbers, objects held by reference)
// and are handed out as copies. Sorts stably, by a script compare function or
// by the built-in order (CompareListValues). Its archive form is the name,
// the count and the values. Any thread: one lock guards the elements, and no
// script code runs while it is held (a sort compares copies).
class CXList final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXList;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXList; }
    const platform::MemberTable& DispatchMembers() const override;
    void Serialize(platform::Archive& archive) override;

    CXList() = default;

    // Script members.
    QString GetName() const;
    void SetName(QString name);
    std::int32_t GetCount() const;
    platform::DispatchPtr GetHeadPosition();
    platform::DispatchPtr GetTailPosition();
    platform::Variant GetNext(platform::Variant position);
    platform::Variant GetPrevious(platform::Variant position);
    platform::DispatchPtr AddTail(platform::Variant value);
    platform::DispatchPtr AddHead(platform::Variant value);
    platform::Variant InsertAfter(platform::Variant position, platform::Variant value);
    platform::Variant InsertBefore(platform::Variant position, platform::Variant value);
    bool RemoveAll();
    platform::Variant GetPosition(std::int32_t index);
    platform::Variant RemoveHead();
    platform::Variant RemoveTail();
    bool Swap(platform::Variant first, platform::Variant second);
    platform::Variant RemoveAt(platform::Variant position);
    platform::Variant GetAt(platform::Variant positionOrIndex);
    bool SortMember(platform::Variant compare);
    platform::Variant Item(std::int32_t index);
    bool AppendList(platform::Variant list);
    platform::Variant GetHead();
    platform::Variant GetTail();
    std::int32_t Find(QString text, platform::Variant flag1, platform::Variant flag2);
    platform::DispatchPtr Filter(QString text, platform::Variant flag1, platform::Variant flag2);

    // For the program's own code.
    void AddTailString(const QString& text);
    void AddHeadString(const QString& text);
    void AddTailVariant(const platform::Variant& value);
    void AddTailObject(platform::DispatchPtr object);
    void AddHeadObject(platform::DispatchPtr object);
    // Drops the first element whose string form is exactly the text, then puts
    // the text first (history lists).
    void AddHeadUnique(const QString& text);
    // The string form of every element whose string form is not empty.
    QStringList GetStrings() const;
    // Every value, in order, at one moment.
    std::vector<platform::Variant> Values() const;
    bool ValueAt(int index, platform::Variant& value) const;
    bool SetValueAt(int index, const platform::Variant& value);
    // Sorts by the built-in order.
    void Sort();
    // Sorts with a script compare function (null: the built-in order); a
    // failing compare stops the sort, keeps the order reached and raises.
    void Sort(platform::Dispatch* compareFunction);

private:
    struct Node {
        std::uint64_t id;
        platform::Variant value;
    };
    using NodeList = std::list<Node>;

    // Runs act(token, element) with the lock held when the position argument
    // stands on an element of this list; an empty value otherwise.
    template <class Act>
    platform::Variant AtPosition(const platform::Variant& position, const QString& call, Act act);
    CXPosition* OwnPosition(
        const platform::Variant& position, const QString& parameter, const QString& call) const;
    platform::DispatchPtr NewPosition(std::uint64_t node) const;
    NodeList::iterator InsertLocked(NodeList::iterator before, platform::Variant value);
    platform::Variant EraseLocked(NodeList::iterator node);
    NodeList::iterator FindLocked(std::uint64_t id);
    NodeList::iterator AtIndexLocked(int index);
    bool Matches(const QString& text, const platform::Variant& value, bool flag1, bool flag2) const;

    mutable std::mutex m_mutex;
    QString m_name; // guarded by m_mutex
    NodeList m_nodes; // guarded by m_mutex
    std::unordered_map<std::uint64_t, NodeList::iterator> m_byId; // guarded by m_mutex; one per node
    // The last element reached by index, so that walking a list by index
    // costs one step per element; reset by every insertion and removal.
    int m_cachedIndex = -1; // guarded by m_mutex
    NodeList::iterator m_cachedNode; // guarded by m_mutex; valid when m_cachedIndex >= 0
};
