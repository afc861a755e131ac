/*
 * Colours the running text of an HTML-family page and decides at a "<" which scanner takes over.
 * The page scan skips plain characters by a lookup table and opens strings, template directives
 * and stray block ends itself; a "<" goes to ScanMarkupOpen, which tests texts in a fixed order to
 * pick a tag class, then links and scans the tag. Language attributes come back through
 * ForwardAttribute and leave marker pairs in the tag chain, from which ServerLanguagesAt chooses
 * the scanner of a "<%" block. The page also answers line indentation from nesting depth and
 * directive words.
 */
#include "languages/html/HtmlPageTag.h"

#include "languages/ColorClassTable.h"
#include "languages/KeywordMap.h"
#include "languages/LanguageSite.h"
#include "languages/MarkupScanning.h"
#include "languages/ScannerTags.h"
#include "languages/WebKeywords.h"
#include "languages/html/HtmlMarkupTags.h"
#include "languages/html/HtmlRegionTags.h"
#include "languages/html/TemplateDirectives.h"
#include "text/ScanContext.h"
#include "text/ScanSite.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using platform::RuntimeClass;
using namespace markup;

const RuntimeClass CHtmlPageTag::classCHtmlPageTag { "CHtmlPageTag", RuntimeClass::NotSerializable,
    &CSyntaxTag::classCSyntaxTag, nullptr };

CHtmlPageTag::CHtmlPageTag(const CKeywordMap* nameMap, bool colorSingleQuoted, bool colorDoubleQuoted,
    quint32 tagFlags, QString directiveChars, int backgroundMode)
    : CSyntaxTag(nullptr, 0, HTMLPAGETAG, 0)
    , m_nameMap(nameMap)
    , m_colorSingleQuoted(colorSingleQuoted)
    , m_colorDoubleQuoted(colorDoubleQuoted)
    , m_tagFlags(tagFlags)
    , m_directiveChars(std::move(directiveChars))
    , m_backgroundMode(backgroundMode)
{
    // An ASCII character that Scan acts on needs an entry here, since Scan steps over the others
    // without further tests. A new ASCII case in Scan has no effect until it is added.
    for (char16_t c : { u'<', u'%', u'?' })
        m_quickStop[c] = true;
    m_quickStop[u'"'] = colorDoubleQuoted;
    m_quickStop[u'\''] = colorSingleQuoted;
    for (QChar c : m_directiveChars) {
        // The table covers units below 128. A directive character outside that range needs no
        // entry, because Scan sends such units through the full tests.
        if (c.unicode() < 128)
            m_quickStop[c.unicode()] = true;
    }
}

void CHtmlPageTag::Scan(CScanContext& context, bool)
{
    const QString& text = context.m_text;
    const int length = context.Length();
    while (context.m_pos < length) {
        const int pos = context.m_pos;
        const QChar c = text[pos];
        const char16_t u = c.unicode();
        if (u < 128 && !m_quickStop[u]) {
            ++context.m_pos;
            continue;
        }
        if ((u == u'"' && m_colorDoubleQuoted) || (u == u'\'' && m_colorSingleQuoted)) {
            // The loop counts on the string's own scan to move m_pos; a scan that stayed in place
            // would repeat this step for ever. Quotes are tested before directive characters, so a
            // coloured quote opens a string even when it is also one of those.
            InsertAndScan(this, new CStringTag(context.m_line, pos, 1, c, true, nullptr, u'\\'), context);
            continue;
        }
        if (u == u'<') {
            ScanMarkupOpen(this, context);
        } else if (!m_directiveChars.isEmpty() && m_directiveChars.contains(c)) {
            // Directives come before the stray block ends: with "%" among the directive
            // characters, "%>" goes to the directive scanner and does not reach the next test.
            ScanTemplateDirective(this, context);
        } else if ((u == u'%' || u == u'?') && context.At(pos + 1) == u'>') {
            InsertAndScan(this,
                new CRegionEndTag(0, m_nameMap, QStringView(text).sliced(pos, 2), context.m_line, pos),
                context);
        } else {
            // Reached by a lone "%" or "?" and by text outside ASCII that is no directive
            // character.
            context.m_pos = context.NextCharacter(pos);
        }
    }
}

