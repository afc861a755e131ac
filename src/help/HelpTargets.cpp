/*
 * Turns a keyword into a list of label and address pairs and passes that list to the target-list
 * script. The index gives the entries with that keyword; each entry leads to its file's "Keywords"
 * map, from there to item numbers, and from each item to a label and a page. The page is joined to
 * the base path stored for the file's title. Items that cannot be resolved are skipped, and the
 * script runs only when at least one target was found.
 */
#include "help/HelpTargets.h"

#include "base/FolderLayout.h"
#include "base/OutputWriter.h"
#include "help/HelpIndex.h"
#include "scripthost/ScriptCache.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"
#include "stores/IndexFile.h"
#include "stores/MapFile.h"
#include "stores/MapFileStore.h"

#include <QFileInfo>
#include <optional>

using namespace Qt::StringLiterals;
using platform::DispatchPtr;
using platform::DispatchRef;
using platform::Variant;

namespace {

// Control characters inside index strings: the first two enclose a label number, the other two
// follow a '#' and say how the anchor text after them is written.
constexpr QChar ReferenceStart = QChar(0x01);
constexpr QChar ReferenceEnd = QChar(0x02);
constexpr QChar AnchorText = QChar(0x03);
constexpr QChar AnchorSpacedText = QChar(0x04);

// The element of an array property of the file, resolved; null outside it.
CIndexNode* ArrayElement(CIndexFile& file, const QString& property, std::int64_t index)
{
    CIndexNode* array = file.GetProperty(property);
    if (!array || array->GetKind() != IndexKind::Array || index < 0)
        return nullptr;
    // An element may itself refer to another node, so callers get the resolved node and can test
    // its kind directly.
    auto& elements = static_cast<CIndexSequenceNode*>(array)->Elements();
    return index < std::int64_t(elements.size()) ? file.ResolveNode(elements[std::size_t(index)].get())
                                                 : nullptr;
}

std::optional<QString> StringOf(const CIndexNode* node)
{
    if (!node || node->GetKind() != IndexKind::String)
        return std::nullopt;
    return static_cast<const CIndexStringNode*>(node)->Text();
}

std::optional<QString> ArrayString(CIndexFile& file, const QString& property, std::int64_t index)
{
    return StringOf(ArrayElement(file, property, index));
}

// The decimal number a text starts with; none when it starts with no digit.
std::optional<std::int64_t> LeadingNumber(QStringView text)
{
    std::int64_t number = 0;
    qsizetype digits = 0;
    // Twelve digits at most keep the sum far below the 64-bit limit; further digits are ignored.
    // "12#x" gives 12, and "x12" gives none.
    while (digits < text.size() && text[digits].isDigit() && digits < 12)
        number = number * 10 + text[digits++].digitValue();
    return digits ? std::optional(number) : std::nullopt;
}

// What the anchor part of a string file reference adds to the address.
QString AnchorOf(QStringView reference, CIndexFile& file)
{
    // A reference of 5, '#', AnchorText and "intro" gives "#intro"; with AnchorSpacedText it gives
    // "# intro". With ReferenceStart and 3, the anchor is the file's label number 3. An unknown
    // form or a missing label gives no anchor, and the address then names the page alone.
    const qsizetype hash = reference.indexOf(u'#');
    if (hash < 0 || hash + 1 >= reference.size())
        return {};
    const QChar form = reference[hash + 1];
    const QStringView rest = reference.mid(hash + 2);
    if (form == ReferenceStart) {
        const std::optional<std::int64_t> number = LeadingNumber(rest);
        const std::optional<QString> label = number ? ArrayString(file, u"Labels"_s, *number) : std::nullopt;
        return label ? u"#"_s + *label : QString();
    }
    if (form == AnchorText)
        return u"#"_s + rest.toString();
    if (form == AnchorSpacedText)
        return u"# "_s + rest.toString();
    return {};
}

// Base and page joined; collections name their pages' folders with
// backslashes, which neither a path here nor an address may keep.
QString JoinAddress(const QString& base, const QString& page)
{
    // No separator is put between the two, so the page has to bring its own: "C:/docs" and
    // "\a\b.html" give "C:/docs/a/b.html". Anchors are added after this call, so backslashes in
    // them stay.
    return QString(base + page).replace(u'\\', u'/');
}

} // namespace

