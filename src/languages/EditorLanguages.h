#pragma once

#include <QString>
#include <QStringView>
#include <memory>
#include <optional>

class CEditorMultiDocTemplate;
class CSyntaxTag;

// What a language editor changes of the source editor's language settings,
// and how its document is coloured, keyed by the editor's class name (the
// name document templates create views by). The editor view applies it when
// it is constructed and when it first configures colouring; the view classes
// themselves live with the editor view. Static data; any thread may read it.
struct CEditorLanguage {
    const char* editorClass;
    // False: the editor never scans; every line keeps its one plain run.
    bool colours = true;
    // Language strings that replace the source editor's defaults (none: keep them).
    std::optional<QString> blockCommentOpen;
    std::optional<QString> blockCommentClose;
    std::optional<QString> lineComment;
    std::optional<QString> openDelimiters;
    std::optional<QString> closeDelimiters;
    std::optional<bool> singleQuoteStrings;
    std::optional<bool> doubleQuoteStrings;
    // The document's root scanner when the document has no live root yet;
    // null: the template-configured scanner of the source editor.
    std::unique_ptr<CSyntaxTag> (*createRootTag)() = nullptr;
    // The same from the document's template, for editors whose scanner takes
    // settings from it (the HTML editor); null: createRootTag serves.
    std::unique_ptr<CSyntaxTag> (*createTemplateRootTag)(const CEditorMultiDocTemplate* docTemplate)
        = nullptr;
    // The context-help script under the Tools folder (F1, the help request
    // and the "Displays help for active editor" command); empty for none.
    QString contextHelpScript;
    // F1 runs the help script only while text is selected.
    bool helpKeyNeedsSelection = false;
};

// The language of an editor class, or null for a class this table does not know.
const CEditorLanguage* FindEditorLanguage(QStringView editorClass);

// The help script of the language when it exists under the Tools folder.
std::optional<QString> ContextHelpScriptPath(const CEditorLanguage& language, const QString& toolsFolder);
// Runs it as a command script; false when there is none (nothing happens then).
bool RunContextHelpScript(const CEditorLanguage& language);