void CHtmlPageTag::NoteMarkupTag(CSyntaxTag* tag)
{
    // A rescan can meet tags out of document order, so the position decides: an earlier tag
    // replaces the stored one, a later one leaves it.
    CSyntaxTag* stored = m_firstMarkupRef.Tag();
    if (!stored || IsBefore(tag, stored))
        m_firstMarkupRef.Reset(tag);
}

ColorClassId CHtmlPageTag::GetBackgroundClass(QStringView) const
{
    const CColorClass* scriptBlock = BuiltInColorClasses().backgroundScriptBlock;
    const ColorClassId script = scriptBlock ? scriptBlock->Id() : BackgroundWindowClass;
    if (m_backgroundMode <= 0)
        return BackgroundWindowClass;
    if (m_backgroundMode == 1)
        return script;
    // Modes of 2 and above end here, where the answer depends on the page's content: the script
    // background while a plain start tag such as "<b>" is held, the window background otherwise.
    return m_firstMarkupRef.Tag() ? script : BackgroundWindowClass;
}

namespace {

// A zero-width pair of tags that records the server languages a language
// attribute set. Its end marker carries them as its region key, so a line
// whose rescan adds, removes or changes one recolours the rest of the page.
constexpr quint32 LanguageMarkerType = 0x1000;

class CLanguageMarkerEnd : public CSyntaxEndTag {
public:
    CLanguageMarkerEnd(CTextLine* line, int column, int key)
        : CSyntaxEndTag(line, column, LanguageMarkerType)
        , m_key(key)
    {
    }
    int RegionKey() const override { return m_key; }

    int m_key;
};

class CLanguageMarker : public CSyntaxTag {
public:
    CLanguageMarker(CTextLine* line, int column, CServerLanguages languages)
        : CSyntaxTag(line, column, LanguageMarkerType, 0)
        , m_languages(languages)
    {
    }
    // Packs both languages into one number, the page's in the low four bits: { 1, 1 } gives 1 | 16
    // = 17 and { 3, 3 } gives 3 | 48 = 51. Each value has to stay below 16, or different pairs
    // could share a key.
    int RegionKey() const override { return m_languages.page | (m_languages.editor << 4); }
    int GetIndent(CScanSite*, const CTextPos*, CTextLine*, bool, QChar) override { return -1; }
    // It stands at the attribute's "=" and holds what the value after it
    // names: an edit of the value makes it again.
    bool EndReadsTextAfter() const override { return true; }

    // The end marker at the same place, inserted after this tag.
    void Close(CScanContext& context)
    {
        auto* end = new CLanguageMarkerEnd(context.m_line, m_column, RegionKey());
        // The end is linked relative to this tag, so the marker has to be in the chain before
        // Close is called.
        end->InsertInChain(this, context);
        ShareParentWith(end);
    }

    CServerLanguages m_languages;
};

// Narrower than IsLanguageName: "lang" is missing here, so a "lang" that is forwarded to the page
// leaves its server language alone.
bool IsLanguageAttribute(QStringView name)
{
    // Asked for every attribute of the page: the names' lengths are constants.
    static constexpr QStringView AspDefaultLanguage = u"aspdefaultlanguage";
    static constexpr QStringView Language = u"language";
    return EqualsCaseless(name, AspDefaultLanguage) || EqualsCaseless(name, Language);
}

constexpr QStringView TabWidthAttribute = u"tabwidth";

// The page language a value names; `current` for other values.
int PageLanguageOf(QStringView value, int current)
{
    // The whole value is compared, ignoring case: "VBScript" matches, while "VBScript.Encode" or
    // an empty value keeps the current language.
    if (value.compare(u"vbscript", Qt::CaseInsensitive) == 0)
        return 1;
    // C# shares the number of JavaScript, and CAspScriptTag therefore scans its blocks with the
    // JavaScript scanner.
    if (value.compare(u"c#", Qt::CaseInsensitive) == 0
        || value.compare(u"javascript", Qt::CaseInsensitive) == 0
        || value.compare(u"jscript", Qt::CaseInsensitive) == 0)
        return 0;
    if (value.compare(u"java", Qt::CaseInsensitive) == 0)
        return 3;
    return current;
}

} // namespace

