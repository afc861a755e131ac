/*
 * Turns a document template's settings into a working source editor for one kind of document.
 * RulesOf copies the template's fields into a CRules; ConfigureFromTemplate keeps that copy in
 * m_rules, carries the lexical parts into m_code and then hands the view to the colouring layer.
 * This runs from OnInitialUpdate, or from a later paint when no template was there yet. Keyword
 * binding and the Help command ask for the template again each time they run.
 */
#include "editor/GenericEdit.h"

#include "base/FolderLayout.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/SourceDoc.h"
#include "editor/EditorLinks.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptCache.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

const platform::RuntimeClass CGenericEdit::classCGenericEdit { "CGenericEdit",
    platform::RuntimeClass::NotSerializable, &CSourceEdit::classCSourceEdit,
    platform::CreateRuntimeObject<CGenericEdit> };
static const platform::RegisterRuntimeClass registerGenericEdit(CGenericEdit::classCGenericEdit);

void CGenericEdit::BindKeyword(const QString& word, const QString& className)
{
    const auto& bindKeyword = EditorLinks().bindKeyword;
    // Without a template there is no document list to colour again, so nothing is bound either; an
    // empty word or an unset link also ends here.
    if (word.isEmpty() || !EditorTemplate() || !bindKeyword)
        return;
    bindKeyword(*this, word, className);
    // The kind's documents share its keywords: each of them colours again.
    for (CDocument* each : EditorTemplate()->DocumentList()) {
        // Documents that are not source documents fail the cast and are passed over.
        if (auto* document = dynamic_cast<CSourceDoc*>(each))
            document->TextModel().RecolorLines(0, document->TextModel().LineCount() - 1);
    }
}

CGenericEdit::CRules CGenericEdit::RulesOf(const CEditorMultiDocTemplate& editorTemplate)
{
    CRules rules;
    rules.kindName = editorTemplate.kindName;
    rules.lispIndent = editorTemplate.lispSmartIndent;
    rules.doubleQuoteStrings = editorTemplate.colorDoubleQuotes;
    rules.singleQuoteStrings = editorTemplate.colorSingleQuotes;
    rules.stringsSpanLines = editorTemplate.stringsSpanLines;
    rules.escapeChar = editorTemplate.stringEscape;
    rules.specialKeywordChars = editorTemplate.specialKeywordChars;
    rules.xmlRules = editorTemplate.xmlRules;
    rules.commentsNest = editorTemplate.multiLineCommentsNest;
    rules.specialKeywordExpression = editorTemplate.specialKeywordExpression;
    rules.specialKeywordAnchored = editorTemplate.specialKeywordAnchored;
    rules.secondKeywordExpression = editorTemplate.secondKeywordExpression;
    rules.secondExpressionAnchored = editorTemplate.secondExpressionAnchored;
    rules.blockCommentOpen = editorTemplate.multiLineCommentStart;
    rules.blockCommentClose = editorTemplate.multiLineCommentEnd;
    rules.lineComment = editorTemplate.endOfLineComment;
    rules.openDelimiters = editorTemplate.blockStart;
    rules.closeDelimiters = editorTemplate.blockEnd;
    rules.spellCheckAll = editorTemplate.spellCheckAll;
    return rules;
}

CGenericEdit::CGenericEdit() = default;

void CGenericEdit::OnInitialUpdate()
{
    // The rules go in before the base class's initial update, so that it already finds them in
    // m_code.
    ConfigureFromTemplate();
    CSourceEdit::OnInitialUpdate();
}

void CGenericEdit::ConfigureFromTemplate()
{
    // Once configured, the view keeps its copy of the rules: a template changed later does not
    // reach it through this method.
    if (IsConfigured())
        return;
    CEditorMultiDocTemplate* editorTemplate = EditorTemplate();
    // The view stays unconfigured here, which is what lets paintEvent try again.
    if (!editorTemplate)
        return;
    // m_rules has to be filled before the link is called below: the builder is given only the
    // view, and Rules() is where the view offers them.
    m_rules = RulesOf(*editorTemplate);
    const CRules& rules = m_rules;
    m_code.nestingIndent = rules.lispIndent;
    m_code.lexical.doubleQuoteStrings = rules.doubleQuoteStrings;
    m_code.lexical.singleQuoteStrings = rules.singleQuoteStrings;
    // A template with no escape character leaves the one m_code already has.
    if (!rules.escapeChar.isNull())
        m_code.lexical.escapeChar = rules.escapeChar;
    m_code.lexical.blockCommentOpen = rules.blockCommentOpen;
    m_code.lexical.blockCommentClose = rules.blockCommentClose;
    m_code.lexical.lineComment = rules.lineComment;
    m_code.delimiters = { rules.openDelimiters, rules.closeDelimiters };
    // The colouring layer builds the document's generic scanner from the
    // rules; without it the kind's text shows uncoloured.
    if (const auto& buildGenericScanner = EditorLinks().buildGenericScanner)
        buildGenericScanner(*this);
    SetConfigured();
}

bool CGenericEdit::OnCommand(int id)
{
    if (id != HelpCommand)
        return CSourceEdit::OnCommand(id);
    // The kind's own help script, else the editor's help.
    CEditorMultiDocTemplate* editorTemplate = EditorTemplate();
    QString extension = editorTemplate ? editorTemplate->FilterExtension() : QString();
    if (extension.startsWith(u'.'))
        extension.remove(0, 1);
    // An extension of ".abc" loses its dot and gives Help/abcContextHelp.script under the tools
    // folder. An empty one is refused below, since the path would then name no kind.
    const QString script = GetToolsFolder() + u"/Help/"_s + extension + u"ContextHelp.script"_s;
    if (!extension.isEmpty() && QFileInfo::exists(script)) {
        RunDoCommand(script, 0);
        return true;
    }
    return CSourceEdit::OnCommand(id);
}

std::optional<CCommandState> CGenericEdit::UpdateCommand(int id)
{
    // Answered without looking for a script, because OnCommand has the base class to fall back on.
    if (id == HelpCommand)
        return CCommandState {};
    return CSourceEdit::UpdateCommand(id);
}

void CGenericEdit::paintEvent(QPaintEvent* event)
{
    if (!IsConfigured())
        ConfigureFromTemplate();
    CSourceEdit::paintEvent(event);
}
