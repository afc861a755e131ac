#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/Variant.h"

#include <QString>
#include <cstdint>

class CEditorMultiDocTemplate;
struct CTemplateTabSettings;

// A document kind as scripts see it: the rules by which its editors colour,
// match brackets and indent (comment texts, bracket pairs, quotes, keyword
// characters and expressions, colouring expressions, tab settings). It keeps
// only the kind's file type ("html") and finds the kind again through the main
// window at every call, so an object whose kind has gone reads "" and FALSE
// and changes nothing. Rules take effect for editors that set up their
// colouring afterwards; tab settings reach the open editors at once.
// User-interface thread.
class CXDocumentTemplate final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXDocumentTemplate;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXDocumentTemplate; }
    const platform::MemberTable& DispatchMembers() const override;

    CXDocumentTemplate() = default;
    CXDocumentTemplate(QString fileType, QString fileTypeName);
    // The object of a kind: its filter extension without the dot and its File New name.
    static platform::Variant ObjectFor(const CEditorMultiDocTemplate& editorTemplate);

    // The kind of a file type, asked of the main window; null without one.
    static CEditorMultiDocTemplate* FindTemplate(const QString& fileType);

    QString GetType() const { return QStringLiteral("DocumentTemplate"); }
    QString GetSpecialKeywordCharacters() const;
    void SetSpecialKeywordCharacters(QString text);
    QString GetSpecialKeywordExpression() const;
    void SetSpecialKeywordExpression(QString text);
    bool GetLispStyleSmartIndent() const;
    void SetLispStyleSmartIndent(bool value);
    bool GetSpecialKeywordProgramAnchored() const;
    void SetSpecialKeywordProgramAnchored(bool value);
    QString GetSpecialKeywordExpression2() const;
    void SetSpecialKeywordExpression2(QString text);
    bool GetSpecialKeywordProgramAnchored2() const;
    void SetSpecialKeywordProgramAnchored2(bool value);
    bool GetXmlRules() const;
    void SetXmlRules(bool value);
    QString GetStringEscapeChar() const;
    void SetStringEscapeChar(QString text);
    bool GetLockOpenFiles() const;
    void SetLockOpenFiles(bool value);
    bool GetSpellcheckAll() const;
    void SetSpellcheckAll(bool value);
    QString GetScriptFolder() const;
    void SetScriptFolder(QString name);
    std::int32_t GetTabWidth() const;
    void SetTabWidth(std::int32_t value);
    std::int32_t GetAutoIndentOption() const;
    void SetAutoIndentOption(std::int32_t value);
    bool GetIndentOpenBrace() const;
    void SetIndentOpenBrace(bool value);
    bool GetIndentComment() const;
    void SetIndentComment(bool value);
    bool GetIndentCaseLabels() const;
    void SetIndentCaseLabels(bool value);
    std::int32_t GetIndentWidth() const;
    void SetIndentWidth(std::int32_t value);
    bool GetUseSpacesForIndent() const;
    void SetUseSpacesForIndent(bool value);
    bool GetUseSpacesForTab() const;
    void SetUseSpacesForTab(bool value);
    bool GetIndentCloseBrace() const;
    void SetIndentCloseBrace(bool value);
    std::int32_t GetBackgroundColorFlag() const;
    void SetBackgroundColorFlag(std::int32_t value);
    platform::Variant GetVelocityTagRules() const;
    void SetVelocityTagRules(platform::Variant value);
    bool SetDelimiters(QString open, QString close);
    bool SetEolComment(QString text, platform::Variant unused);
    bool SetMultilineComment(QString open, QString close, platform::Variant nest);
    platform::Variant GetSmartKeysList();
    QString GetStartDelimiters() const;
    QString GetEndDelimiters() const;
    QString GetEolComment() const;
    QString GetMultilineStartComment() const;
    QString GetMultilineEndComment() const;
    QString GetFileType() const { return m_fileType; }
    QString GetFileTypeName() const { return m_fileTypeName; }
    void SyntaxColorQuotes(bool doubleQuotes, bool singleQuotes, platform::Variant spanLines);
    platform::Variant GetCallbackFolder() const;
    bool AddSyntaxColorExpression(QString name, QString expression, QString color, platform::Variant anchored,
        platform::Variant secondName, platform::Variant secondColor);
    platform::Variant GetUserCallbackFolder() const;
    void AddTabView(QString title, QString kind, platform::Variant setting, platform::Variant typeName,
        platform::Variant configuration);
    bool IsPublic() const;
    QString GetProperty(platform::Variant, platform::Variant) const { return {}; }

private:
    CEditorMultiDocTemplate* Template() const { return FindTemplate(m_fileType); }
    using TabField = int CTemplateTabSettings::*;
    // No kind: the program-wide setting.
    std::int32_t GetTab(TabField field) const;
    // Out of range, no kind or no change: nothing happens. Otherwise the
    // kind's editors take the new settings and they are saved with the kind.
    void SetTab(TabField field, std::int32_t value, int lowest, int highest);
    void SetTabFlag(TabField field, bool value);

    QString m_fileType;
    QString m_fileTypeName;
};