bool IsLanguageName(QStringView name)
{
    return EqualsCaseless(name, u"language") || EqualsCaseless(name, u"lang");
}

bool MayTakeAttribute(QStringView name)
{
    if (IsLanguageAttribute(name) || IsLanguageName(name) || EqualsCaseless(name, TabWidthAttribute))
        return true;
    return std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() >= 0x80; });
}

CServerLanguages ServerLanguagesAt(CScanContext& context)
{
    CLanguageSite& site = LanguageSiteOf(context.m_editor);
    const CTextPos position(context.m_line->LineNumber(), context.m_pos);
    // The cast relies on this list holding CLanguageMarker objects under LanguageMarkerType.
    // CLanguageMarkerEnd has the same type number but is another class, so it must not be added to
    // the list.
    if (CSyntaxTag* marker = site.LanguageMarkers().FindBefore(position, LanguageMarkerType))
        return static_cast<CLanguageMarker*>(marker)->m_languages;
    return { 1, site.ServerScriptLanguage() };
}

CSyntaxTag* MakeServerBlock(CScanContext& context, CServerLanguages languages, const CKeywordMap* nameMap)
{
    // The editor language decides first, so { 1, 3 } opens a Java block although the page language
    // is VBScript. After a language attribute both numbers are equal: "c#" gives { 0, 0 }, and the
    // next "<%" is an ASP block in JavaScript. The tag is only built here; the caller links and
    // scans it.
    if (languages.editor == 3)
        return new CJspScriptTag(context.m_line, context.m_pos, &JavaKeywordMap());
    return new CAspScriptTag(context.m_line, context.m_pos, nameMap, languages.page);
}

CSyntaxTag* MakeScriptServerBlock(CScanContext& context, const CKeywordMap* keywordMap)
{
    const CSyntaxTag* first = context.m_editor ? context.m_editor->FirstTag() : nullptr;
    // Markers count only when the document's first tag is the page tag. Elsewhere the page number
    // stays 1 and the editor's setting alone chooses between an ASP and a JSP block.
    const bool inPage = first && first->m_type == HTMLPAGETAG;
    const CServerLanguages languages = inPage
        ? ServerLanguagesAt(context)
        : CServerLanguages { 1, LanguageSiteOf(context.m_editor).ServerScriptLanguage() };
    return MakeServerBlock(context, languages, keywordMap);
}

bool ForwardAttribute(CSyntaxTag* from, CScanContext& context, int at, QStringView name, QStringView value)
{
    CSyntaxTag* parent = from->GetParent(true);
    // A tag that gets itself back has nothing around it; going on would hand the attribute to the
    // tag it came from.
    if (parent == from)
        return false;
    // OnAttribute has no column to give, and the marker needs one, so a language attribute for the
    // page takes this separate path.
    if (parent->m_type == HTMLPAGETAG && IsLanguageAttribute(name))
        return static_cast<CHtmlPageTag*>(parent)->ApplyLanguage(from, context, at, value);
    return parent->OnAttribute(context.m_editor, name, value);
}

bool CHtmlPageTag::ApplyLanguage(CSyntaxTag* from, CScanContext& context, int at, QStringView value)
{
    // ServerLanguagesAt reads its place from m_pos, which is therefore moved to the attribute for
    // the lookup and put back at once. Looking there finds the language in force just before the
    // attribute: in a VBScript page, language="perl" names no known language and so records 1
    // again.
    const int saved = context.m_pos;
    context.m_pos = at;
    const CServerLanguages before = ServerLanguagesAt(context);
    context.m_pos = saved;
    m_serverLanguage = PageLanguageOf(value, before.page);
    // Both numbers take the attribute's language, so below this marker the editor's file-type
    // setting no longer counts.
    auto* marker = new CLanguageMarker(context.m_line, at, { m_serverLanguage, m_serverLanguage });
    from->InsertChild(marker, context);
    marker->Close(context);
    LanguageSiteOf(context.m_editor).LanguageMarkers().Add(marker);
    return true;
}

