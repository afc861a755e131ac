#pragma once

#include "editor/GenericEdit.h"
#include "languages/GenericLanguageTag.h"

#include <functional>

class CEditorMultiDocTemplate;
class CSourceDoc;

// The colouring a template-configured editor gives its document: the
// generic language scanner set up from the rules of the document template
// (comments, delimiters, quotes, the string escape, special keyword characters
// and keyword expressions) with the kind's keyword map, colouring rules and
// syntax-colour script. Expressions that do not compile are left out (the
// engine reports them). UI thread only.
CGenericLanguageConfig MakeGenericLanguageConfig(const CGenericEdit::CRules& rules,
    std::shared_ptr<const CKeywordMap> keywords,
    std::vector<std::shared_ptr<const CColorRegexRule>> colorRules, std::shared_ptr<CSyntaxColorHook> hook);

// The "onSyntaxColor.script" of a document's kind, which keyword expressions
// ask how to colour what they matched (made through the languages' links);
// without a maker (or without a kind) expressions colour through the keyword
// map alone.
std::shared_ptr<CSyntaxColorHook> MakeSyntaxColorHook(
    const CEditorMultiDocTemplate* kind, CSourceDoc* document);

// Languages with keyword expressions rescan from where the enclosing region
// starts, since an expression may colour a line again from its start.
bool ForcesFullRescan(const CGenericLanguageConfig& config);

// The keyword map of a document kind: the keyword classes of the folder named
// after the kind, loaded the first time a document of the kind is coloured.
std::shared_ptr<const CKeywordMap> KindKeywords(const QString& kindName);
// Adds the keyword classes of another language's folder to the kind's map
// (the "Generator" words of a CAL template kind).
void AddKindKeywordClasses(const QString& kindName, QStringView language);
// Enters the word into the kind's keyword map in the class of that name, or
// in "quoted string" when there is none (a script's Editor.addKeyword).
void BindKindKeyword(const QString& kindName, const QString& word, const QString& className);
// The same for the kind of a generic editor, whose document's scanner is
// made again when the word is the kind's first.
void BindGenericKeyword(CGenericEdit& view, const QString& word, const QString& className);

// What the generic editor calls (through the editor's links) when it
// configures a document that has no root tag yet: the document's generic
// scanner becomes its root.
void BuildGenericScanner(CGenericEdit& view, const CGenericEdit::CRules& rules);
