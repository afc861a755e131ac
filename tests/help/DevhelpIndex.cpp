/*
 * Streams a devhelp XML book once into tables held in memory, then writes those as the properties
 * of a new index file. Chapters and keywords add their links through the same item table, so the
 * numbers in the contents lists and in the keyword map are places in one shared "Items" array, and
 * each item names its page by its place in "Files". The old index file is removed only after the
 * whole book has parsed, so a broken book leaves it untouched.
 */
#include "DevhelpIndex.h"

#include "HelpIndexFixture.h"
#include "base/ScriptArguments.h"
#include "help/IndexMergeEntry.h"
#include "scripting/objects/stores/IndexFile.h"
#include "scripting/objects/values/List.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// The book's pages, items and keywords as the index file holds them.
struct CBookIndex {
    std::vector<QString> files;
    std::map<QString, int> fileNumbers;
    std::vector<Variant> items;
    std::map<QString, std::vector<int>> keywords;
    QStringList itemKeywords;

    // An item for a link "page#anchor" with its label; its number.
    int AddItem(const QString& label, const QString& link)
    {
        // If "b.html#run" is the first link, its page is stored as "/b.html" under number 0, and
        // the reference is "0#", the character U+0003 and "run". Without a "#" the reference is
        // the page number alone.
        const qsizetype hash = link.indexOf(u'#');
        const QString page = hash < 0 ? link : link.left(hash);
        // The new number is files.size() before the push, so the map and the vector must grow
        // together.
        auto [found, added] = fileNumbers.try_emplace(page, int(files.size()));
        if (added)
            files.push_back(u"/"_s + page);
        QString reference = QString::number(found->second);
        if (hash >= 0)
            reference += u'#' + QChar(3) + link.mid(hash + 1);
        items.push_back(Pair(Variant(label), Variant(reference)));
        return int(items.size()) - 1;
    }
};

// The children of a <sub> or <chapters> element as a contents list: a sub
// with children is a book (label and list), one without is a page.
Variant ReadContents(QXmlStreamReader& xml, CBookIndex& book)
{
    DispatchRef<CXList> list(new CXList);
    while (xml.readNextStartElement()) {
        if (xml.name() != u"sub") {
            xml.skipCurrentElement();
            continue;
        }
        const QString name = xml.attributes().value(u"name"_s).toString();
        const QString link = xml.attributes().value(u"link"_s).toString();
        // The recursive call reads up to the end tag of this sub, so the loop goes on with its
        // next sibling.
        const Variant children = ReadContents(xml, book);
        // Only a leaf takes an item number; a sub with children is kept by its label and list,
        // without its own link.
        auto* childList = VariantToObjectOf<CXList>(children, CXList::classCXList);
        if (childList && childList->GetCount() > 0)
            list->AddTailVariant(Pair(Variant(name), children));
        else
            list->AddTailVariant(Variant(std::int32_t(book.AddItem(name, link))));
    }
    return Variant(DispatchPtr(list.get()));
}

} // namespace

QStringList WriteDevhelpIndex(const QString& devhelpFile, const QString& indexFile)
{
    QFile file(devhelpFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    CBookIndex book;
    QString title;
    Variant contents;
    if (!xml.readNextStartElement() || xml.name() != u"book")
        return {};
    title = xml.attributes().value(u"title"_s).toString();
    while (xml.readNextStartElement()) {
        if (xml.name() == u"chapters") {
            contents = ReadContents(xml, book);
        } else if (xml.name() == u"functions") {
            while (xml.readNextStartElement()) {
                const QString name = xml.attributes().value(u"name"_s).toString();
                const QString link = xml.attributes().value(u"link"_s).toString();
                if (xml.name() == u"keyword" && !name.isEmpty()) {
                    // A name listed twice, say as items 4 and 7, gets { 4, 7 } here and stands
                    // twice in itemKeywords.
                    book.keywords[name].push_back(book.AddItem(name, link));
                    book.itemKeywords.append(name);
                }
                xml.skipCurrentElement();
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    // The loops above end on a parse error just as they do at an end tag, so this check tells the
    // two apart.
    if (xml.hasError() || title.isEmpty())
        return {};

    std::vector<QString> sorted;
    std::vector<std::pair<QString, Variant>> keywordMap;
    for (const auto& [name, numbers] : book.keywords) {
        sorted.push_back(name);
        keywordMap.emplace_back(name, IntList(numbers));
    }
    // The map yields names in QString's own order; the file needs them in CompareKeywords order.
    // Names that compare equal keep their map order.
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const QString& a, const QString& b) { return CompareKeywords(a, b) < 0; });

    DispatchRef<CXIndexFile> index(new CXIndexFile);
    QFile::remove(indexFile);
    if (!index->File().CreateNew(indexFile))
        return {};
    index->WriteProperty(u"Title"_s, Variant(title));
    // The folder has no trailing slash, which is why each entry of "Files" begins with one.
    index->WriteProperty(u"URL"_s, Variant(QFileInfo(devhelpFile).absolutePath()));
    index->WriteProperty(u"SortedKeywords"_s, StringArray(sorted));
    index->WriteProperty(u"Keywords"_s, MapOf(keywordMap));
    index->WriteProperty(u"Items"_s, ArrayOf(std::move(book.items)));
    index->WriteProperty(u"Files"_s, StringArray(book.files));
    index->WriteProperty(u"Labels"_s, StringArray({}));
    if (!contents.IsEmpty())
        index->WriteProperty(u"Content"_s, contents);
    return index->File().Save() ? book.itemKeywords : QStringList();
}
