#pragma once

#include "languages/SharedText.h"
#include "languages/html/HtmlMarkupTags.h"

// The regions a page's "<" dispatcher opens whose content is not markup:
// script, style and preformatted blocks (start tags that open their region at
// their ">"), the server-side blocks of ASP, JSP and PHP pages (whose opener
// is scanned by the tag itself), and the comment-like regions (markup
// comments, CDATA and marked sections, document types, processing
// instructions, template comments, server directives, JSP comments).
// Owned by the tag chain; UI thread only.

// The script languages of a script block.
enum class ScriptBlockLanguage { JavaScript = 0, VBScript = 1, Php = 2 };

// "<SCRIPT" (and the script tags of XSLT and server pages): its code region
// is scanned in the language its "language" or "lang" attribute names.
class CScriptBlockTag : public CHtmlTag {
public:
    static const platform::RuntimeClass classCScriptBlockTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCScriptBlockTag; }

    CScriptBlockTag(CTextLine* line, int column, qint16 textLength, const CKeywordMap* nameMap,
        quint32 tagFlags, CSharedText endText);

    CSyntaxTag* CreateCloseTag(CScanContext& context, bool atInnerClose) override;
    bool OnAttribute(CScanSite* editor, QStringView name, QStringView value) override;
    bool OnAttributeAt(CScanContext& context, int, QStringView name, QStringView value) override;
    void OnAttributeValue(CScanSite* editor, CSyntaxTag* at) override;
    QString GetEndText() const override { return m_endText; }
    int RegionKey() const override { return CHtmlTag::RegionKey() ^ (int(m_language) << 24); }
    // Its close takes the language from the whole text of the start tag.
    bool CloseReadsTextInside() const override { return true; }

    CSharedText m_endText;
    // The language of the region the tag opened at its ">"; without one the
    // first language, as a scan from the top leaves it.
    ScriptBlockLanguage m_language = ScriptBlockLanguage::JavaScript;
    // The language the last language attribute the scans met named: a value
    // that changes it recolours the block.
    ScriptBlockLanguage m_attributeLanguage = ScriptBlockLanguage::JavaScript;

protected:
    void OnNoRegionOpened() override { m_language = ScriptBlockLanguage::JavaScript; }

private:
    // The language the start tag's attributes give, read again from its text
    // at its ">" so that the block's language never depends on which of its
    // lines was scanned last.
    ScriptBlockLanguage LanguageFromText(CScanContext& context) const;
};

// "<STYLE": the style sheet is scanned with the JavaScript rules, without
// the script background.
class CStyleBlockTag : public CHtmlTag {
public:
    static const platform::RuntimeClass classCStyleBlockTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCStyleBlockTag; }

    CStyleBlockTag(
        CTextLine* line, int column, qint16 textLength, const CKeywordMap* nameMap, quint32 tagFlags);

    CSyntaxTag* CreateCloseTag(CScanContext& context, bool atInnerClose) override;
    bool OnAttribute(CScanSite*, QStringView, QStringView) override { return false; }
    bool OnAttributeAt(CScanContext&, int, QStringView, QStringView) override { return false; }
    void OnAttributeValue(CScanSite*, CSyntaxTag*) override { }
    QString GetEndText() const override { return m_endText; }

    CSharedText m_endText;
};

// "<PRE": its text stays plain and keeps its indentation.
class CPreBlockTag : public CHtmlTag {
public:
    static const platform::RuntimeClass classCPreBlockTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCPreBlockTag; }

    CPreBlockTag(CTextLine* line, int column, const CKeywordMap* nameMap);

    CSyntaxTag* CreateCloseTag(CScanContext& context, bool atInnerClose) override;
    bool ShouldReindent(QStringView, int, QChar) override { return true; }
    int GetIndent(CScanSite*, const CTextPos*, CTextLine*, bool, QChar) override { return -1; }
    QString GetEndText() const override { return m_endText; }

    CSharedText m_endText;
};

// The server-side blocks: each colours its opener, closes at once and opens
// the code region of its language.
class CServerBlockTag : public CHtmlTag {
public:
    static const platform::RuntimeClass classCServerBlockTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCServerBlockTag; }

    CServerBlockTag(CTextLine* line, int column, qint16 textLength, const CKeywordMap* nameMap,
        int serverLanguage, CSharedText endText);

    int GetIndent(
        CScanSite* editor, const CTextPos* pos, CTextLine* line, bool noRedirect, QChar typedChar) override;
    QString GetEndText() const override { return m_endText; }

    CSharedText m_endText;

protected:
    // Colours the opener's characters and closes this tag after them, where
    // the code region then opens.
    void ScanOpener(CScanContext& context, int openerLength, ColorClassId openerClass);
};

// "<?" of a PHP page.
class CPhpScriptTag : public CServerBlockTag {
public:
    static const platform::RuntimeClass classCPhpScriptTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCPhpScriptTag; }

    CPhpScriptTag(CTextLine* line, int column, const CKeywordMap* nameMap);
    void Scan(CScanContext& context, bool atOwnStart) override;

    QString m_openText;
};

