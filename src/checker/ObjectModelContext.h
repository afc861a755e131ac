#pragma once

#include "checker/ObjectModel.h"

#include <QString>
#include <memory>
#include <utility>

class CHtmlPageOM;
class CWindowOM;

// The state of the one check that is running, shared by every node: the node
// list that owns every node, the context stack of nodes that are open while
// the page is read and evaluated, the current script language, the
// keep-variable-nodes flag, the top window and the page under check. A check
// starts with all of it empty and leaves it empty (FreeObjectModel).
// User-interface thread only; one check at a time.

// ---- the node list ----
// Takes the node into the node list and answers it.
CObjectModel* AdoptNode(std::unique_ptr<CObjectModel> node);
template <class Node, class... Arguments> Node* NewNode(Arguments&&... arguments)
{
    auto node = std::make_unique<Node>(std::forward<Arguments>(arguments)...);
    Node* made = node.get();
    AdoptNode(std::move(node));
    return made;
}
// The number of nodes in existence.
std::size_t NodeCount() noexcept;

// ---- the context stack ----
// Null entries may be pushed; every walk skips them. A node's name counts for
// the lookups below as it was when the node was pushed.
void PushContext(CObjectModel* node);
// Removes and answers the top entry; null (and nothing changes) when empty.
CObjectModel* PopContext();
CObjectModel* TopContext();
bool IsContextEmpty() noexcept;
// The innermost entry that is of the class (or derives from it), or null.
CObjectModel* FindContextOfClass(const platform::RuntimeClass& nodeClass);
template <class Node> Node* FindContextOf()
{
    return static_cast<Node*>(FindContextOfClass(Node::StaticClass()));
}
// The next entry of the class below the innermost entry that holds the node;
// null when there is none or the node is not on the stack.
CObjectModel* FindNextContextOfClass(const CObjectModel* node, const platform::RuntimeClass& nodeClass);
template <class Node> Node* FindNextContextOf(const CObjectModel* node)
{
    return static_cast<Node*>(FindNextContextOfClass(node, Node::StaticClass()));
}

// Pushes a node for the life of the scope and pops on every way out.
class CContextEntry {
public:
    explicit CContextEntry(CObjectModel* node) { PushContext(node); }
    ~CContextEntry() { PopContext(); }
    CContextEntry(const CContextEntry&) = delete;
    CContextEntry& operator=(const CContextEntry&) = delete;
};

// ---- name lookup ----
// A bare script name: the objects of the enclosing with statements, then the
// entries of the stack (an entry of that name, or a member of a scope entry),
// then the windows on the stack. A variable found yields its value unless
// the keep-variable-nodes flag is set.
CObjectModel* LookupName(QStringView name, NameCompare compare);
// The same from below the entry that holds the node, asking only the
// innermost window at the end; entry names compare with regard to case.
CObjectModel* LookupNameBelow(const CObjectModel* node, QStringView name, NameCompare compare);
// The first member of that name of an entry of the stack, from the top.
CObjectModel* LookupMemberInContext(QStringView name, NameCompare compare);

// ---- the globals ----
ScriptLanguage CurrentScriptLanguage() noexcept;
void SetCurrentScriptLanguage(ScriptLanguage language) noexcept;
bool KeepVariableNodes() noexcept;
void SetKeepVariableNodes(bool keep) noexcept;
// Sets the keep-variable-nodes flag for the scope and clears it at its end.
class CKeepVariableNodes {
public:
    CKeepVariableNodes() { SetKeepVariableNodes(true); }
    ~CKeepVariableNodes() { SetKeepVariableNodes(false); }
    CKeepVariableNodes(const CKeepVariableNodes&) = delete;
    CKeepVariableNodes& operator=(const CKeepVariableNodes&) = delete;
};
CWindowOM* TopWindow() noexcept;
void SetTopWindow(CWindowOM* window) noexcept;
CHtmlPageOM* CurrentPage() noexcept;
void SetCurrentPage(CHtmlPageOM* page) noexcept;
// The path the diagnostics name: the current page's.
QString CurrentPagePath();

// ---- diagnostics ----
// A finding of the model at the node's line (none below 1), in the form the
// output panel follows to the file, on a line of its own.
void ReportNodeError(const CObjectModel* node, const QString& message);

// ---- the end of a check ----
// Empties the context stack and the shared value lists, deletes every node
// and clears the top window and the current page.
void FreeObjectModel();
