/*
 * Turns parsed DTD declarations into List objects of tokens and keeps them in a process-wide cache
 * keyed by file path. Text goes through ParseDtdText into CDtdMap::Store, and lookups come back
 * through Find. LoadDocumentDtd compares file times and refreshes a changed file, while
 * FindInDtdFile takes whatever map is cached. Both read the file without holding the cache lock
 * and take it again to publish the map.
 */
#include "scripting/objects/markup/DtdTokenLists.h"

#include "scripting/objects/values/List.h"
#include "scripting/objects/values/Token.h"

#include <QFileInfo>
#include <mutex>

using namespace platform;

namespace {

struct CDtdCache {
    std::mutex lock;
    QHash<QString, std::shared_ptr<const CDtdMap>> maps; // guarded by lock; key: the file's path
};

CDtdCache& Cache()
{
    static CDtdCache cache;
    return cache;
}

} // namespace

// ---- CDtdMap ----

void CDtdMap::Store(const CDtdLists& lists)
{
    for (auto entry = lists.cbegin(); entry != lists.cend(); ++entry) {
        QStringList texts = entry.value();
        // The all-elements list accumulates: names already stored come first, then the new ones,
        // so an internal subset or second text adds to it. Other keys are simply replaced.
        if (entry.key() == DtdAllElementsKey)
            texts = Texts(DtdAllElementsKey.toString()) + texts;
        DispatchRef<CXList> list(new CXList());
        for (const QString& text : texts)
            list->AddTailObject(DispatchPtr(new CXToken(text, 0, 0)));
        if (texts.size() > 1)
            list->Sort();
        m_lists.insert(entry.key(), DispatchPtr(list));
    }
}

DispatchPtr CDtdMap::Find(const QString& key) const
{
    return m_lists.value(key);
}

QStringList CDtdMap::Texts(const QString& key) const
{
    return DtdTokenTexts(m_lists.value(key));
}

QStringList DtdTokenTexts(const DispatchPtr& object)
{
    QStringList texts;
    const auto* list = dynamic_cast<const CXList*>(object.get());
    if (!list)
        return texts;
    for (const Variant& value : list->Values()) {
        if (const auto* token = dynamic_cast<const CXToken*>(value.DispatchValue()))
            texts.append(token->GetString());
    }
    return texts;
}

void ParseDtdText(CDtdMap& map, QStringView text)
{
    CDtdLists lists;
    ParseDtdDeclarations(text, lists);
    map.Store(lists);
}

std::shared_ptr<const CDtdMap> LoadDocumentDtd(
    const CDoctype& doctype, const QString& documentFolder, CDtdMap& internalSubset)
{
    // The internal subset is parsed before the early returns, so the caller receives it even when
    // there is no external file.
    if (!doctype.internalSubset.isEmpty())
        ParseDtdText(internalSubset, doctype.internalSubset);
    if (doctype.systemLiteral.isEmpty())
        return nullptr;
    const QString path = DtdFilePath(doctype.systemLiteral, documentFolder);
    const QFileInfo info(path);
    if (!info.isFile())
        return nullptr;
    // The time is taken before the text is read, so a save that happens afterwards shows a newer
    // time and causes another read at the next call.
    const qint64 fileTime = info.lastModified().toMSecsSinceEpoch();
    CDtdCache& cache = Cache();
    {
        std::lock_guard guard(cache.lock);
        const std::shared_ptr<const CDtdMap> cached = cache.maps.value(path);
        // A map stored by FindInDtdFile has no file time and therefore counts as stale here.
        if (cached && cached->FileTime() && fileTime <= *cached->FileTime())
            return cached;
    }
    const std::optional<QString> text = ReadDtdFile(path);
    if (!text)
        return nullptr;
    // The lock was free during the read, so the entry is looked up again: another thread may have
    // replaced it.
    std::lock_guard guard(cache.lock);
    // A refresh goes into a copy, so a script reading the old map never sees it change.
    const std::shared_ptr<const CDtdMap> cached = cache.maps.value(path);
    auto map = cached ? std::make_shared<CDtdMap>(*cached) : std::make_shared<CDtdMap>();
    ParseDtdText(*map, *text);
    map->SetFileTime(fileTime);
    cache.maps.insert(path, map);
    return map;
}

DispatchPtr FindInDtdFile(const QString& key, const QString& path)
{
    if (!QFileInfo(path).isFile())
        return {};
    CDtdCache& cache = Cache();
    {
        std::lock_guard guard(cache.lock);
        // No time check here: a cached map answers even if the file has changed since, and a
        // missing key gives null without reading the file.
        if (const std::shared_ptr<const CDtdMap> cached = cache.maps.value(path))
            return cached->Find(key);
    }
    const std::optional<QString> text = ReadDtdFile(path);
    if (!text)
        return {};
    auto map = std::make_shared<CDtdMap>();
    ParseDtdText(*map, *text);
    std::lock_guard guard(cache.lock);
    cache.maps.insert(path, map);
    return map->Find(key);
}

void FreeDtdCache()
{
    CDtdCache& cache = Cache();
    std::lock_guard guard(cache.lock);
    cache.maps.clear();
}
