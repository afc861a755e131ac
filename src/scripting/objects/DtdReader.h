#pragma once

#include "platform/automation/DispatchRef.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <optional>

// The reader of document type definitions behind the HTML utilities object:
// which child elements and which attributes an element may have, as lists
// of token objects scripts receive. A DTD is read into lists by key:
//   "%name;" and "&name;"  a parameter or general entity's value
//   "element:name"         the element's allowed children ("<child", "$ANY")
//   "element$:ALL"         "<name" for every element declared
//   "att:name"             the element's attributes, one token per value:
//                          name="value" (an empty value for a type without a list)
// Entity references copy the entity's tokens in, up to a cap per list and a
// cap per text, so a definition whose entities multiply each other (a
// "billion laughs") stays small. Parsed files are kept in a process-wide
// cache; a remote DTD is fetched once into the data folder under a file name
// made safe from its address, within a size cap. Any thread: the cache has
// one lock.

// The token texts of a DTD by key, in the order declarations produced them.
using CDtdLists = QHash<QString, QStringList>;

// A DTD's lists stop growing at this many tokens; a text's entity copies stop at this many in all.
inline constexpr int MaxDtdListTokens = 10000;
inline constexpr int MaxDtdCopiedTokens = 200000;
// DTD files are read (and fetched) up to this size.
inline constexpr qint64 MaxDtdFileBytes = 4 * 1024 * 1024;

// Parses every declaration of the text into the lists (entities first,
// then elements, then attribute lists), replacing lists of the same key.
void ParseDtdDeclarations(QStringView text, CDtdLists& lists);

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

// What a document's DOCTYPE declaration names.
struct CDoctype {
    QString systemLiteral; // empty without one
    QString internalSubset; // the text between "[" and "]"
};
// Reads a DOCTYPE declaration ("<!DOCTYPE root SYSTEM "x.dtd" [ ... ]>").
CDoctype ParseDoctype(QStringView declaration);
// Whether the text holds the declaration's closing ">" (after its literals
// and its internal subset).
bool IsDoctypeComplete(QStringView declaration);

// The file a remote DTD is kept in: the data folder and the address with
// every character that a file name must not hold (separators, ':', control
// characters, a leading '.') replaced by '_'.
QString RemoteDtdFileName(const QString& dataFolder, const QString& address);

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
