#pragma once

#include "ObjectsTestSupport.h"
#include "base/FolderLayout.h"
#include "platform/automation/Variant.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <utility>
#include <vector>

// A documents folder of index files, a data folder for the map files and
// the stored master index, and a tools folder for the target-list script.
class HelpIndexFixture {
public:
    HelpIndexFixture();
    ~HelpIndexFixture();

    // Writes an index file with a title and sorted keywords (none: no
    // "SortedKeywords" at all), plus any further properties.
    void WriteIndex(const QString& name, const QString& title, const std::vector<QString>* keywords,
        const std::vector<std::pair<QString, platform::Variant>>& more = {});
    void WriteIndex(const QString& name, const QString& title, std::vector<QString> keywords,
        const std::vector<std::pair<QString, platform::Variant>>& more = {})
    {
        WriteIndex(name, title, &keywords, more);
    }
    QString DocumentsFolder() const { return m_documents.path(); }
    QString MasterIndexFile() const;
    QString OutputText() const;
    QStringList MessageBoxes() const { return m_environment.MessageBoxes(); }
    void WriteTargetListScript(const QString& text);
    // Puts the program's own target-list script in the tools folder.
    void UseShippedTargetListScript();
    QStringList OpenedUrls() const { return m_environment.OpenedUrls(); }
    // The active flags of ActiveHelpIndexes.map as "name=0|1", sorted.
    QStringList ActiveFlags() const;

private:
    ObjectsTestEnvironment m_environment;
    QTemporaryDir m_documents;
    QTemporaryDir m_tools;
    CFolderLayout m_previous;
};

// Script values for index file properties.
platform::Variant StringArray(const std::vector<QString>& texts);
platform::Variant IntList(const std::vector<int>& numbers);
platform::Variant Pair(platform::Variant first, platform::Variant second);
platform::Variant ArrayOf(std::vector<platform::Variant> values);
platform::Variant MapOf(const std::vector<std::pair<QString, platform::Variant>>& entries);
