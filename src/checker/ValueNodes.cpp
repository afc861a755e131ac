/*
 * Implements the values a script evaluation passes around: plain ones such as numbers, strings and
 * arrays, which evaluate to themselves, and built-in methods, which evaluate to a result. Strings
 * and dates do not carry their common methods; their constructors fill lists shared by all of
 * them, and lookups try those lists before the node's own names. The method tables may name a
 * result class, and evaluating such a method makes a new object of it. Once cleared, the shared
 * lists are filled again by the next string or date constructed.
 */
#include "checker/ValueNodes.h"

#include "checker/BrowserObjects.h"
#include "checker/CheckerTexts.h"
#include "checker/EvaluationBudget.h"
#include "checker/ObjectModelContext.h"

using namespace Qt::StringLiterals;

OBJECT_MODEL_CLASS_RECORD(CValueOM, CObjectModel)
OBJECT_MODEL_CLASS_RECORD(CNumberOM, CValueOM)
OBJECT_MODEL_CLASS_RECORD(CConstNumberOM, CNumberOM)
OBJECT_MODEL_CLASS_RECORD(CNumberHexOM, CNumberOM)
OBJECT_MODEL_CLASS_RECORD(CNumberOctOM, CNumberOM)
OBJECT_MODEL_CLASS_RECORD(CHtmlArrayLengthOM, CNumberOM)
OBJECT_MODEL_CLASS_RECORD(CStringOM, CValueOM)
OBJECT_MODEL_CLASS_RECORD(CDateOM, CValueOM)
OBJECT_MODEL_CLASS_RECORD(CStaticDateOM, CValueOM)
OBJECT_MODEL_CLASS_RECORD(CBooleanOM, CValueOM)
OBJECT_MODEL_CLASS_RECORD(CArrayOM, CValueOM)
OBJECT_MODEL_CLASS_RECORD(CObjectOM, CValueOM)
OBJECT_MODEL_CLASS_RECORD(CEmptyOM, CValueOM)
OBJECT_MODEL_CLASS_RECORD(CNullOM, CValueOM)
OBJECT_MODEL_CLASS_RECORD(CMethodOM, CValueOM)
OBJECT_MODEL_CLASS_RECORD(CMethodNewObjectOM, CMethodOM)

namespace {

struct CSharedValueLists {
    CNamedNodeList stringProperties;
    CNamedNodeList stringMethods;
    CNamedNodeList dateMethods;
};

CSharedValueLists& SharedLists()
{
    static CSharedValueLists lists;
    return lists;
}

// A null result gives a plain CMethodOM. The argument lists live only as long as the array of rows
// they are written in, so a row must not be kept after its function returns.
struct MethodRow {
    QStringView name;
    const platform::RuntimeClass* result;
    std::initializer_list<std::pair<QStringView, QStringView>> arguments;
};

const platform::RuntimeClass* const Number = &CNumberOM::classCNumberOM;
const platform::RuntimeClass* const String = &CStringOM::classCStringOM;

void EnsureStringLists()
{
    CSharedValueLists& lists = SharedLists();
    // The length property goes in first and marks both string lists as filled, so each constructor
    // can call this at the cost of one test.
    if (!lists.stringProperties.Nodes().empty())
        return;
    // One node serves every string, so it cannot hold any particular string's length.
    CNumberOM* length = NewNode<CNumberOM>();
    length->SetName(u"length"_s);
    lists.stringProperties.Append(length);
    const MethodRow rows[] = {
        { u"toLowerCase", String, {} },
        { u"toUpperCase", String, {} },
        { u"indexOf", Number, { { u"searchString", u"CStringOM" }, { u"startIndex", u"CNumberOM" } } },
        { u"lastIndexOf", Number, { { u"searchString", u"CStringOM" }, { u"startIndex", u"CNumberOM" } } },
        { u"charAt", String, { { u"index", u"CNumberOM" } } },
        { u"substring", String, { { u"indexA", u"CNumberOM" }, { u"indexB", u"CNumberOM" } } },
        { u"anchor", String, { { u"anchorName", u"CStringOM" } } },
        { u"big", String, {} },
        { u"blink", String, {} },
        { u"bold", String, {} },
        { u"fixed", String, {} },
        { u"fontcolor", String, { { u"colorValue", u"CNumberOM" } } },
        { u"fontsize", String, { { u"integer1to7", u"CNumberOM" } } },
        { u"italics", String, {} },
        { u"link", String, { { u"locationOrURL", u"CStringOM" } } },
        { u"small", String, {} },
        { u"strike", String, {} },
        { u"sub", String, {} },
        { u"sup", String, {} },
    };
    for (const MethodRow& row : rows)
        lists.stringMethods.Append(NewBuiltInMethod(row.name.toString(), row.result, row.arguments));
}

void EnsureDateList()
{
    CSharedValueLists& lists = SharedLists();
    if (!lists.dateMethods.Nodes().empty())
        return;
    // The getters name a result class and the setters do not, so evaluating getMonth makes a
    // number while setMonth goes through CMethodOM::Evaluate.
    const MethodRow rows[] = {
        { u"getTime", Number, {} },
        { u"getYear", Number, {} },
        { u"getMonth", Number, {} },
        { u"getDate", Number, {} },
        { u"getDay", Number, {} },
        { u"getHours", Number, {} },
        { u"getMinutes", Number, {} },
        { u"getSeconds", Number, {} },
        { u"setTime", nullptr, { { u"val", u"CNumberOM" } } },
        { u"setYear", nullptr, { { u"val", u"CNumberOM" } } },
        { u"setMonth", nullptr, { { u"val", u"CNumberOM" } } },
        { u"setDate", nullptr, { { u"val", u"CNumberOM" } } },
        { u"setDay", nullptr, { { u"integer0to6", u"CNumberOM" } } },
        { u"setHours", nullptr, { { u"integer0to23", u"CNumberOM" } } },
        { u"setMinutes", nullptr, { { u"integer0to59", u"CNumberOM" } } },
        { u"setSeconds", nullptr, { { u"integer0to59", u"CNumberOM" } } },
        { u"getTimezoneOffset", Number, {} },
        { u"toGMTString", String, {} },
        { u"toLocaleString", String, {} },
    };
    for (const MethodRow& row : rows)
        lists.dateMethods.Append(NewBuiltInMethod(row.name.toString(), row.result, row.arguments));
}

// Anything that is not a hexadecimal digit gives 16, which is no smaller than either base in use,
// so one comparison with the base ends the number: "8" gives 8 and stops an octal one.
int DigitValue(char16_t c) noexcept
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return 16;
}

