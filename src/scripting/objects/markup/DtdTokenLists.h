#pragma once

#include "languages/DtdReader.h"
#include "platform/automation/DispatchRef.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <optional>

// The DTD lists behind the HTML utilities object, as scripts receive them:
// each list a List object of token objects. Parsed files are kept in a
// process-wide cache of those lists, so a script that asks again gets the
// same objects. Any thread: the cache has one lock.

// A parsed DTD as scripts receive it: each list a List object of token
// objects, sorted in the built-in order; lists that would be empty are not
// stored. Lists are shared with every script that receives them.
class CDtdMap {
public:
    // Replaces the lists of the keys given and grows "element$:ALL".
    void Store(const CDtdLists& lists);
    platform::DispatchPtr Find(const QString& key) const;
    bool IsEmpty() const noexcept { return m_lists.isEmpty(); }
    // The last-write time of the file it was read from, when read for a document.
    std::optional<qint64> FileTime() const { return m_fileTime; }
    void SetFileTime(qint64 time) { m_fileTime = time; }
    // The token texts of one list (the order is the list's).
    QStringList Texts(const QString& key) const;

private:
    QHash<QString, platform::DispatchPtr> m_lists;
    std::optional<qint64> m_fileTime;
};

// The texts of a list's tokens, in the list's order (none for another object).
QStringList DtdTokenTexts(const platform::DispatchPtr& list);

// Parses the text into the map.
void ParseDtdText(CDtdMap& map, QStringView text);

// The DTD a document names, loaded (or fetched, or refreshed when its file
// is newer) into the cache; null when there is no system literal or the
// file cannot be read. `internalSubset` receives the declaration's own
// subset. `documentFolder` resolves a relative literal.
std::shared_ptr<const CDtdMap> LoadDocumentDtd(
    const CDoctype& doctype, const QString& documentFolder, CDtdMap& internalSubset);

// The object under the key in a DTD file (read and cached on first use);
// null when the file does not exist or has no such list.
platform::DispatchPtr FindInDtdFile(const QString& key, const QString& path);

// Empties the cache (at script shut-down).
void FreeDtdCache();
