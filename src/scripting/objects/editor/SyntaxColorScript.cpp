#include "scripting/objects/editor/SyntaxColorScript.h"

#include "base/ScriptArguments.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/SourceDoc.h"
#include "languages/SyntaxColorHook.h"
#include "languages/TemplateLanguage.h"
#include "platform/PathHelpers.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptCache.h"
#include "scripting/objects/editor/CustomMetaTag.h"
#include "scripting/objects/editor/Editor.h"
#include "scripting/objects/editor/FindData.h"
#include "scripting/objects/values/Array.h"
#include "scripting/objects/values/Association.h"

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// One colour of an answer: an association's key names the class, its value
// the length.
std::optional<CColorAssociation> ColorOf(const Variant& value)
{
    const auto* association = VariantToObjectOf<CXAssociation>(value, CXAssociation::classCXAssociation);
    if (!association)
        return std::nullopt;
    return CColorAssociation { VariantToString(association->GetKey()),
        VariantToInt(association->GetValue(), 0) };
}

// The editor object of the document's first view, or empty.
Variant EditorArgument(CSourceDoc& document)
{
    CDocumentView* view = document.FirstView();
    const DispatchRef<CXEditor> editor = view ? EditorObjectOfView(view) : DispatchRef<CXEditor>();
    return editor ? Variant(DispatchPtr(editor)) : Variant();
}

// Where a colouring question is asked: the word (if any) and where it starts.
Variant FindDataArgument(const QString& word, int lineNumber, int startChar)
{
    DispatchRef<CXFindData> findData(new CXFindData);
    findData->key = word;
    findData->next = CTextPos(lineNumber, startChar);
    findData->found = true;
    return Variant(DispatchPtr(findData));
}

CSyntaxColorAnswer ReadAnswer(const Variant& result, CSourceDoc& document);

// A script's custom meta tag as a region of the colouring: its start object
// is called to colour the region line by line, its end object for indentation.
class CScriptMetaTag final : public CCustomMetaTag {
public:
    CScriptMetaTag(DispatchRef<CXCustomMetaTag> tag, CSourceDoc& document)
        : m_tag(std::move(tag))
        , m_document(document)
    {
    }

    bool IsSymmetric() const override { return m_tag->GetIsSymmetric(); }
    bool HasColorHandler() const override { return bool(m_tag->Start()); }
    CSyntaxColorAnswer InvokeColorHandler(
        CScanSite*, int lineNumber, int startChar, QStringView lineText) override
    {
        const DispatchPtr handler = m_tag->Start();
        if (!handler || IsScriptingStopped())
            return {};
        const InvokeOutcome outcome = CallDefaultMember(*handler,
            { Variant(DispatchPtr(m_tag)), EditorArgument(m_document),
                FindDataArgument(QString(), lineNumber, startChar), Variant(lineText.toString()) });
        if (!outcome.Succeeded())
            return {};
        CSyntaxColorAnswer answer = ReadAnswer(outcome.value, m_document);
        if (answer.kind == CSyntaxColorAnswer::Kind::MetaTag)
            return {}; // a region opens only where a keyword expression matched
        return answer;
    }
    bool HasIndentHandler() const override { return bool(m_tag->End()); }
    void InvokeIndentHandler() override
    {
        if (const DispatchPtr handler = m_tag->End(); handler && !IsScriptingStopped())
            CallDefaultMember(*handler, { Variant(), Variant() });
    }

private:
    DispatchRef<CXCustomMetaTag> m_tag;
    CSourceDoc& m_document; // owns the tag chain that holds this region
};

CSyntaxColorAnswer ReadAnswer(const Variant& result, CSourceDoc& document)
{
    CSyntaxColorAnswer answer;
    if (const std::optional<CColorAssociation> color = ColorOf(result)) {
        answer.kind = CSyntaxColorAnswer::Kind::Association;
        answer.colors.push_back(*color);
    } else if (const auto* array = VariantToObjectOf<CXArray>(result, CXArray::classCXArray)) {
        answer.kind = CSyntaxColorAnswer::Kind::Array;
        for (std::int32_t i = 0; i < array->GetSize(); ++i) {
            // An element that is no association colours nothing.
            answer.colors.push_back(ColorOf(array->GetAt(i)).value_or(CColorAssociation {}));
        }
    } else if (auto* tag
        = VariantToObjectOf<CXCustomMetaTag>(result, CXCustomMetaTag::classCXCustomMetaTag)) {
        answer.kind = CSyntaxColorAnswer::Kind::MetaTag;
        answer.metaTag = std::make_shared<CScriptMetaTag>(DispatchRef<CXCustomMetaTag>(tag), document);
    }
    return answer;
}

// The hook of one document: finds the kind's script at every call, since it
// may be added or removed while the document is open.
class CScriptSyntaxColorHook final : public CSyntaxColorHook {
public:
    CScriptSyntaxColorHook(QString eventFolder, CSourceDoc& document)
        : m_eventFolder(std::move(eventFolder))
        , m_document(document)
    {
    }

    CSyntaxColorAnswer OnSyntaxColor(
        CScanSite*, QStringView word, int lineNumber, int startChar, QStringView lineText) override
    {
        if (m_eventFolder.isEmpty() || IsScriptingStopped())
            return {};
        const std::optional<QString> script
            = PathHelpers::FindProgramFile(PathHelpers::Join(m_eventFolder, u"onSyntaxColor.script"_s));
        if (!script)
            return {};
        const Variant editorArgument = EditorArgument(m_document);
        const Variant findArgument = FindDataArgument(word.toString(), lineNumber, startChar);
        const Variant lineArgument { lineText.toString() };
        Variant result;
        if (!RunScriptOnEventArgs(*script, &result, &editorArgument, &findArgument, &lineArgument))
            return {};
        return ReadAnswer(result, m_document);
    }

private:
    QString m_eventFolder;
    CSourceDoc& m_document; // owns the root tag that owns this hook
};

} // namespace

std::shared_ptr<CSyntaxColorHook> MakeScriptSyntaxColorHook(
    const CEditorMultiDocTemplate& kind, CSourceDoc& document)
{
    return std::make_shared<CScriptSyntaxColorHook>(kind.EventFolder(), document);
}