QString ExpandIndexLabel(const QString& source, CIndexFile& file, bool withBook)
{
    QString label;
    if (withBook) {
        if (const std::optional<QString> book = StringOf(file.GetProperty(u"Book"_s)))
            label = *book + u": "_s;
    }
    qsizetype at = 0;
    // Copies plain text and replaces each enclosed number by that label. If label 2 is "Array",
    // then "The ", a reference to 2 and " object" become "The Array object". A number outside the
    // labels adds nothing, and the text around it is kept.
    while (at < source.size()) {
        const qsizetype start = source.indexOf(ReferenceStart, at);
        const qsizetype end = start < 0 ? -1 : source.indexOf(ReferenceEnd, start + 1);
        if (end < 0) {
            // No complete reference left: the rest is text (a lone start byte dropped).
            label += QStringView(source).mid(at).toString().remove(ReferenceStart);
            break;
        }
        label += QStringView(source).mid(at, start - at);
        if (const std::optional<std::int64_t> number
            = LeadingNumber(QStringView(source).mid(start + 1, end - start - 1))) {
            if (const std::optional<QString> text = ArrayString(file, u"Labels"_s, *number))
                label += *text;
        }
        // Goes on behind the end mark; inserted label text is not searched for references again.
        at = end + 1;
    }
    return label;
}

QString GetIndexHelpPath(const QString& title)
{
    const std::shared_ptr<CMapFile> paths = GetMapFile(false, u"HelpPaths.map"_s, false);
    const std::optional<Variant> value = paths ? paths->Lookup(title) : std::nullopt;
    if (!value || value->Type() != platform::VT_BSTR)
        return {};
    QString path = value->StringValue();
    // One trailing separator goes because pages are appended as they stand: "docs/" and "/a.html"
    // would otherwise give "docs//a.html".
    if (path.endsWith(u'\\') || path.endsWith(u'/'))
        path.chop(1);
    return path;
}

bool AddItemTarget(CIndexFile& file, CIndexNode* item, CXList& targets)
{
    if (!file.GetProperty(u"Files"_s) || !file.GetProperty(u"Labels"_s) || !item
        || item->GetKind() != IndexKind::Pair)
        return false;
    auto* pair = static_cast<CIndexPairNode*>(item);
    const std::optional<QString> source = StringOf(file.ResolveNode(pair->First()));
    const QString label = source ? ExpandIndexLabel(*source, file, true) : QString();
    const CIndexNode* reference = file.ResolveNode(pair->Second());
    if (!reference)
        return false;
    std::optional<std::int64_t> fileIndex;
    QString anchor;
    // The second half of the pair has two forms. A string starts with the number of the page in
    // "Files" and may carry an anchor. A plain integer is that number alone, and the expanded
    // label, book prefix included, becomes the anchor: "#Core: sort" for book "Core" and label
    // "sort".
    if (const std::optional<QString> text = StringOf(reference)) {
        fileIndex = LeadingNumber(*text);
        anchor = AnchorOf(*text, file);
    } else if (reference->GetKind() == IndexKind::Int) {
        fileIndex = static_cast<const CIndexIntNode*>(reference)->Value();
        anchor = u"#"_s + label;
    }
    const std::optional<QString> page = fileIndex ? ArrayString(file, u"Files"_s, *fileIndex) : std::nullopt;
    if (!page)
        return false;
    const QString base = GetIndexHelpPath(file.title);
    // A title whose base path is undefined still gives a target, with this sentence in place of
    // the address. A title without a stored path has an empty base, so its address is just the
    // page and anchor.
    const QString address = base.contains(u"undefined"_s)
        ? u"Help path for "_s + file.title + u" is undefined"_s
        : JoinAddress(base, *page) + anchor;
    if (label.isEmpty() || address.isEmpty())
        return false;
    targets.AddTailObject(DispatchPtr(new CXAssociation(Variant(label), Variant(address))));
    return true;
}

