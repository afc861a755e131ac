#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/Variant.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// A read-only XML document object model for scripts, made by name
// ("Microsoft.XMLDOM", "MSXML2.DOMDocument", ...) and filled with loadXML or
// load: the nodes of the text in document order (the XML declaration as a
// processing instruction, the document type, comments, CDATA sections,
// elements and text; blank text only when preserveWhiteSpace is set), with
// the sibling and parent links the editor's element ranges are keyed by.
// Every node object shares its document's tree; loading again gives the
// document a new tree and leaves nodes taken before on the old one. The
// tree and its limits are the XML reader's (languages/XmlTree.h). Any thread.

struct CXmlTree;

// One node: the document itself (made by name) or a node of its tree.
class CXXmlNode final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXXmlNode;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXXmlNode; }
    const platform::MemberTable& DispatchMembers() const override;

    // An empty document.
    CXXmlNode();
    CXXmlNode(std::shared_ptr<const CXmlTree> tree, int index);

    // The positions (1 + the number of previous siblings) of the node and its
    // ancestors, outermost first, the document's own left out.
    std::vector<int> SiblingPath() const;

    // Script members.
    QString GetNodeName() const;
    std::int32_t GetNodeType() const;
    platform::Variant GetNodeValue() const;
    QString GetText() const;
    platform::Variant GetParentNode() const;
    platform::Variant GetChildNodes() const;
    platform::Variant GetFirstChild() const;
    platform::Variant GetLastChild() const;
    platform::Variant GetPreviousSibling() const;
    platform::Variant GetNextSibling() const;
    platform::Variant GetOwnerDocument() const;
    platform::Variant GetDocumentElement() const;
    bool HasChildNodes() const;
    platform::Variant GetAttribute(QString name) const;
    platform::Variant GetElementsByTagName(QString name) const;
    bool LoadXML(QString text);
    bool Load(platform::Variant path);
    bool GetPreserveWhiteSpace() const;
    void SetPreserveWhiteSpace(bool preserve);
    bool GetAsync() const { return false; }
    void SetAsync(bool) { }
    platform::Variant GetParseError() const;

private:
    std::shared_ptr<const CXmlTree> Tree() const;
    platform::Variant NodeAt(int index) const;

    mutable std::mutex m_lock;
    std::shared_ptr<const CXmlTree> m_tree; // guarded by m_lock
    int m_index = 0;
    bool m_preserveWhiteSpace = false; // guarded by m_lock
};

// The nodes a member answers as a collection: length and item(i).
class CXXmlNodeList final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXXmlNodeList;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXXmlNodeList; }
    const platform::MemberTable& DispatchMembers() const override;

    CXXmlNodeList() = default;
    CXXmlNodeList(std::shared_ptr<const CXmlTree> tree, std::vector<int> nodes);

    std::int32_t GetLength() const { return std::int32_t(m_nodes.size()); }
    platform::Variant Item(std::int32_t index) const;

private:
    std::shared_ptr<const CXmlTree> m_tree;
    std::vector<int> m_nodes;
};

// Why the last load failed: errorCode 0 after a good one.
class CXXmlParseError final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXXmlParseError;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXXmlParseError; }
    const platform::MemberTable& DispatchMembers() const override;

    CXXmlParseError() = default;
    explicit CXXmlParseError(std::shared_ptr<const CXmlTree> tree);

    std::int32_t GetErrorCode() const;
    QString GetReason() const;
    std::int32_t GetLine() const;
    std::int32_t GetLinePos() const;

private:
    std::shared_ptr<const CXmlTree> m_tree;
};

// Registers the document under its names for Host.createObject and ActiveXObject.
void RegisterXmlDocumentClasses();