// "<%" of an ASP page: VBScript or JavaScript by the page's server language.
class CAspScriptTag : public CServerBlockTag {
public:
    static const platform::RuntimeClass classCAspScriptTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCAspScriptTag; }

    CAspScriptTag(CTextLine* line, int column, const CKeywordMap* nameMap, int serverLanguage);
    void Scan(CScanContext& context, bool atOwnStart) override;
};

// "<%" of a JSP page, with its comment and expression forms.
class CJspScriptTag : public CServerBlockTag {
public:
    static const platform::RuntimeClass classCJspScriptTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCJspScriptTag; }

    CJspScriptTag(CTextLine* line, int column, const CKeywordMap* javaMap);
    void Scan(CScanContext& context, bool atOwnStart) override;
};

// A region coloured "comment" from its opener to its end; the kinds differ
// in their opener's length, their end and whether "name=value" pairs inside
// reach the page (a tab width in a comment).
class CMarkupCommentTag : public CSyntaxTag {
public:
    static const platform::RuntimeClass classCMarkupCommentTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCMarkupCommentTag; }

    enum class Kind {
        HtmlComment,
        CData,
        MarkedSection,
        Doctype,
        ProcessingInstruction,
        TemplateComment,
        JspComment
    };

    CMarkupCommentTag(Kind kind, CTextLine* line, int column, qint16 textLength);

    void Scan(CScanContext& context, bool atOwnStart) override;
    int MatchEnd(CScanContext& context) override;
    CSyntaxTag* CreateCloseTag(CScanContext& context, bool atInnerClose) override;
    bool OnAttribute(CScanSite* editor, QStringView name, QStringView value) override;
    bool IsOutsideOpening(const CTextLine*, int) const override { return false; }
    bool IsNestedOpen(CScanContext& context, int value) override;
    int GetIndent(
        CScanSite* editor, const CTextPos* pos, CTextLine* line, bool noRedirect, QChar typedChar) override;
    int RegionKey() const override { return int(m_kind); }
    // Comments that pass their "name=value" pairs on may set the page's
    // language on a later line.
    bool EndDependsOnText() const override { return PassesAttributes(); }

    Kind m_kind;

protected:
    int OpenerLength(CScanContext& context) const;
    bool PassesAttributes() const noexcept
    {
        return m_kind == Kind::HtmlComment || m_kind == Kind::ProcessingInstruction;
    }
    void ScanComment(CScanContext& context, bool atOwnStart);
};

class CHtmlCommentTag : public CMarkupCommentTag {
public:
    CHtmlCommentTag(CTextLine* line, int column)
        : CMarkupCommentTag(Kind::HtmlComment, line, column, 4)
    {
    }
};

class CCDataTag : public CMarkupCommentTag {
public:
    CCDataTag(CTextLine* line, int column)
        : CMarkupCommentTag(Kind::CData, line, column, 9)
    {
    }
};

class CMarkedSectionTag : public CMarkupCommentTag {
public:
    CMarkedSectionTag(CTextLine* line, int column)
        : CMarkupCommentTag(Kind::MarkedSection, line, column, 3)
    {
    }
};

class CDoctypeTag : public CMarkupCommentTag {
public:
    CDoctypeTag(CTextLine* line, int column)
        : CMarkupCommentTag(Kind::Doctype, line, column, 4)
    {
    }
};

class CProcessingInstructionTag : public CMarkupCommentTag {
public:
    CProcessingInstructionTag(CTextLine* line, int column)
        : CMarkupCommentTag(Kind::ProcessingInstruction, line, column, 4)
    {
    }
};

class CTemplateCommentTag : public CMarkupCommentTag {
public:
    CTemplateCommentTag(CTextLine* line, int column)
        : CMarkupCommentTag(Kind::TemplateComment, line, column, 4)
    {
    }
};

// "<%--" of a JSP page: ends with "--%>", which is coloured as comment too.
class CJspCommentTag : public CMarkupCommentTag {
public:
    CJspCommentTag(CTextLine* line, int column)
        : CMarkupCommentTag(Kind::JspComment, line, column, 0)
    {
    }
};

// "<%@" and "<% @" directives: coloured as comments on the script
// background; their "name=value" pairs reach the page (the language).
class CServerDirectiveTag : public CSyntaxTag {
public:
    static const platform::RuntimeClass classCServerDirectiveTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCServerDirectiveTag; }

    CServerDirectiveTag(CTextLine* line, int column, qint16 textLength, QString openText);

    void Scan(CScanContext& context, bool atOwnStart) override;
    int MatchEnd(CScanContext& context) override;
    bool OnAttribute(CScanSite* editor, QStringView name, QStringView value) override;
    bool IsOutsideOpening(const CTextLine*, int) const override { return false; }
    QString GetEndText() const override { return m_endText; }
    bool EndDependsOnText() const override { return true; }

    CSharedText m_endText;
    QString m_openText;
};

// The "name=value" pairs of a comment-like region's text on this line, from
// `from` to `to`, handed to the tag's OnAttribute.
void PassAttributes(CSyntaxTag* tag, CScanContext& context, int from, int to, QStringView valueDelimiters);