bool CollectItemTargets(CIndexFile& file, CIndexNode* itemNumbers, CXList& targets)
{
    CIndexNode* items = file.GetProperty(u"Items"_s);
    CIndexNode* files = file.GetProperty(u"Files"_s);
    itemNumbers = file.ResolveNode(itemNumbers);
    if (items && files && items->GetKind() == IndexKind::Array && files->GetKind() == IndexKind::Array
        && itemNumbers && itemNumbers->GetKind() == IndexKind::List) {
        // The numbers index the "Items" array. One that is not an integer, lies outside the array
        // or yields no target is passed over, and the rest still count.
        for (const IndexNodePtr& element : static_cast<CIndexSequenceNode*>(itemNumbers)->Elements()) {
            const CIndexNode* number = file.ResolveNode(element.get());
            if (number && number->GetKind() == IndexKind::Int)
                AddItemTarget(file,
                    ArrayElement(file, u"Items"_s, static_cast<const CIndexIntNode*>(number)->Value()),
                    targets);
        }
    }
    // Looks at the whole list, so a list that came in with targets gives true even when this call
    // added none.
    return targets.GetCount() > 0;
}

void CollectEntryTargets(std::uint32_t word, const CHelpIndex& index, CXList& targets)
{
    QString keyword;
    bool inSubset = false;
    if (!index.DecodeEntry(word, keyword, inSubset) || !inSubset)
        return;
    CIndexFile& file = index.Entry(std::int32_t(word >> 24)).File();
    CIndexNode* keywords = file.GetProperty(u"Keywords"_s);
    // The word only names the keyword; its item numbers are found by looking that text up in the
    // file's own map.
    if (keywords && keywords->GetKind() == IndexKind::Map)
        CollectItemTargets(file, static_cast<CIndexMapNode*>(keywords)->Lookup(keyword), targets);
}

int CollectKeywordTargets(const CHelpIndex& index, const QString& keyword, CXList& targets)
{
    int found = 0;
    // Equal keywords of several files stand next to each other in the sorted view, so the scan can
    // stop at the first different one. If places 4 and 5 hold the keyword, the search starts at 4,
    // ends at 6 and finds 2.
    for (std::int32_t place = index.LowerBound(keyword); place <= index.ViewCount(); ++place) {
        QString text;
        bool inSubset = false;
        if (!index.DecodeEntry(index.ViewEntry(place), text, inSubset) || CompareKeywords(text, keyword) != 0)
            break;
        if (inSubset) {
            CollectEntryTargets(index.ViewEntry(place), index, targets);
            // Counts entries, not targets: an entry whose items all fail still adds one, which is
            // why the caller tests the list's length.
            ++found;
        }
    }
    return found;
}

QString TargetListScriptPath()
{
    return GetToolsFolder() + u"/EventHandlers/Help/onProcessTargetList.script"_s;
}

Variant RunTargetListScript(DispatchRef<CXList> targets, const QString& text)
{
    const QString path = TargetListScriptPath();
    Variant result;
    if (!QFileInfo::exists(path))
        return result;
    // Dispatch order: the last argument first.
    const Variant args[] = { Variant(text), Variant(DispatchPtr(targets.get())) };
    // The script function receives the target list first and the text second. The by-value
    // parameter holds a reference to the list during the call.
    InvokeScriptFunctionArgs(path, u"OnEvent"_s, &result, args, 2);
    return result;
}

int ShowKeywordTargets(const CHelpIndex& index, const QString& keyword, const QString& text)
{
    if (index.ViewCount() <= 0)
        return 0;
    if (IsTraceScripts())
        WriteOutputText(u"Trace: IndexList::Show(%1,%2)\r\n"_s.arg(keyword, text), OUTPUT_APPEND_TEXT);
    DispatchRef<CXList> targets(new CXList);
    CollectKeywordTargets(index, keyword, *targets);
    if (targets->GetCount() == 0)
        return 0;
    if (IsTraceScripts())
        WriteOutputText(u"Trace: IndexList::Show(%1,%2) - calling %3 with %4\r\n"_s.arg(
                            keyword, text, TargetListScriptPath(), QString::number(targets->GetCount())),
            OUTPUT_APPEND_TEXT);
    // Gives up this function's reference, so the trace above has to read the count first.
    RunTargetListScript(std::move(targets), keyword);
    return 1;
}
