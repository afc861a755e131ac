#pragma once

#include "text/SyntaxTag.h"

#include <QString>
#include <memory>
#include <vector>

class CColorRegexRule;
class CKeywordMap;
class CRegexProgram;
class CSyntaxColorHook;
struct CSyntaxColorAnswer;

// What a template-configured language colours: comments, quotes, keywords,
// keyword expressions with their script hook, and colouring rules. The
// document template fills it; the texts are copies, the keyword map, the
// compiled expressions, the rules and the hook are shared with the template
// and its views, which outlive the document's tags.
struct CGenericLanguageConfig {
    QString blockCommentOpen;
    QString blockCommentClose;
    QString lineComment;
    bool nestedComments = false;
    QString startDelimiters; // characters that open an indent
    QString endDelimiters; // characters that close one
    bool colorSingleQuotes = false;
    bool colorDoubleQuotes = false;
    bool thirdFlag = false; // kept with the other settings; nothing reads it
    QString specialKeywordChars; // counted as word characters in keywords; a blank allows two-word keywords
    std::shared_ptr<const CKeywordMap> keywords;
    bool stringsSpanLines = false;
    std::shared_ptr<const CRegexProgram> firstExpression;
    bool firstAnchored = false;
    std::shared_ptr<const CRegexProgram> secondExpression;
    bool secondAnchored = false;
    std::vector<std::shared_ptr<const CColorRegexRule>> rules;
    // The template's string escape character: the escape rule skips it and
    // the character after it. None (0): no escape rule.
    QChar escapeChar;
    std::shared_ptr<CSyntaxColorHook> hook; // the template's onSyntaxColor script, when scripting runs
};

// The root scanner of template-configured languages. Its rule table holds the
// rules the configuration asks for, in a fixed order; a scan tries them in
// turn at each position until one succeeds, and the last rule always moves
// on, so every scan ends at the line end. Created once per document as its
// root tag. UI thread only.
class CGenericLanguageTag : public CSyntaxTag {
public:
    static const platform::RuntimeClass classCGenericLanguageTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCGenericLanguageTag; }

    explicit CGenericLanguageTag(const CGenericLanguageConfig& config, CTextLine* line = nullptr,
        int column = 0, qint16 textLength = 0);

    void Scan(CScanContext& context, bool atOwnStart) override;
    bool NeedsLineStart() const override { return m_multiWord; }
    bool ShouldReindent(QStringView lineText, int firstNonBlank, QChar typedChar) override;
    int MatchEnd(CScanContext&) override { return -1; }
    int GetIndent(
        CScanSite* editor, const CTextPos* pos, CTextLine* line, bool noRedirect, QChar typedChar) override;

    int RuleCount() const noexcept { return m_ruleCount; }

    // A keyword expression with its hook: colours the matched word as the
    // script or the keyword map says. False when it did not apply; an
    // expression that ran out of time sets `suspended`.
    bool RunSyntaxColorScript(
        bool anchored, const CRegexProgram* expression, CScanContext& context, bool* suspended = nullptr);

private:
    using Rule = bool (CGenericLanguageTag::*)(CScanContext&);
    static constexpr int MaxRules = 10;

    void AddRule(Rule rule) { m_rules[m_ruleCount++] = rule; }
    bool RegexRules(CScanContext& context);
    bool EscapeRule(CScanContext& context);
    bool FirstExpression(CScanContext& context);
    bool SecondExpression(CScanContext& context);
    bool LineCommentRule(CScanContext& context);
    bool BlockCommentRule(CScanContext& context);
    bool PlainWordRule(CScanContext& context);
    bool ExtendedWordRule(CScanContext& context);
    bool SingleQuoteTagRule(CScanContext& context);
    bool DoubleQuoteTagRule(CScanContext& context);
    bool SingleQuoteInlineRule(CScanContext& context);
    bool DoubleQuoteInlineRule(CScanContext& context);
    bool AdvanceRule(CScanContext& context);

    bool QuoteTag(CScanContext& context, QChar quote);
    bool QuoteInline(CScanContext& context, QChar quote);
    bool IsKeywordChar(QChar c) const noexcept;
    int WordEnd(const CScanContext& context, int from) const noexcept;
    void ColorIfKeyword(CScanContext& context, int start, int end);
    // Colours as a script's answer says; false when it coloured and created nothing.
    bool ApplyAnswer(CScanContext& context, const CSyntaxColorAnswer& answer, int start, int matchEnd);

    void ComputeQuickAdvance();

    CGenericLanguageConfig m_config;
    bool m_multiWord = false;
    // For characters below 128: true when no rule but the last can apply
    // there, so the scan steps over them at once (all false while regular
    // expressions, which may start anywhere, are among the rules).
    bool m_quickAdvance[128] = {};
    // Keyword expressions that ran out of time are not tried again.
    bool m_firstSuspended = false;
    bool m_secondSuspended = false;
    Rule m_rules[MaxRules] = {};
    int m_ruleCount = 0;
};
