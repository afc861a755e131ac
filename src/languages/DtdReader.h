#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// The reader of document type definitions: which child elements and which
// attributes an element may have. A DTD is read into token texts by key:
//   "%name;" and "&name;"  a parameter or general entity's value
//   "element:name"         the element's allowed children ("<child", "$ANY")
//   "element$:ALL"         "<name" for every element declared
//   "att:name"             the element's attributes, one token per value:
//                          name="value" (an empty value for a type without a list)
// Entity references copy the entity's tokens in, up to a cap per list and a
// cap per text, so a definition whose entities multiply each other (a
// "billion laughs") stays small. A DTD file is read only when it is a regular
// file within a size cap; a remote DTD is fetched once into the data folder
// under a file name made safe from its address, within the same cap. Any
// thread.

// The token texts of a DTD by key, in the order declarations produced them.
using CDtdLists = QHash<QString, QStringList>;

// The key of the list of every element declared.
inline constexpr QStringView DtdAllElementsKey = u"element$:ALL";

// A DTD's lists stop growing at this many tokens; a text's entity copies stop at this many in all.
inline constexpr int MaxDtdListTokens = 10000;
inline constexpr int MaxDtdCopiedTokens = 200000;
// DTD files are read (and fetched) up to this size.
inline constexpr qint64 MaxDtdFileBytes = 4 * 1024 * 1024;

// Parses every declaration of the text into the lists (entities first,
// then elements, then attribute lists), replacing lists of the same key.
void ParseDtdDeclarations(QStringView text, CDtdLists& lists);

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

// The path of the file a system literal names: relative to the document's
// folder, or for an http address the copy in the data folder, fetched when
// there is none yet (empty without a data folder).
QString DtdFilePath(const QString& literal, const QString& documentFolder);
// The text of a DTD file; nothing when it is no regular file, is larger than
// MaxDtdFileBytes or cannot be read.
std::optional<QString> ReadDtdFile(const QString& path);
