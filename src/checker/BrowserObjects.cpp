/*
 * Builds the browser's objects as trees of nodes, so that names and calls in a page script can be
 * looked up on them. The constructors fill in the fixed members and methods; making a window also
 * makes its document, history and location. Frames, forms, anchors and links are appended later to
 * the array members, which are found again by name. The window and the document override the
 * member lookup, the window to answer its own names first and the document to try its forms last.
 */
#include "checker/BrowserObjects.h"

#include "checker/CheckerTexts.h"
#include "checker/ObjectModelContext.h"
#include "checker/ValueNodes.h"

#include <algorithm>

using namespace Qt::StringLiterals;

OBJECT_MODEL_CLASS_RECORD(CHtmlOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CHtmlArrayOM, CHtmlOM)
OBJECT_MODEL_CLASS_RECORD(CWindowOM, CHtmlOM)
OBJECT_MODEL_CLASS_RECORD(CDocumentOM, CHtmlOM)
OBJECT_MODEL_CLASS_RECORD(CHistoryOM, CHtmlOM)
OBJECT_MODEL_CLASS_RECORD(CLocationOM, CHtmlOM)
OBJECT_MODEL_CLASS_RECORD(CMathOM, CHtmlOM)
OBJECT_MODEL_CLASS_RECORD(CHtmlNavigatorOM, CHtmlOM)

namespace {

// Result classes for the built-in methods below, passed by address so that no result node is made
// until a call needs one.
const platform::RuntimeClass* const Number = &CNumberOM::classCNumberOM;
const platform::RuntimeClass* const String = &CStringOM::classCStringOM;

// Gives the node back with its own type, so that a caller can go on setting it up, as
// AddNumberMember does with the kind.
template <class Node> Node* AddNamedMember(CObjectModel& owner, const QString& name, Node* node)
{
    node->SetName(name);
    owner.AddMember(node, true);
    return node;
}

} // namespace

// A member of another class gives null just like a missing one, so callers need a single test.
CHtmlArrayOM* ArrayMember(CObjectModel& node, QStringView name)
{
    CObjectModel* member = node.FindMember(name, NameCompare::CaseSensitive);
    return member && member->IsKindOf(CHtmlArrayOM::classCHtmlArrayOM) ? static_cast<CHtmlArrayOM*>(member)
                                                                       : nullptr;
}

// ---- CHtmlOM ----

void CHtmlOM::AddStringMember(const QString& name, int kind)
{
    AddNamedMember(*this, name, NewNode<CStringOM>(kind));
}

void CHtmlOM::AddStringMembers(std::initializer_list<QStringView> names)
{
    for (const QStringView name : names)
        AddStringMember(name.toString());
}

void CHtmlOM::AddNumberMember(const QString& name, int kind)
{
    AddNamedMember(*this, name, NewNode<CNumberOM>())->SetKind(kind);
}

void CHtmlOM::AddBooleanMember(const QString& name)
{
    AddNamedMember(*this, name, NewNode<CBooleanOM>());
}

void CHtmlOM::AddBuiltInMethod(const QString& name, const platform::RuntimeClass* resultClass,
    std::initializer_list<std::pair<QStringView, QStringView>> arguments)
{
    AddMethod(NewBuiltInMethod(name, resultClass, arguments));
}

void CHtmlOM::AddBuiltInMethods(std::initializer_list<QStringView> names)
{
    for (const QStringView name : names)
        AddBuiltInMethod(name.toString());
}

// ---- CHtmlArrayOM ----

CHtmlArrayOM::CHtmlArrayOM()
{
    // The length node gets the array itself rather than a number, because elements are added and
    // removed after this point.
    AddNamedMember(*this, u"length"_s, NewNode<CHtmlArrayLengthOM>(this));
}

// In an array of three, index 2 gives the last element, and 3 and -1 give null. The sign is tested
// before the cast to size_t, which would turn -1 into a huge index. A null may also be an entry
// that was appended as null.
CObjectModel* CHtmlArrayOM::GetElementAt(int index) const
{
    // A negative index is outside the array like one past its end.
    return index >= 0 && index < ElementCount() ? m_elements[std::size_t(index)] : nullptr;
}

// The first match in order of adding wins when names repeat. Null entries are skipped.
CObjectModel* CHtmlArrayOM::FindElementByName(QStringView key, NameCompare compare) const
{
    for (CObjectModel* element : m_elements) {
        if (element && SameName(element->Name(), key, compare))
            return element;
    }
    return nullptr;
}

