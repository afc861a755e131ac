// The help index build and its stored master index. The input describes the
// index files of a documents folder, one block each: a line "# title" (or
// "#!" for a file without a title, "#-" for one without keywords) and then
// its keywords, one a line; after a line "==" come the bytes put in place of
// the stored master index once it was built. The first build's entries all
// name a keyword; a stored index of any bytes is read without harm; and once
// a file has left the set, every entry names a keyword again.

#include "FuzzTarget.h"
#include "base/FolderLayout.h"
#include "help/HelpIndexBuild.h"
#include "scripting/objects/ScriptObjects.h"
#include "scripting/objects/stores/IndexFile.h"
#include "scripting/objects/values/Array.h"
#include "stores/MapFileStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using platform::DispatchRef;
using platform::Variant;

namespace {

constexpr int MaxFiles = 8;
constexpr int MaxKeywords = 64;

struct CIndexDescription {
    std::optional<QString> title;
    std::optional<QStringList> keywords;
};

std::vector<CIndexDescription> Describe(const QString& text)
{
    std::vector<CIndexDescription> files;
    for (const QString& line : text.split(u'\n')) {
        if (line.startsWith(u'#')) {
            if (files.size() == MaxFiles)
                break;
            CIndexDescription file;
            if (!line.startsWith(u"#!"))
                file.title = line.mid(line.startsWith(u"#-") ? 2 : 1).trimmed();
            if (!line.startsWith(u"#-"))
                file.keywords = QStringList();
            files.push_back(file);
        } else if (!files.empty() && files.back().keywords && files.back().keywords->size() < MaxKeywords) {
            files.back().keywords->append(line);
        }
    }
    return files;
}

void WriteIndexFile(const QString& path, const CIndexDescription& description)
{
    DispatchRef<CXIndexFile> file(new CXIndexFile);
    if (!file->File().CreateNew(path))
        return;
    if (description.title)
        file->WriteProperty(u"Title"_s, Variant(*description.title));
    if (description.keywords) {
        DispatchRef<CXArray> keywords(new CXArray);
        for (const QString& keyword : *description.keywords)
            keywords->Append(Variant(keyword));
        file->WriteProperty(u"SortedKeywords"_s, Variant(platform::DispatchPtr(keywords.get())));
    }
    file->File().Save();
}

bool EveryEntryNamesAKeyword(const CHelpIndex& index)
{
    for (std::int32_t place = 1; place <= index.ViewCount(); ++place) {
        QString keyword;
        bool inSubset = false;
        if (!index.DecodeEntry(index.ViewEntry(place), keyword, inSubset))
            return false;
    }
    return true;
}

// Reads what a stored index may hold, as the panes do.
void ReadEveryEntry(CHelpIndex& index)
{
    for (std::int32_t subset = 0; subset <= std::min(index.FileCount(), 2); ++subset) {
        index.SelectSubset(subset);
        for (std::int32_t place = 1; place <= index.ViewCount(); ++place) {
            QString keyword;
            bool inSubset = false;
            index.DecodeEntry(index.ViewEntry(place), keyword, inSubset);
        }
        index.LowerBound(u"m"_s);
    }
}

// A documents and a data folder of the scratch folder, emptied, in place of
// the program's folders while one input runs.
class CHelpFolders {
public:
    CHelpFolders()
        : m_previous(CFolderLayout::Current())
    {
        const QDir scratch(FuzzScratchFolder().path());
        QDir(scratch.filePath(u"help_index"_s)).removeRecursively();
        m_documents = scratch.filePath(u"help_index/documents"_s);
        m_data = scratch.filePath(u"help_index/data"_s);
        QDir().mkpath(m_documents);
        QDir().mkpath(m_data);
        CFolderLayout layout = m_previous;
        layout.documents = layout.currentDocuments = m_documents;
        layout.data = m_data;
        CFolderLayout::Publish(layout);
    }
    ~CHelpFolders()
    {
        FreeMapFileStore();
        CFolderLayout::Publish(m_previous);
    }
    CHelpFolders(const CHelpFolders&) = delete;
    CHelpFolders& operator=(const CHelpFolders&) = delete;

    CHelpIndexPlaces Places() const { return { m_documents, m_data + u"/MasterIndex.bin"_s }; }
    QString IndexFile(std::size_t number) const { return m_documents + u"/%1.index"_s.arg(number); }

private:
    CFolderLayout m_previous;
    QString m_documents;
    QString m_data;
};

} // namespace

TAVELIN_FUZZ_TARGET(help_index)
{
    RegisterScriptValueClasses();
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf("\n==\n");
    const std::vector<CIndexDescription> files
        = Describe(QString::fromUtf8(split < 0 ? input : input.left(split)));
    CHelpFolders folders;
    for (std::size_t i = 0; i < files.size(); ++i)
        WriteIndexFile(folders.IndexFile(i + 1), files[i]);

    FuzzCheck(EveryEntryNamesAKeyword(BuildHelpIndex(folders.Places())), "a built entry names no keyword");
    if (split >= 0) {
        QFile stored(folders.Places().masterIndexFile);
        if (stored.open(QIODevice::WriteOnly | QIODevice::Truncate))
            stored.write(input.mid(split + 4));
        stored.close();
        CHelpIndex index = BuildHelpIndex(folders.Places());
        ReadEveryEntry(index);
    }
    if (files.empty())
        return;
    // A stored index built afresh, then the first file goes: the words
    // stored from before no longer hold when it took part.
    QFile::remove(folders.Places().masterIndexFile);
    BuildHelpIndex(folders.Places());
    QFile::remove(folders.IndexFile(1));
    FuzzCheck(EveryEntryNamesAKeyword(BuildHelpIndex(folders.Places())),
        "after a file left the set, an entry names no keyword");
}
