#pragma once

#include <QString>
#include <QStringView>
#include <initializer_list>
#include <map>
#include <memory>

// A node of an archive's package tree: its children by path component, each
// a folder (a node of its own) or a file (no node). Built once when its
// archive loads and read-only afterwards.
class CTreeElementsMapFile {
public:
    explicit CTreeElementsMapFile(QString name = QStringLiteral("Embedded Member"));

    const QString& Name() const noexcept { return m_name; }
    // Adds an entry name ('/' or '\' separated); a folder entry (ending in
    // '/') adds nothing.
    void AddPath(const QString& entryName);
    // The folder node the path leads to, or null when a component is missing
    // or is a file. An empty path is this node.
    const CTreeElementsMapFile* FindNode(const QString& path) const;
    // The children of the folder at the path: name → true for a file,
    // false for a folder.
    std::map<QString, bool> ListChildren(const QString& path) const;
    // Whether a file whose name ends in one of the suffixes lies in this
    // folder or any folder below it.
    bool HoldsFileBelow(std::initializer_list<QStringView> suffixes) const;
    void DeleteAll() noexcept { m_children.clear(); }
    bool IsEmpty() const noexcept { return m_children.empty(); }

private:
    QString m_name;
    std::map<QString, std::unique_ptr<CTreeElementsMapFile>> m_children; // null for a file
};
