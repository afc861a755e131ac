/*
 * Owns the keyword maps of the markup and script languages and the excluded tag prefixes, and
 * fills all but the Java map from keyword files. Each set lives in a function-local static handed
 * out by reference, so loaders and scanners share one copy. The HTML loader fills four maps, the
 * tag lists and one extra colour class; the VRML loader fills two maps. Emptiness is the only
 * record of whether something was loaded, so a load that found nothing runs again on the next
 * call.
 */
#include "languages/WebKeywords.h"

#include "base/FolderLayout.h"
#include "languages/ColorClassTable.h"
#include "languages/KeywordFiles.h"
#include "languages/KeywordMap.h"
#include "languages/TagPrefixList.h"
#include "platform/PathHelpers.h"

#include <QFile>

using namespace Qt::StringLiterals;
using platform::PathHelpers;

namespace {

struct CExcludedTags {
    CTagPrefixList open;
    CTagPrefixList close;
};

CExcludedTags& Excluded()
{
    static CExcludedTags lists;
    return lists;
}

QStringList ReadListFile(const QString& toolsFolder, QStringView name)
{
    // A file that is not found and one that cannot be opened both give an empty list, so callers
    // cannot tell them from an empty file.
    const auto path = PathHelpers::FindProgramFile(
        PathHelpers::Join(KeywordsFolder(toolsFolder), u"html/ExcludedTags/"_s + name.toString()));
    if (!path)
        return {};
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ReadKeywordLines(file.readAll());
}

} // namespace

CKeywordMap& HtmlKeywordMap()
{
    static CKeywordMap map;
    return map;
}

CKeywordMap& JavaScriptKeywordMap()
{
    static CKeywordMap map;
    return map;
}

CKeywordMap& VBScriptKeywordMap()
{
    static CKeywordMap map;
    return map;
}

CKeywordMap& PhpKeywordMap()
{
    static CKeywordMap map;
    return map;
}

CKeywordMap& JavaKeywordMap()
{
    static CKeywordMap map;
    return map;
}

CKeywordMap& VrmlKeywordMap()
{
    static CKeywordMap map;
    return map;
}

CKeywordMap& VrmlJavaScriptKeywordMap()
{
    static CKeywordMap map;
    return map;
}

void LoadHtmlKeywords()
{
    LoadHtmlKeywords(ColorClassTable(), GetToolsFolder());
}

void LoadHtmlKeywords(CColorClassTable& table, const QString& toolsFolder)
{
    // The HTML map stands for the whole set: once it has entries, the script maps, the tag lists
    // and the colour class are left alone as well.
    if (!HtmlKeywordMap().IsEmpty())
        return;
    LoadKeywordClasses(u"html", HtmlKeywordMap(), KeywordCase::Sensitive, table, toolsFolder);
    LoadKeywordClasses(u"javascript", JavaScriptKeywordMap(), KeywordCase::Sensitive, table, toolsFolder);
    LoadKeywordClasses(u"vbscript", VBScriptKeywordMap(), KeywordCase::Sensitive, table, toolsFolder);
    LoadKeywordClasses(u"php", PhpKeywordMap(), KeywordCase::Insensitive, table, toolsFolder);
    LoadExcludedTags(toolsFolder);
    table.DefineColorClass(32, u"velocity keywords", u"Velocity\\keywords");
}

void LoadJavaScriptKeywords()
{
    if (JavaScriptKeywordMap().IsEmpty())
        LoadKeywordClasses(u"javascript", JavaScriptKeywordMap(), KeywordCase::Sensitive);
}

void LoadVBScriptKeywords()
{
    if (VBScriptKeywordMap().IsEmpty())
        LoadKeywordClasses(u"VBScript", VBScriptKeywordMap(), KeywordCase::Sensitive);
}

void LoadVrmlKeywords()
{
    LoadVrmlKeywords(ColorClassTable(), GetToolsFolder());
}

void LoadVrmlKeywords(CColorClassTable& table, const QString& toolsFolder)
{
    if (!VrmlKeywordMap().IsEmpty())
        return;
    LoadKeywordClasses(u"vrml", VrmlKeywordMap(), KeywordCase::Sensitive, table, toolsFolder);
    // This map belongs to VRML alone, so the guard on the VRML map covers it and the HTML editors'
    // JavaScript map is not touched.
    LoadKeywordClasses(u"javascript", VrmlJavaScriptKeywordMap(), KeywordCase::Sensitive, table, toolsFolder);
}

void LoadExcludedTags(const QString& toolsFolder)
{
    CExcludedTags& lists = Excluded();
    // One filled list is enough to skip the read, so lists given to SetExcludedTags stay in force;
    // two empty lists are read from the files again.
    if (!lists.open.IsEmpty() || !lists.close.IsEmpty())
        return;
    lists.open = CTagPrefixList(ReadListFile(toolsFolder, u"open.data"));
    lists.close = CTagPrefixList(ReadListFile(toolsFolder, u"close.data"));
}

const QStringList& ExcludedOpenTags()
{
    return Excluded().open.Entries();
}

const QStringList& ExcludedCloseTags()
{
    return Excluded().close.Entries();
}

void SetExcludedTags(QStringList open, QStringList close)
{
    Excluded().open = CTagPrefixList(std::move(open));
    Excluded().close = CTagPrefixList(std::move(close));
}

bool IsExcludedOpenTagText(QStringView text, quint32 tagFlags)
{
    // Only the lowest bit counts, so flags 3 take this path as well. "<?xml" is then excluded and
    // "<br" is not, whatever the open list holds.
    if (tagFlags & 1)
        return text.startsWith(u"<!") || text.startsWith(u"<?");
    return Excluded().open.StartsWithEntry(text);
}

bool IsExcludedCloseTagText(QStringView text, quint32 tagFlags)
{
    if (tagFlags & 1)
        return false;
    return Excluded().close.StartsWithEntry(text);
}
