#include "scripting/objects/web/HtmlUtilities.h"

#include "base/ScriptArguments.h"
#include "documents/SourceDoc.h"
#include "editor/BracketSearch.h"
#include "editor/SourceEdit.h"
#include "editor/ViewColoring.h"
#include "languages/LanguageSite.h"
#include "platform/PathHelpers.h"
#include "scripting/objects/editor/Editor.h"
#include "scripting/objects/markup/DtdTokenLists.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"
#include "scripting/objects/values/Range.h"
#include "scripting/objects/values/Token.h"
#include "text/ClassicRegex.h"
#include "text/DocumentColoring.h"
#include "text/MarkupTagText.h"
#include "text/SyntaxTag.h"
#include "text/TextLine.h"

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXHtmlUtilities::classCXHtmlUtilities { "CXHtmlUtilities", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXHtmlUtilities> };
static const RegisterRuntimeClass registerHtmlUtilities(CXHtmlUtilities::classCXHtmlUtilities);

namespace {

CXEditor& RequireEditor(const Variant& editor, const QString& member)
{
    return *static_cast<CXEditor*>(RequireObjectParameter(u"1"_s, editor, CXEditor::classCXEditor, member));
}

// Makes the colours (and so the tags) of the document current up to the line.
void ScanUpTo(CSourceEdit& view, int line)
{
    if (CSourceDoc* document = view.Document())
        document->TextModel().Coloring().ScanPendingUpTo(line);
}

bool IsStartTag(const CSyntaxTag& tag)
{
    return tag.m_isOpen && tag.IsMarkupTag();
}

bool IsEndTag(const CSyntaxTag& tag)
{
    return tag.m_isOpen && tag.IsMarkupEndTag();
}

// Whether the tag opens or closes a nesting level: the chain says so, or
// the editor excludes neither its open nor its close text.
bool Counts(const CSyntaxTag& tag, const CSourceEdit& view)
{
    if (tag.GetNestingStep() != 0)
        return true;
    QString name = MarkupTagText(tag).toUpper();
    if (name.startsWith(u'/'))
        name.remove(0, 1);
    const std::unique_ptr<CBracketSearch> search = view.BracketSearch();
    return !search->IsExcludedOpenTag(QString(u'<' + name))
        && !search->IsExcludedCloseTag(QString(u'<' + name + u'>'));
}

// Whether an end tag's own text ("</name ... >") holds the position.
bool EndTagCovers(const CSyntaxTag& tag, CTextPos at)
{
    if (tag.GetLineNumber() != at.m_line || at.m_char < tag.m_column)
        return false;
    const qsizetype close = tag.GetTextPtr().indexOf(u'>');
    return close < 0 || at.m_char <= tag.m_column + close;
}

// The tag whose element or own text holds the position: walking back from
// the tag in effect there, the start tag being typed, the end tag the
// position stands in, or the first start tag the walk leaves unbalanced.
CSyntaxTag* EnclosingTag(CSourceEdit& view, CTextPos at)
{
    CTextLine* line = view.GetLine(at.m_line);
    if (!line)
        return nullptr;
    CSyntaxTag* tag = line->FindTagAt(at.m_char);
    while (tag && tag->m_prev && tag->Position() == at)
        tag = tag->m_prev;
    if (!tag)
        return nullptr;
    int balance = 0;
    int endTagsPassed = 0;
    for (; tag; tag = tag->m_prev) {
        if (!tag->m_prev) // the root: the element is the first tag after it
            return tag->m_next;
        if (IsStartTag(*tag)) {
            const CSyntaxTag* close = endTagsPassed == 0 ? tag->FindPartner() : nullptr;
            if (close && close->Position() >= at)
                return tag;
            if (Counts(*tag, view))
                ++balance;
        } else if (IsEndTag(*tag)) {
            if (EndTagCovers(*tag, at))
                return tag;
            ++endTagsPassed;
            if (Counts(*tag, view))
                --balance;
        }
        if (balance > 0)
            return tag;
    }
    return nullptr;
}

// A list found, or an empty value (never Nothing) when there is none.
Variant ListOrEmpty(DispatchPtr list)
{
    return list ? Variant(std::move(list)) : Variant();
}

// The DOCTYPE declaration from its tag on, over as many lines as its
// internal subset takes (within a cap), lines joined by CR LF.
QString DoctypeText(const CSyntaxTag& tag)
{
    constexpr qsizetype MaxDoctypeChars = 1024 * 1024;
    QString text = tag.GetTextPtr();
    for (const CTextLine* line = tag.Line() ? tag.Line()->NextInDocument() : nullptr;
         line && !IsDoctypeComplete(text) && text.size() < MaxDoctypeChars; line = line->NextInDocument())
        text += u"\r\n"_s + line->Text();
    return text;
}

// The DTD list under the key: from the file the script names, else the
// document's internal subset before the DTD its DOCTYPE names.
Variant FindDtdList(CXEditor& editor, const QString& key, const Variant& dtdPath)
{
    const QString path = VariantToString(dtdPath);
    if (!path.isEmpty())
        return ListOrEmpty(FindInDtdFile(key, path));
    std::optional<CDoctype> doctype = editor.OnView(std::optional<CDoctype>(), [](CSourceEdit& view) {
        std::optional<CDoctype> found;
        CSourceDoc* document = view.Document();
        if (!document)
            return found;
        document->TextModel().Coloring().ScanPendingUpTo(view.LastLine());
        CSyntaxTag* tag = LanguageSiteOf(&document->TextModel().Coloring()).NamedTag(u"<!DOCTYPE"_s);
        if (!tag)
            return found;
        found = ParseDoctype(DoctypeText(*tag));
        return found;
    });
    if (!doctype)
        return {};
    QString documentPath;
    const QString folder = editor.TryGetPath(documentPath) ? PathHelpers::Directory(documentPath) : QString();
    CDtdMap internalSubset;
    const std::shared_ptr<const CDtdMap> external = LoadDocumentDtd(*doctype, folder, internalSubset);
    if (DispatchPtr list = internalSubset.Find(key))
        return Variant(list);
    return external ? ListOrEmpty(external->Find(key)) : Variant();
}

} // namespace