// The value of a literal read as the C library's scanf reads a hexadecimal
// or octal conversion: leading blanks skipped, digits of the base up to the
// first other character, no digits giving 0; kept in 32 bits and shown as
// the signed decimal of those bits.
QString LiteralValueText(QStringView text, int base)
{
    qsizetype at = 0;
    while (at < text.size() && (text[at] == u' ' || (text[at] >= u'\t' && text[at] <= u'\r')))
        ++at;
    // Unsigned arithmetic wraps modulo 2^32, so the low 32 bits survive. In base 16 "FF" gives 15
    // * 16 + 15 = 255 and "FFFFFFFF" gives -1; in base 8 "17" gives 15 and "18" stops at 1.
    quint32 value = 0;
    for (; at < text.size() && DigitValue(text[at].unicode()) < base; ++at)
        value = value * quint32(base) + quint32(DigitValue(text[at].unicode()));
    return QString::number(qint32(value));
}

} // namespace

CMethodOM* NewBuiltInMethod(const QString& name, const platform::RuntimeClass* resultClass,
    std::initializer_list<std::pair<QStringView, QStringView>> arguments)
{
    CMethodOM* method = resultClass ? NewNode<CMethodNewObjectOM>(*resultClass) : NewNode<CMethodOM>();
    method->SetName(name);
    for (const auto& [argument, typeName] : arguments)
        method->AddArgument(argument.toString(), typeName.toString());
    return method;
}

// Strings and dates that already exist find nothing in the lists after this, until a new one is
// constructed and fills them with new nodes.
void ClearSharedValueLists()
{
    CSharedValueLists& lists = SharedLists();
    lists.stringProperties.Clear();
    lists.stringMethods.Clear();
    lists.dateMethods.Clear();
}

// ---- numbers ----

CNumberOM::CNumberOM(QStringView text, PositionRecord position)
    : CValueOM(position)
    , m_text(text.toString())
{
}

// Returns the node itself, not a copy, and leaves the reported flag alone; the other plain values
// do the same.
CObjectModel* CNumberOM::Evaluate(bool&)
{
    return this;
}

CConstNumberOM::CConstNumberOM(PositionRecord position, QStringView text)
    : CNumberOM(text, position)
{
}

// The conversion happens before the base class stores the text, so the node keeps the signed
// decimal and not the digits of the source.
CNumberHexOM::CNumberHexOM(QStringView text, PositionRecord position)
    : CNumberOM(LiteralValueText(text, 16), position)
{
}

CNumberOctOM::CNumberOctOM(QStringView text, PositionRecord position)
    : CNumberOM(LiteralValueText(text, 8), position)
{
}

CHtmlArrayLengthOM::CHtmlArrayLengthOM(CHtmlArrayOM* array)
    : m_array(array)
{
    SetKind(0);
}

CObjectModel* CHtmlArrayLengthOM::Evaluate(bool&)
{
    // Counted at each evaluation, so the text follows an array whose size changes; between
    // evaluations it may be out of date. Without an array the length is 0.
    SetText(QString::number(m_array ? m_array->ElementCount() : 0));
    return this;
}

