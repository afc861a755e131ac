#pragma once

#include "editor/SourceEdit.h"

#include <functional>

// The editor view of the document kinds that users and scripts define
// themselves: a source editor that takes its comment, delimiter, string,
// escape and keyword rules from its document template, and has the
// colouring layer build the generic scanner from them the first time the
// document has none. Created by class name for the custom kinds; UI thread.
class CGenericEdit : public CSourceEdit {
    Q_OBJECT

public:
    static const platform::RuntimeClass classCGenericEdit;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCGenericEdit; }

    static constexpr int HelpCommand = 40180;

    // The rules a generic scanner is built from, as the template gives them.
    struct CRules {
        QString kindName;
        QString blockCommentOpen, blockCommentClose, lineComment;
        QString openDelimiters, closeDelimiters;
        bool lispIndent = false;
        bool doubleQuoteStrings = true, singleQuoteStrings = true;
        bool stringsSpanLines = false;
        QChar escapeChar;
        QString specialKeywordChars;
        bool xmlRules = false;
        bool commentsNest = false;
        QString specialKeywordExpression;
        bool specialKeywordAnchored = false;
        QString secondKeywordExpression;
        bool secondExpressionAnchored = false;
        bool spellCheckAll = false;
    };
    // The rules a document template gives its kind.
    static CRules RulesOf(const CEditorMultiDocTemplate& editorTemplate);

    CGenericEdit();

    void OnInitialUpdate() override;
    void ConfigureFromTemplate() override;
    const CRules& Rules() const noexcept { return m_rules; }
    bool OnCommand(int id) override;
    std::optional<CCommandState> UpdateCommand(int id) override;
    // WM_IDE_ADD_KEYWORD (the word, the class name): every view of the kind
    // shares the map; this view's document colours again.
    void BindKeyword(const QString& word, const QString& className) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CRules m_rules;
};
