#include "java/classes/TreeElementsMapFile.h"

#include <QStringList>
#include <algorithm>

namespace {

// The path's parts between '/' and '\' separators, empty ones left out. An
// archive's directory is added entry by entry, so this runs some seven
// thousand times for a JDK module: a plain walk, no pattern.
QStringList Components(const QString& path)
{
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != u'/' && path[i] != u'\\')
            continue;
        if (i > start)
            parts << path.sliced(start, i - start);
        start = i + 1;
    }
    return parts;
}

} // namespace

CTreeElementsMapFile::CTreeElementsMapFile(QString name)
    : m_name(std::move(name))
{
}

void CTreeElementsMapFile::AddPath(const QString& entryName)
{
    if (entryName.endsWith(u'/'))
        return;
    const QStringList parts = Components(entryName);
    CTreeElementsMapFile* node = this;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        std::unique_ptr<CTreeElementsMapFile>& child = node->m_children[parts[i]];
        // A name that is a file in one entry and a folder in another is a
        // folder: the entries below it stay reachable.
        if (!child)
            child = std::make_unique<CTreeElementsMapFile>(parts[i]);
        node = child.get();
    }
    if (!parts.isEmpty())
        node->m_children.try_emplace(parts.last());
}

const CTreeElementsMapFile* CTreeElementsMapFile::FindNode(const QString& path) const
{
    const CTreeElementsMapFile* node = this;
    for (const QString& part : Components(path)) {
        const auto found = node->m_children.find(part);
        if (found == node->m_children.end() || !found->second)
            return nullptr;
        node = found->second.get();
    }
    return node;
}

std::map<QString, bool> CTreeElementsMapFile::ListChildren(const QString& path) const
{
    std::map<QString, bool> children;
    if (const CTreeElementsMapFile* node = FindNode(path)) {
        for (const auto& [name, child] : node->m_children)
            children.emplace(name, child == nullptr);
    }
    return children;
}

bool CTreeElementsMapFile::HoldsFileBelow(std::initializer_list<QStringView> suffixes) const
{
    for (const auto& [name, child] : m_children) {
        if (child ? child->HoldsFileBelow(suffixes)
                  : std::any_of(suffixes.begin(), suffixes.end(),
                      [&fileName = name](QStringView suffix) { return fileName.endsWith(suffix); }))
            return true;
    }
    return false;
}
