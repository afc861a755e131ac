#pragma once

#include "text/DelimiterSearch.h"
#include "text/DocumentColoring.h"
#include "text/SyntaxTag.h"

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

class CLineIndex;
class CScanSite;

// The indentation settings a language editor copies from its template.
struct CIndentOptions {
    bool indentOpenBrace = false; // a line that starts with "{" sits one level deeper
    bool indentCloseBrace = false; // a line that starts with "}" stays at the block's level
    bool indentComment = true; // comment lines take the code's level, not their own

    bool operator==(const CIndentOptions&) const = default;
};

// The script regions of a document's server-side blocks, in document order,
// each held by one reference. Entries whose tag died are skipped by the
// searches and dropped in batches, so that colouring a page with many blocks
// stays linear.
class CRegionTagList {
public:
    CRegionTagList() = default;
    CRegionTagList(const CRegionTagList&) = delete;
    CRegionTagList& operator=(const CRegionTagList&) = delete;
    ~CRegionTagList() { Clear(); }

    // Adds the tag after the last live entry before it.
    void Add(CSyntaxTag* tag);
    // The last live entry before `tag` (or the position) whose type has a bit of `typeMask`.
    CSyntaxTag* FindBefore(const CSyntaxTag* tag, quint32 typeMask) const;
    CSyntaxTag* FindBefore(CTextPos position, quint32 typeMask) const;
    int LiveCount() const;
    void Clear();

private:
    void DropDead();

    std::vector<CSyntaxTagRef*> m_refs;
    std::size_t m_liveAtLastDrop = 0;
};

// The editor as the page and script scanners see it beyond CScanSite: the
// server script language of "<%" blocks, the excluded-tag tests of HTML
// editors, the tags stored by name, the server regions, the indentation
// settings and the bracket searches of the editor core. The editor of a
// document (or the headless colouring of tests and tools) implements it
// beside CScanSite; scanners reach it with LanguageSiteOf. UI thread only.
class CLanguageSite {
public:
    CLanguageSite() = default;
    CLanguageSite(const CLanguageSite&) = delete;
    CLanguageSite& operator=(const CLanguageSite&) = delete;
    virtual ~CLanguageSite() = default;

    // 0 JavaScript, 1 VBScript, 3 Java: which block "<%" opens where no
    // language attribute of the page says otherwise (the editor's setting,
    // from its file type).
    int ServerScriptLanguage() const noexcept { return m_serverScriptLanguage; }
    void SetServerScriptLanguage(int language) noexcept { m_serverScriptLanguage = language; }
    // The places where language attributes of a page set the server
    // languages, in document order.
    CRegionTagList& LanguageMarkers() noexcept { return m_languageMarkers; }

    // Whether the text at a "<" (or at a "</" or an end text) names an
    // element that opens (closes) no nesting level. False outside HTML editors.
    virtual bool IsExcludedOpenTag(QStringView text) const;
    virtual bool IsExcludedCloseTag(QStringView text) const;
    // How the editor's bracket searches read the text.
    enum class DelimiterRules {
        Standard, // character sets, comments and strings skipped
        Html, // texts, with the excluded tags left out (and the excluded-tag tests on)
        Vrml, // "{[" and "}]" whatever the sets, "#" comments and strings skipped
    };
    // HTML editors test the shared excluded-tag lists, with the XML rule of
    // their flags, and match delimiter texts with those tags left out.
    void UseHtmlRules(quint32 tagFlags) noexcept
    {
        m_delimiterRules = DelimiterRules::Html;
        m_tagFlags = tagFlags;
    }
    void UseVrmlRules() noexcept { m_delimiterRules = DelimiterRules::Vrml; }
    DelimiterRules Rules() const noexcept { return m_delimiterRules; }

    // A tag the editor keeps by name (the page's "<!DOCTYPE").
    void SetNamedTagRef(const QString& name, CSyntaxTag* tag);
    CSyntaxTag* NamedTag(const QString& name) const;

    // A page asked for other tab widths ("tabwidth=" in a comment or a directive).
    void RequestTabWidth(int tabWidth);
    void SetTabWidthHandler(std::function<void(int)> handler) { m_tabWidthHandler = std::move(handler); }

    CRegionTagList& RegionTags() noexcept { return m_regions; }

    const CIndentOptions& IndentOptions() const noexcept { return m_indent; }
    void SetIndentOptions(const CIndentOptions& options) noexcept { m_indent = options; }
    const CLexicalRules& LexicalRules() const noexcept { return m_lexical; }
    void SetLexicalRules(const CLexicalRules& rules) { m_lexical = rules; }
    // The editor's bracket pairs: the character at index i of the open set
    // pairs with the one at index i of the close set.
    void SetDelimiterSets(const QString& open, const QString& close)
    {
        m_openDelimiters = open;
        m_closeDelimiters = close;
    }
    const QString& OpenDelimiters() const noexcept { return m_openDelimiters; }
    const QString& CloseDelimiters() const noexcept { return m_closeDelimiters; }

    // ---- the editor core's bracket searches ----
    // Backwards from `start` for the open character that leaves `counter`
    // (in/out) at 0; with `characterSets` false an HTML editor matches texts
    // with its excluded tags left out.
    virtual bool FindOpenDelimiter(CLineIndex& lines, QStringView openSet, QStringView closeSet,
        CTextPos& out, CTextPos start, int& counter, bool characterSets);
    virtual bool FindCloseDelimiterForward(CLineIndex& lines, QStringView openText, QStringView closeText,
        CTextPos from, CTextPos& out, int& count);
    // The partner of a bracket character: an opener of the open set is
    // matched forwards (`out` just after its closer); any other character
    // backwards as a closer (`out` at its opener).
    bool FindMatchingDelimiter(CLineIndex& lines, QChar delimiter, CTextPos start, CTextPos& out, int count);
    // Where a template reference that starts at `start` ends: its word
    // characters (with `extraChars`), "." and further words, and bracketed
    // parts on the same line.
    bool FindReferenceEnd(CLineIndex& lines, CTextPos start, CTextPos& out, QStringView extraChars);

private:
    int m_serverScriptLanguage = 0;
    DelimiterRules m_delimiterRules = DelimiterRules::Standard;
    quint32 m_tagFlags = 0;
    QHash<QString, CTagHandle> m_namedTags;
    std::function<void(int)> m_tabWidthHandler;
    CRegionTagList m_regions;
    CRegionTagList m_languageMarkers;
    CIndentOptions m_indent;
    CLexicalRules m_lexical;
    QString m_openDelimiters = QStringLiteral("{");
    QString m_closeDelimiters = QStringLiteral("}");
};

// The language services of a scan's editor: the site itself when it is a
// language site, else those kept for the document's root tag (an editor's
// document); a site without a root gets a shared default whose state no
// document relies on.
CLanguageSite& LanguageSiteOf(CScanSite* site);
// The services kept for a document's root tag, made on first use; the editor
// that builds the root configures them.
CLanguageSite& LanguageSiteOfRoot(CSyntaxTag& root);

// A document coloured by one of the web or script languages, headless: the
// colouring state and the language services in one object. Tests, tools and
// benchmarks use it; an editor view may use it for its document. The
// language site is destroyed after the colouring (and with it the tags the
// named and region lists hold). UI thread only.
class CLanguageColoring : public CLanguageSite, public CDocumentColoring {
public:
    explicit CLanguageColoring(CLineIndex& lines)
        : CDocumentColoring(lines)
    {
    }
};
