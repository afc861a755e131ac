#pragma once

#include <QString>
#include <compare>
#include <cstdint>
#include <memory>
#include <vector>

class CTreeBuilder;

// What a tree item stands for: the record a tree item carries as its data.
// Shared between the tree and the builder's map of paths, so it lives as
// long as either holds it. Written by the builder's thread while it lists
// (a Files tab's walking threads make records and stamp `pass`, read only
// once they handed the records over or ended) and read by the
// user-interface thread only inside the builder's tree calls (which run
// there while the builder waits), so the fields need no lock.
struct CTreeItemRecord {
    virtual ~CTreeItemRecord() = default;

    QString label; // the label at creation
    QString path; // the file, folder or remote path the item stands for
    QString altPath; // a second key in the builder's map (a link's target), or empty
    std::uint64_t pass = 0; // the last listing pass that saw the item
    int sortGroup = 0; // smaller groups sort first
    bool lazy = false; // has a children button but was never listed
    bool isFolder = false;
};

// A tree item as builders name it: the item's slot in its tree and the
// slot's generation when the item was made. A generation is never given
// twice in the process, so a handle kept after its item went names nothing,
// even once its slot holds a newer item, and a handle of one tree names
// nothing in another. The null handle names no item (as a parent: the top
// level).
struct TreeItemHandle {
    std::uint32_t index = 0;
    std::uint64_t generation = 0;

    friend constexpr bool operator==(const TreeItemHandle&, const TreeItemHandle&) = default;
    friend constexpr auto operator<=>(const TreeItemHandle&, const TreeItemHandle&) = default;
};
inline constexpr TreeItemHandle NoTreeItem {};
// Insertion places besides "after this sibling": generations no item has.
inline constexpr TreeItemHandle InsertFirst { 0, ~std::uint64_t(0) - 1 };
inline constexpr TreeItemHandle InsertLast { 0, ~std::uint64_t(0) };

// The tree a builder fills: a view's tree control, or a plain model in
// tests. Called only on the user-interface thread (builders reach it through
// CTreeBuilder's tree calls). It must outlive every builder that fills it.
class ITreeTarget {
public:
    virtual ~ITreeTarget() = default;
    // The item of a lazy record gets its children button at once.
    virtual TreeItemHandle InsertItem(TreeItemHandle parent, TreeItemHandle after, const QString& label,
        std::shared_ptr<CTreeItemRecord> record)
        = 0;
    // Puts records among the parent's children in one change of the tree:
    // `places[i]` is how many of the children as they stand go before
    // records[i] (never fewer than for the record before it), so the
    // builder, which knows the order, works it out on its own thread. The
    // items of the records, in record order.
    virtual std::vector<TreeItemHandle> MergeItems(TreeItemHandle parent,
        const std::vector<std::shared_ptr<CTreeItemRecord>>& records, const std::vector<int>& places)
        = 0;
    // Deletes the item and everything below it.
    virtual void DeleteItem(TreeItemHandle item) = 0;
    virtual std::vector<TreeItemHandle> Children(TreeItemHandle parent) const = 0;
    virtual std::shared_ptr<CTreeItemRecord> Record(TreeItemHandle item) const = 0;
    virtual QString Label(TreeItemHandle item) const = 0;
    virtual void SetLabel(TreeItemHandle item, const QString& label) = 0;
    // Shows or hides the button that says the item has (or may have) children.
    virtual void SetHasChildren(TreeItemHandle item, bool hasChildren) = 0;
    virtual void Expand(TreeItemHandle item) = 0;
    virtual void Select(TreeItemHandle item) = 0;
    // The item's record changed what the item shows (its picture).
    virtual void RecordChanged(TreeItemHandle) { }
};