// ---- strings and dates ----

CStringOM::CStringOM(int kind)
{
    SetKind(kind);
    EnsureStringLists();
}

CStringOM::CStringOM(QStringView text, PositionRecord position)
    : CValueOM(position)
    , m_text(text.toString())
{
    EnsureStringLists();
}

CStringOM::CStringOM(PositionRecord position)
    : CValueOM(position)
{
    EnsureStringLists();
}

QStringView CStringOM::Value() const noexcept
{
    const QStringView text(m_text);
    // The size test keeps a lone quote from serving as both ends. A text in matching single or
    // double quotes loses just that pair; mixed quotes and doubled quotes inside stay. The view
    // points into m_text, so it is good only while that text is unchanged.
    if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.back() == text.front())
        return text.sliced(1, text.size() - 2);
    return text;
}

CObjectModel* CStringOM::FindMember(QStringView name, NameCompare compare)
{
    // The shared list wins over a member of the same name added to this one string.
    if (CObjectModel* found = SharedLists().stringProperties.Find(name, compare))
        return found->LookupResult();
    return CValueOM::FindMember(name, compare);
}

CObjectModel* CStringOM::FindMethod(QStringView name, NameCompare compare)
{
    if (CObjectModel* found = SharedLists().stringMethods.Find(name, compare))
        return found;
    return CValueOM::FindMethod(name, compare);
}

CObjectModel* CStringOM::Evaluate(bool&)
{
    return this;
}

CDateOM::CDateOM(int kind)
{
    SetKind(kind);
    EnsureDateList();
}

CDateOM::CDateOM(PositionRecord position)
    : CValueOM(position)
{
    EnsureDateList();
}

CObjectModel* CDateOM::FindMethod(QStringView name, NameCompare compare)
{
    if (CObjectModel* found = SharedLists().dateMethods.Find(name, compare))
        return found;
    return CValueOM::FindMethod(name, compare);
}

CObjectModel* CDateOM::Evaluate(bool&)
{
    return this;
}

CStaticDateOM::CStaticDateOM()
{
    SetKind(0);
    // These go on the node itself, not into the shared date list, so the list offers date values
    // neither parse nor UTC.
    AddMethod(NewBuiltInMethod(u"parse"_s, Number, { { u"dateString", u"CStringOM" } }));
    AddMethod(NewBuiltInMethod(u"UTC"_s, Number,
        { { u"year", u"CNumberOM" }, { u"month", u"CNumberOM" }, { u"day", u"CNumberOM" } }));
}

// ---- the other values ----

CBooleanOM::CBooleanOM(int kind)
{
    SetKind(kind);
}

CBooleanOM::CBooleanOM(PositionRecord position, bool value)
    : CValueOM(position)
    , m_value(value)
{
}

CObjectModel* CBooleanOM::Evaluate(bool&)
{
    return this;
}

CObjectModel* CArrayOM::Evaluate(bool&)
{
    return this;
}

CObjectModel* CObjectOM::Evaluate(bool&)
{
    return this;
}

CObjectModel* CEmptyOM::Evaluate(bool&)
{
    return this;
}

CObjectModel* CNullOM::Evaluate(bool&)
{
    return this;
}

// ---- methods ----

CMethodOM::CMethodOM()
{
    SetDescription(checktext::BuiltInFunction.toString());
}

CMethodOM::CMethodOM(PositionRecord position)
    : CValueOM(position)
{
    SetDescription(checktext::BuiltInFunction.toString());
}

CObjectModel* CMethodOM::Evaluate(bool&)
{
    // A call yields whatever this lookup finds under that name, matched with case even for a
    // script language that ignores it.
    return FindMember(u"functionResult", NameCompare::CaseSensitive);
}

void CMethodOM::AddArgument(const QString& name, const QString& typeName)
{
    // The two lists run in parallel: the same index gives an argument's name and its type, so both
    // must grow together.
    m_formalNames.append(name);
    m_formalTypes.append(typeName);
}

CMethodNewObjectOM::CMethodNewObjectOM(const platform::RuntimeClass& resultClass)
    : m_resultClass(resultClass)
{
}

CObjectModel* CMethodNewObjectOM::Evaluate(bool&)
{
    const CEvaluationStep step(this);
    // Each evaluation makes a new object, so two calls of toUpperCase yield two separate nodes.
    // The cast is not checked: the result class has to derive from CObjectModel. Ownership passes
    // to AdoptNode, and when no object could be made the call yields null.
    std::unique_ptr<platform::Object> made = m_resultClass.CreateObject();
    return made ? AdoptNode(std::unique_ptr<CObjectModel>(static_cast<CObjectModel*>(made.release())))
                : nullptr;
}