bool CHtmlPageTag::OnAttribute(CScanSite* editor, QStringView name, QStringView value)
{
    if (IsLanguageAttribute(name)) {
        // No column is known on this path, so just the field is set; the record that depends on
        // position is made in ApplyLanguage.
        m_serverLanguage = PageLanguageOf(value, m_serverLanguage);
        return true;
    }
    if (EqualsCaseless(name, TabWidthAttribute)) {
        bool ok = false;
        const int width = value.toInt(&ok);
        // Widths 2 to 15 are accepted. Other numbers and text that is no number are ignored, yet
        // the attribute still counts as taken.
        if (ok && width > 1 && width < 16)
            LanguageSiteOf(editor).RequestTabWidth(width);
        return true;
    }
    return false;
}

// Only the first directive character introduces these words. With "#" as that character and
// needFollower set, "#end" and "#elseif(" pass and "#ending" fails; without needFollower "#ending"
// passes as well.
bool CHtmlPageTag::StartsWithDirectiveClose(QStringView text, bool needFollower) const
{
    if (m_directiveChars.isEmpty() || text.isEmpty() || text[0] != m_directiveChars[0])
        return false;
    const QStringView rest = text.sliced(1);
    const auto follows = [&](QStringView word, QStringView allowed) {
        if (!rest.startsWith(word))
            return false;
        if (!needFollower || rest.size() == word.size())
            return true;
        return allowed.contains(rest[word.size()]);
    };
    return follows(u"end", u" ") || follows(u"elseif", u" (") || follows(u"else", u" ");
}

int CHtmlPageTag::DirectiveCloseLevel(CSyntaxTag* found, CScanSite* editor, int depth) const
{
    // Needs at least one directive character; GetIndent calls this only after
    // StartsWithDirectiveClose has found one.
    const QChar directive = m_directiveChars[0];
    // The count starts at 1 for the line being indented. Walking back from an outer "#end" over an
    // inner "#end" (2), its "#if" (1) and the outer "#if" (0) stops at the outer "#if", whose line
    // gives the level. "else" and "elseif" leave the count unchanged.
    int count = 1;
    for (CSyntaxTag* tag = found; tag; tag = tag->m_prev) {
        if (!tag->m_isOpen || !tag->m_line || tag->m_line->CharAt(tag->m_column) != directive)
            continue;
        // Seven characters are enough for "foreach", the longest word tested.
        const QString word = tag->m_line->Mid(tag->m_column + 1, 7);
        if (word.startsWith(u"end"))
            ++count;
        else if (word.startsWith(u"if") || word.startsWith(u"foreach") || word.startsWith(u"begin"))
            --count;
        if (count == 0) {
            const int width = editor ? editor->TabSettings().tabWidth : 4;
            return IndentColumns(tag->m_line->Text(), nullptr, qMax(width, 1), false);
        }
    }
    return depth - 1;
}