// Changes every slot that holds the old node and keeps the order and the count; nothing happens
// when it is not there. The array owns no nodes, so the old one is not deleted.
void CHtmlArrayOM::ReplaceElement(CObjectModel* oldNode, CObjectModel* newNode)
{
    std::replace(m_elements.begin(), m_elements.end(), oldNode, newNode);
}

// Each of the three lists counts from zero, and the index moves on past a null entry. Elements a,
// null, b are therefore listed with 0 and 2, their real places.
void CHtmlArrayOM::AppendDumpChildren(std::vector<DumpChild>& children)
{
    int index = 0;
    for (CObjectModel* member : Members()) {
        if (member)
            children.push_back({ member, index });
        ++index;
    }
    index = 0;
    for (CObjectModel* method : Methods()) {
        if (method)
            children.push_back({ method, index });
        ++index;
    }
    index = 0;
    for (CObjectModel* element : m_elements) {
        if (element)
            children.push_back({ element, index });
        ++index;
    }
}

// ---- CWindowOM ----

CWindowOM::CWindowOM()
{
    SetDescription(u"window"_s);
    AddNamedMember(*this, u"document"_s, NewNode<CDocumentOM>());
    AddNamedMember(*this, u"frames"_s, NewNode<CHtmlArrayOM>());
    AddStringMember(u"status"_s);
    AddStringMember(u"defaultStatus"_s);
    AddNamedMember(*this, u"history"_s, NewNode<CHistoryOM>());
    AddNamedMember(*this, u"location"_s, NewNode<CLocationOM>());
    AddBuiltInMethod(u"alert"_s, nullptr, { { u"message", u"CStringOM" } });
    AddBuiltInMethod(u"confirm"_s, &CBooleanOM::classCBooleanOM, { { u"message", u"CStringOM" } });
    AddBuiltInMethod(
        u"prompt"_s, String, { { u"message", u"CStringOM" }, { u"defaultReply", u"CStringOM" } });
    // The result is named by class only. A window made here would make another one in its own
    // constructor, without end.
    AddBuiltInMethod(
        u"open"_s, &CWindowOM::classCWindowOM, { { u"URL", u"CStringOM" }, { u"windowName", u"CStringOM" } });
    AddBuiltInMethod(u"close"_s);
    AddBuiltInMethod(
        u"setTimeout"_s, Number, { { u"expression", u"CStringOM" }, { u"millisecondsDelay", u"CNumberOM" } });
    AddBuiltInMethod(u"clearTimeout"_s, nullptr, { { u"timeoutIDnumber", u"CNumberOM" } });
}

// Null means that the name is none of the window names and the caller should go on to the members.
// The outermost window has no window around it and is its own parent, so a chain such as
// parent.parent stays valid at the top.
CObjectModel* CWindowOM::FindWindowName(QStringView name, NameCompare compare)
{
    if (SameName(name, u"parent", compare)) {
        CObjectModel* parent = FindNextContextOf<CWindowOM>(this);
        return parent ? parent : this;
    }
    if (SameName(name, u"self", compare) || SameName(name, u"window", compare))
        return this;
    if (SameName(name, u"top", compare))
        return TopWindow();
    return nullptr;
}

// A script variable called "top" or "parent" is not reached this way, as the window names are
// answered first.
CObjectModel* CWindowOM::FindMember(QStringView name, NameCompare compare)
{
    if (CObjectModel* window = FindWindowName(name, compare))
        return window;
    return CHtmlOM::FindMember(name, compare);
}

// The kind is set on both paths: "self", "parent" and "top" give 0, and names that are no window
// names leave it to the base class.
CObjectModel* CWindowOM::GetMemberKind(QStringView name, int& kind, NameCompare compare)
{
    if (CObjectModel* window = FindWindowName(name, compare)) {
        // "window" is the window itself with the kind of its own node.
        kind = SameName(name, u"window", compare) ? Kind() : 0;
        return window;
    }
    return CHtmlOM::GetMemberKind(name, kind, compare);
}

// The node joins the end of the frames array, so frames are indexed in the order of these calls.
// The array does not own it.
void CWindowOM::AddFrame(CObjectModel* node)
{
    if (CHtmlArrayOM* frames = ArrayMember(*this, u"frames"))
        frames->AppendElement(node);
}

// ---- CDocumentOM ----

