#pragma once

#include "languages/HelpScriptEdit.h"
#include "languages/HtmlEditWords.h"

#include <memory>

class CEditorMultiDocTemplate;
class CKeywordMap;
class CSyntaxTag;

// The editor views of HTML-family pages, JavaScript, VBScript and VRML
// files: source editors with their language's bracket sets that give a
// document without a scanner the language's root scanner when they are
// configured. The HTML editor takes its tag rules from its template and
// matches "<" with ">" as texts, leaving out the tags that nest nothing; the
// VRML editor matches braces and brackets outside strings and "#" comments.
// Created by class name from their document templates; UI thread only.

// What the four views share: their language's context-help script, and
// words that scripts bind into the language's keywords.
class CLanguageEdit : public CHelpScriptEdit {
    Q_OBJECT

public:
    // A word a script sends (WM_IDE_ADD_KEYWORD: the word, the colour class
    // name) joins the language's keyword map in the class of that name, or in
    // "quoted string" when there is none; every editor of the language shares
    // the map, and this view's document colours again.
    void BindKeyword(const QString& word, const QString& className) override;
    // Colouring is configured before the view first shows.
    void OnInitialUpdate() override;

protected:
    // The keyword map the language's words are bound into.
    virtual CKeywordMap& BoundKeywords() const = 0;
    // Configures the view once it has its template: the document gets the
    // root that `make` builds when it has none yet.
    void ConfigureWithRoot(std::unique_ptr<CSyntaxTag> (*make)(const CEditorMultiDocTemplate*));
    // The key ("." unless given) runs the language's member completion
    // script (a path below the Tools folder) unless the kind has its own
    // handler for the key, or the user switched it off: it is registered as
    // a script's smart key is, with the switch stored for the kind.
    void RegisterMemberCompletion(
        QStringView script, const QString& keyText, const QString& key = QStringLiteral("."));
};

class CHtmlEdit : public CLanguageEdit {
    Q_OBJECT

public:
    static const platform::RuntimeClass classCHtmlEdit;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCHtmlEdit; }
    CKeywordMap& BoundKeywords() const override;

    CHtmlEdit();

    void ConfigureFromTemplate() override;
    std::unique_ptr<CBracketSearch> BracketSearch() const override;
    // The outline request folds the page's elements in this editor alone.
    bool OutlinesHtml() const override { return true; }
    // Adds "Open this document in the visual editor" (OpenInVisualEditor.h).
    bool OnCommand(int id) override;
    std::optional<CCommandState> UpdateCommand(int id) override;

    // The next word for the spelling checker (see NextHtmlSpellWord), its
    // length with the position moved to its start; 0 at the document end.
    int NextWordStart(CTextPos& position, const CSpellingOptions& options);

    quint32 TagFlags() const noexcept { return m_tagFlags; }

private:
    // A page's "tabwidth=" (in a comment or a directive) sets this view's tab width.
    void ListenForTabWidths();

    quint32 m_tagFlags = 0; // 1: XML rules
};

class CJScriptEdit : public CLanguageEdit {
    Q_OBJECT

public:
    static const platform::RuntimeClass classCJScriptEdit;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCJScriptEdit; }
    CKeywordMap& BoundKeywords() const override;

    CJScriptEdit();
    void ConfigureFromTemplate() override;
};

class CVBScriptEdit : public CLanguageEdit {
    Q_OBJECT

public:
    static const platform::RuntimeClass classCVBScriptEdit;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCVBScriptEdit; }
    CKeywordMap& BoundKeywords() const override;

    CVBScriptEdit();
    void ConfigureFromTemplate() override;
};

class CVrmlEdit : public CLanguageEdit {
    Q_OBJECT

public:
    static const platform::RuntimeClass classCVrmlEdit;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCVrmlEdit; }
    CKeywordMap& BoundKeywords() const override;

    CVrmlEdit();
    void ConfigureFromTemplate() override;
    std::unique_ptr<CBracketSearch> BracketSearch() const override;
};