int CHtmlPageTag::GetIndent(CScanSite* editor, const CTextPos*, CTextLine* line, bool, QChar)
{
    if (!line)
        return 0;
    CSyntaxTag* found = FindTagBefore(0, line, this);
    if (!found)
        return 0;
    const int depth = GetNestingDepth(found);
    const QString lineText = line->Text();
    const QStringView text = QStringView(lineText).sliced(FirstNonBlank(lineText));
    // Closers stand one level out and openers at the depth itself: at depth 2, a line starting
    // with "%>" gets 1 and one starting with "<%" gets 2.
    if (text.startsWith(u"?>") || text.startsWith(u"%>"))
        return depth - 1;
    if (text.startsWith(u"<?") || text.startsWith(u"<%"))
        return depth;
    if (text.startsWith(u"<pre", Qt::CaseInsensitive))
        return -1;
    if (text.startsWith(u"</")) {
        if (m_tagFlags & XmlRules)
            return depth - 1;
        // The name is taken with its "</" and, when it follows directly, its ">": "</td>" becomes
        // "</TD>", but "</td >" becomes "</TD". Upper case is used unless the page keeps case.
        qsizetype end = 2;
        while (end < text.size() && text[end] != u'>' && text[end] != u' ' && text[end] != u'\t')
            ++end;
        if (end < text.size() && text[end] == u'>')
            ++end;
        const QString name
            = (m_tagFlags & KeepCase) ? text.first(end).toString() : text.first(end).toString().toUpper();
        // An excluded close tag does not step out a level, so its line stays at the full depth.
        return LanguageSiteOf(editor).IsExcludedCloseTag(name) ? depth : depth - 1;
    }
    if (StartsWithDirectiveClose(text, true))
        return DirectiveCloseLevel(found, editor, depth);
    return depth;
}

bool CHtmlPageTag::ShouldReindent(QStringView lineText, int firstNonBlank, QChar)
{
    QStringView text = lineText.sliced(qBound(0, firstNonBlank, int(lineText.size())));
    // No follower is asked for, so the line qualifies as soon as the word is complete, whatever
    // comes after it.
    if (StartsWithDirectiveClose(text, false))
        return true;
    // One leading directive character is passed over, so a "</" right behind it counts too.
    if (!m_directiveChars.isEmpty() && !text.isEmpty() && text[0] == m_directiveChars[0])
        text = text.sliced(1);
    return text.startsWith(u"</");
}

// ---- the "<" dispatcher ----

