/*
 * Points the program's folders at temporary ones for the length of a test and writes index files
 * there through the program's own file classes. The constructor publishes the changed layout, and
 * the destructor frees the map files and then puts the former folders back. The functions at the
 * end wrap plain C++ values as script objects; they nest, so a caller can build a whole index
 * property from them.
 */
#include "HelpIndexFixture.h"

#include "base/ValueTable.h"
#include "platform/MessageHub.h"
#include "scripting/objects/stores/IndexFile.h"
#include "scripting/objects/stores/Map.h"
#include "scripting/objects/values/Array.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"
#include "stores/MapFile.h"
#include "stores/MapFileStore.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace platform;

HelpIndexFixture::HelpIndexFixture()
{
    CFolderLayout layout = CFolderLayout::Current();
    // Taken before the changes below, so that the destructor has the former folders to go back to.
    m_previous = layout;
    layout.documents = m_documents.path();
    layout.currentDocuments = m_documents.path();
    layout.tools = m_tools.path();
    CFolderLayout::Publish(layout);
}

HelpIndexFixture::~HelpIndexFixture()
{
    // The map files go first, while the test's folders are still in force, so that the next test
    // doesn't meet this one's flags and paths.
    FreeMapFileStore();
    // Only the three folders changed by the constructor are set back; the rest of the layout stays
    // as it is now.
    CFolderLayout layout = CFolderLayout::Current();
    layout.documents = m_previous.documents;
    layout.currentDocuments = m_previous.currentDocuments;
    layout.tools = m_previous.tools;
    CFolderLayout::Publish(layout);
}

void HelpIndexFixture::WriteIndex(const QString& name, const QString& title,
    const std::vector<QString>* keywords, const std::vector<std::pair<QString, Variant>>& more)
{
    DispatchRef<CXIndexFile> file(new CXIndexFile);
    const QString path = m_documents.filePath(name);
    QFile::remove(path);
    // A failed ASSERT leaves only this function: the calling test runs on without the file.
    ASSERT_TRUE(file->File().CreateNew(path));
    file->WriteProperty(u"Title"_s, Variant(title));
    // A null pointer leaves the property out, while an empty list still writes an empty array.
    if (keywords)
        file->WriteProperty(u"SortedKeywords"_s, StringArray(*keywords));
    for (const auto& [property, value] : more)
        file->WriteProperty(property, value);
    ASSERT_TRUE(file->File().Save());
}

QString HelpIndexFixture::MasterIndexFile() const
{
    return GetDataFolder() + u"/MasterIndex.bin"_s;
}

QString HelpIndexFixture::OutputText() const
{
    // Output may still be waiting as messages, so these are delivered before the text is read.
    MessageHub::PumpPending();
    return m_environment.OutputText();
}

void HelpIndexFixture::WriteTargetListScript(const QString& text)
{
    QDir(m_tools.path()).mkpath(u"EventHandlers/Help"_s);
    ASSERT_TRUE(testsupport::WriteFile(
        m_tools.filePath(u"EventHandlers/Help/onProcessTargetList.script"_s), text.toUtf8()));
}

void HelpIndexFixture::UseShippedTargetListScript()
{
    WriteTargetListScript(QString::fromUtf8(testsupport::ReadFile(
        testsupport::BinaryDir() + u"/Tools/EventHandlers/Help/onProcessTargetList.script"_s)));
}

QStringList HelpIndexFixture::ActiveFlags() const
{
    QStringList flags;
    // The last argument asks for no new file, so before the first build the result can be null and
    // the list stays empty.
    const std::shared_ptr<CMapFile> map = GetMapFile(false, u"ActiveHelpIndexes.map"_s, false);
    if (map) {
        for (const CValueTable::Entry& entry : map->Table().Snapshot())
            flags.append(entry.key + u'=' + (entry.value.BoolValue() ? u'1' : u'0'));
    }
    // Sorted so that a comparison doesn't depend on the order of the table.
    flags.sort();
    return flags;
}

Variant StringArray(const std::vector<QString>& texts)
{
    std::vector<Variant> values;
    for (const QString& text : texts)
        values.emplace_back(text);
    return ArrayOf(std::move(values));
}

Variant IntList(const std::vector<int>& numbers)
{
    DispatchRef<CXList> list(new CXList);
    for (const int number : numbers)
        list->AddTailVariant(Variant(std::int32_t(number)));
    return Variant(DispatchPtr(list.get()));
}

// An item pairs its label with its reference, as "Open" with "0"; a contents book pairs its label
// with the list of its children.
Variant Pair(Variant first, Variant second)
{
    return Variant(DispatchPtr(new CXAssociation(std::move(first), std::move(second))));
}

Variant ArrayOf(std::vector<Variant> values)
{
    DispatchRef<CXArray> array(new CXArray);
    for (Variant& value : values)
        array->Append(std::move(value));
    return Variant(DispatchPtr(array.get()));
}

Variant MapOf(const std::vector<std::pair<QString, Variant>>& entries)
{
    DispatchRef<CXMap> map(new CXMap);
    for (const auto& [key, value] : entries)
        map->Add(key, value);
    return Variant(DispatchPtr(map.get()));
}