const MemberTable& CXHtmlUtilities::DispatchMembers() const
{
    using U = CXHtmlUtilities;
    static const MemberTable table {
        Method<&U::GetTagContainer>(u"getTagContainer"), // 1
        Method<&U::GetTagAttributes>(u"getTagAttributes"), // 2
        Method<&U::GetChildTags>(u"getChildTags"), // 3
        Method<&U::GetTags>(u"getTags"), // 4
    };
    return table;
}

Variant CXHtmlUtilities::GetTagContainer(Variant editorValue, Variant rangeValue)
{
    CXEditor& editor = RequireEditor(editorValue, u"getTagContainer"_s);
    const auto* range = VariantToObjectOf<CXRange>(rangeValue, CXRange::classCXRange);
    if (!range)
        return {};
    const CTextPos at = range->Start();
    return editor.OnView(Variant(), [&](CSourceEdit& view) {
        ScanUpTo(view, at.m_line);
        CSyntaxTag* container = EnclosingTag(view, at);
        if (!container)
            return Variant();
        const CSyntaxTag* partner = container->FindPartner();
        const CTextPos start = container->Position();
        const CTextPos end = partner ? partner->Position() : start;
        DispatchRef<CXAssociation> answer(new CXAssociation());
        answer->SetKeyAndValueText(
            !partner || at <= end ? u"attributes"_s : u"tags"_s, MarkupTagText(*container));
        answer->SetInfoObject(DispatchPtr(new CXRange(start, end)));
        return Variant(DispatchPtr(answer));
    });
}

Variant CXHtmlUtilities::GetTagAttributes(Variant editor, QString tagName, Variant dtdPath)
{
    return FindDtdList(RequireEditor(editor, u"getTagAttributes"_s), u"att:"_s + tagName, dtdPath);
}

Variant CXHtmlUtilities::GetChildTags(Variant editor, QString tagName, Variant dtdPath)
{
    return FindDtdList(RequireEditor(editor, u"getChildTags"_s), u"element:"_s + tagName, dtdPath);
}

Variant CXHtmlUtilities::GetTags(Variant editorValue, Variant filterValue)
{
    CXEditor& editor = RequireEditor(editorValue, u"getTags"_s);
    const QString filter = VariantToString(filterValue);
    std::unique_ptr<CRegexProgram> pattern;
    if (!filter.isEmpty()) {
        CRegexCompileResult compiled = RegexCompile(filter, RegexCase::Sensitive);
        if (!compiled)
            return {};
        pattern = std::move(compiled.program);
    }
    return editor.OnView(Variant(), [&](CSourceEdit& view) {
        ScanUpTo(view, view.LastLine());
        CSyntaxTag* root = FirstSyntaxTag(view);
        DispatchRef<CXList> tags(new CXList());
        const CSyntaxTag* added = nullptr;
        for (CSyntaxTag* tag = root ? root->m_next.Get() : nullptr; tag; tag = tag->m_next) {
            const QString text = MarkupTagText(*tag);
            if (text.isEmpty() || (added && CSyntaxTag::SamePosition(tag, added)))
                continue;
            if (pattern && !RegexMatchAt(*pattern, RegexLowerCase(text)))
                continue;
            const CTextPos at = tag->Position();
            tags->AddTailObject(DispatchPtr(new CXToken(text, at.m_line, at.m_char)));
            added = tag;
        }
        return Variant(DispatchPtr(tags));
    });
}