namespace {

enum class Case { Exact, Any };

// Every text the dispatcher tests starts with the "<" it stands on, so the
// test starts at the unit after it, which rejects nearly every text at once;
// the texts are literals whose length is known without counting.
template <std::size_t Size> bool At(const CScanContext& context, const char16_t (&text)[Size], Case textCase)
{
    static_assert(Size > 2, "a text after the \"<\"");
    Q_ASSERT(text[0] == u'<' && context.Current() == u'<');
    // Size includes the terminating zero, and the "<" is skipped: "<!--" has Size 5, so the three
    // units "!--" are compared.
    return context.StartsWithAt(context.m_pos + 1, QStringView(text + 1, qsizetype(Size) - 2),
        textCase == Case::Exact ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

// Whether a name starting with the unit is none of the tags the dispatcher
// looks for by name (script, style, server, pre and the like): most tags of
// a page, which then skip the tests for those names. Only ASCII letters are
// judged: others may fold to one of those names' letters.
bool StartsNoSpecialName(QChar next) noexcept
{
    // Setting bit 0x20 folds ASCII capitals to small letters: "S" (0x53) becomes "s" (0x73).
    const char16_t u = next.unicode() | 0x20;
    if (next.unicode() >= 0x80 || u < u'a' || u > u'z')
        return false;
    // These are the first letters of the names tested below. A new name with another first letter
    // must be added here, or the shortcut makes it a plain start tag.
    return u != u's' && u != u'l' && u != u'm' && u != u'w' && u != u'p';
}

} // namespace

void ScanMarkupOpen(CHtmlPageTag* page, CScanContext& context)
{
    CTextLine* line = context.m_line;
    const int pos = context.m_pos;
    const CKeywordMap* map = page->m_nameMap;
    const quint32 flags = page->m_tagFlags;
    const QString& directives = page->m_directiveChars;
    // The language markers are looked up only for the tags that take a language.
    const auto markupTag = [&](qint16 length, quint32 extra) {
        return new CHtmlTag(
            line, pos, length, map, ServerLanguagesAt(context).page, flags | extra, directives);
    };
    const QChar next = context.At(pos + 1);
    CSyntaxTag* made = nullptr;
    bool plainStartTag = false;
    bool doctype = false;
    if (StartsNoSpecialName(next)) {
        made = markupTag(0, 0);
        plainStartTag = true;
    } else if (next == u'!') {
        // Longer texts are tested before their prefixes, here and below: "<![" first would swallow
        // "<![CDATA[", and "<#" would swallow "<#--".
        if (At(context, u"<!--", Case::Exact))
            made = new CHtmlCommentTag(line, pos);
        else if (At(context, u"<![CDATA[", Case::Any))
            made = new CCDataTag(line, pos);
        else if (At(context, u"<![", Case::Any))
            made = new CMarkedSectionTag(line, pos);
        else if ((doctype = At(context, u"<!DOCTYPE", Case::Any)))
            made = new CDoctypeTag(line, pos);
        else
            made = markupTag(1, 0);
    } else if (At(context, u"<#--", Case::Exact)) {
        made = new CTemplateCommentTag(line, pos);
    } else if (next == u'#') {
        made = markupTag(0, KeepCase);
    } else if (At(context, u"</#", Case::Exact)) {
        made = new CHtmlEndTag(line, pos, map, flags | KeepCase);
    } else if (next == u'@') {
        made = markupTag(0, ByPrefix);
    } else if (At(context, u"</@", Case::Exact)) {
        made = new CHtmlEndTag(line, pos, map, flags | ByPrefix);
    } else if (At(context, u"<%@", Case::Exact)) {
        made = new CServerDirectiveTag(line, pos, 3, u"<%@"_s);
    } else if (At(context, u"<% @", Case::Exact)) {
        made = new CServerDirectiveTag(line, pos, 4, u"<% @"_s);
    } else if (next == u'%' && MapHas(map, u"<%")) {
        // The two directive openers were taken above whatever the map holds. A "<%" that the map
        // lacks matches none of the later tests and ends as a plain start tag.
        made = MakeServerBlock(context, ServerLanguagesAt(context), map);
    } else if (At(context, u"<?IMPORT", Case::Any)) {
        made = markupTag(1, 0);
    } else if (next == u'?' && MapHas(map, u"<?")) {
        made = new CPhpScriptTag(line, pos, map);
    } else if (next == u'?' && MapHas(map, u"<PRE")) {
        made = new CProcessingInstructionTag(line, pos);
    } else if (At(context, u"<SCRIPT", Case::Any)) {
        static const CSharedText scriptEnd(u"</SCRIPT>");
        made = new CScriptBlockTag(line, pos, 7, map, flags, scriptEnd);
    } else if (At(context, u"<STYLE", Case::Any)) {
        made = new CStyleBlockTag(line, pos, 7, map, flags);
    } else if (At(context, u"<lxslt:script", Case::Any)) {
        made = new CScriptBlockTag(line, pos, 13, map, flags, u"</lxslt:script"_s);
    } else if (At(context, u"<msxsl:script", Case::Any)) {
        made = new CScriptBlockTag(line, pos, 13, map, flags, u"</msxsl:script"_s);
    } else if (At(context, u"<SERVER", Case::Any) && MapHas(map, u"<SERVER")) {
        made = new CScriptBlockTag(line, pos, 7, map, flags, u"</SERVER>"_s);
    } else if (At(context, u"<WEBACCESS", Case::Any) && MapHas(map, u"<WEBACCESS")) {
        made = new CScriptBlockTag(line, pos, 7, map, flags, u"</WEBACCESS>"_s);
    } else if (At(context, u"<PRE ", Case::Any)
        || (At(context, u"<PRE>", Case::Any) && MapHas(map, u"<PRE"))) {
        // "<PRE " comes here without asking the map, "<PRE>" only when the map has the name.
        // "<PREFIX" matches neither and becomes a plain start tag.
        made = new CPreBlockTag(line, pos, map);
    } else if (next == u'/') {
        made = new CHtmlEndTag(line, pos, map, flags);
    } else {
        made = markupTag(0, 0);
        plainStartTag = true;
    }
    InsertAndScan(page, made, context);
    if (doctype)
        LanguageSiteOf(context.m_editor).SetNamedTagRef(u"<!DOCTYPE"_s, made);
    if (plainStartTag)
        page->NoteMarkupTag(made);
}