CDocumentOM::CDocumentOM()
{
    SetDescription(u"document"_s);
    AddNamedMember(*this, u"forms"_s, NewNode<CHtmlArrayOM>());
    AddNamedMember(*this, u"anchors"_s, NewNode<CHtmlArrayOM>());
    AddNamedMember(*this, u"links"_s, NewNode<CHtmlArrayOM>());
    // Here the location is a plain string, while the window's member of that name is a CLocationOM
    // with parts of its own.
    AddStringMember(u"location"_s);
    AddStringMember(u"title"_s);
    AddNumberMember(u"alinkColor"_s);
    AddNumberMember(u"vlinkColor"_s);
    AddNumberMember(u"bgColor"_s);
    AddNumberMember(u"fgColor"_s);
    AddNumberMember(u"linkColor"_s);
    AddStringMember(u"lastModified"_s);
    AddStringMember(u"referrer"_s);
    AddStringMember(u"cookie"_s);
    AddBuiltInMethod(u"write"_s, nullptr, { { u"string", u"CStringOM" } });
    AddBuiltInMethod(u"writeln"_s, nullptr, { { u"string", u"CStringOM" } });
    AddBuiltInMethod(u"open"_s, nullptr, { { u"mimeType", u"CStringOM" } });
    AddBuiltInMethods({ u"close", u"clear" });
}

// Members come first, so a form named "title" does not hide the document's title. The forms array
// is fetched with the base class's lookup: going through this override would call itself again and
// again if "forms" were not found.
CObjectModel* CDocumentOM::FindMember(QStringView name, NameCompare compare)
{
    if (CObjectModel* found = CHtmlOM::FindMember(name, compare))
        return found;
    CObjectModel* forms = CHtmlOM::FindMember(u"forms", compare);
    return forms ? FindArrayElement(forms, name, compare) : nullptr;
}

// Uses this class's own lookup, so that a form reached by its name reports its kind too. A kind of
// 0 does not mean that nothing was found; the returned pointer tells that.
CObjectModel* CDocumentOM::GetMemberKind(QStringView name, int& kind, NameCompare compare)
{
    CObjectModel* found = FindMember(name, compare);
    kind = found ? found->Kind() : 0;
    return found;
}

// The name must match in case, as ArrayMember compares it exactly. If there is no such array, the
// node is not added and nothing is reported.
void CDocumentOM::AppendTo(QStringView arrayName, CObjectModel* node)
{
    if (CHtmlArrayOM* array = ArrayMember(*this, arrayName))
        array->AppendElement(node);
}

void CDocumentOM::AddForm(CObjectModel* node)
{
    AppendTo(u"forms", node);
}

void CDocumentOM::AddAnchor(CObjectModel* node)
{
    AppendTo(u"anchors", node);
}

void CDocumentOM::AddLink(CObjectModel* node)
{
    AppendTo(u"links", node);
}

// ---- the other browser objects ----

CHistoryOM::CHistoryOM()
{
    // Kind 0 is passed here in place of the default 1.
    AddNumberMember(u"length"_s, 0);
    AddBuiltInMethods({ u"back", u"forward" });
    AddBuiltInMethod(u"go"_s, nullptr, { { u"number", u"CNumberOM" } });
}

CLocationOM::CLocationOM()
{
    AddStringMembers(
        { u"href", u"hash", u"host", u"hostname", u"pathname", u"port", u"protocol", u"search" });
}

// The constants are built by hand because AddNumberMember returns no node, and each one also needs
// its description. The functions are declared by their arguments and a number result; nothing here
// computes a value.
CMathOM::CMathOM()
{
    for (const QStringView name :
        { u"E", u"LN2", u"LN10", u"LOG2E", u"LOG10E", u"PI", u"SQRT1_2", u"SQRT2" }) {
        CNumberOM* constant = NewNode<CNumberOM>();
        constant->SetName(name.toString());
        constant->SetKind(0);
        constant->SetDescription(checktext::BuiltInConstantProperty.toString());
        AddMember(constant, true);
    }
    // One argument description serves both loops of one-argument functions.
    const std::pair<QStringView, QStringView> number { u"number", u"CNumberOM" };
    for (const QStringView name : { u"abs", u"acos", u"asin", u"atan", u"ceil", u"cos", u"exp", u"floor" })
        AddBuiltInMethod(name.toString(), Number, { number });
    AddBuiltInMethod(u"max"_s, Number, { { u"number1", u"CNumberOM" }, { u"number2", u"CNumberOM" } });
    AddBuiltInMethod(u"min"_s, Number, { { u"number1", u"CNumberOM" }, { u"number2", u"CNumberOM" } });
    AddBuiltInMethod(u"pow"_s, Number, { { u"base", u"CNumberOM" }, { u"exponent", u"CNumberOM" } });
    AddBuiltInMethod(u"random"_s, Number);
    for (const QStringView name : { u"round", u"sin", u"sqrt", u"tan" })
        AddBuiltInMethod(name.toString(), Number, { number });
}

CHtmlNavigatorOM::CHtmlNavigatorOM()
{
    AddStringMembers({ u"appName", u"appVersion", u"appCodeName", u"userAgent" });
}
