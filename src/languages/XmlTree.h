#pragma once

#include <QString>
#include <memory>
#include <utility>
#include <vector>

// An XML text as a tree of nodes in document order: the XML declaration as a
// processing instruction, the document type, comments, CDATA sections,
// elements and text (blank text only when asked for). Nodes refer to their
// parent and children by index; node 0 is the document. A text that is not
// well-formed gives a tree of the document alone that says why. Entity
// expansion is capped by the XML reader; files are read only when regular and
// small enough, and nothing is fetched. A tree is not changed once made, so
// any thread may read it.

// The node types, numbered as the DOM numbers them.
enum XmlNodeType {
    XmlElementNode = 1,
    XmlTextNode = 3,
    XmlCDataNode = 4,
    XmlProcessingNode = 7,
    XmlCommentNode = 8,
    XmlDocumentNode = 9,
    XmlDocumentTypeNode = 10
};

// XML files are read up to this size.
inline constexpr qint64 MaxXmlFileBytes = 64 * 1024 * 1024;

// The nodes of one text, and why it was refused when it was (errorCode is
// then not 0 and the tree holds the document alone).
struct CXmlTree {
    struct Node {
        int type = XmlDocumentNode;
        QString name;
        QString value;
        int parent = -1;
        std::vector<int> children;
        std::vector<std::pair<QString, QString>> attributes;
    };
    std::vector<Node> nodes { Node { XmlDocumentNode, QStringLiteral("#document"), {}, -1, {}, {} } };
    int errorCode = 0;
    QString reason;
    int line = 0;
    int linePos = 0;

    int Add(int parent, int type, QString name, QString value = {})
    {
        nodes.push_back(Node { type, std::move(name), std::move(value), parent, {}, {} });
        const int index = int(nodes.size()) - 1;
        nodes[std::size_t(parent)].children.push_back(index);
        return index;
    }
    const Node& At(int index) const { return nodes[std::size_t(index)]; }
    // The sibling `step` places after (or before) the node; -1 past either end.
    int SiblingAt(int index, int step) const;
    // Adds the text of the node and of every node below it, in document order.
    void AppendText(int index, QString& out) const;
};

// The tree of a text; on a fault, an empty tree that says why.
std::shared_ptr<CXmlTree> ParseXmlTree(const QString& text, bool preserveWhiteSpace);

// A file's text, or the tree that says why it could not be read (error code -1).
struct CXmlFileText {
    QString text;
    std::shared_ptr<CXmlTree> failure; // null when the text was read
};
CXmlFileText ReadXmlFile(const QString& path);
