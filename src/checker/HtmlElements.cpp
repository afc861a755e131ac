/*
 * Gives element nodes a description for messages and the members and methods a script can name on
 * them. Constructors do the filling, and where a class has two of them with several members to
 * add, both call one helper. Lookups on a form fall back from its own members to its controls.
 * CheckEnd turns a node that is still open into a message built from its description.
 */
#include "checker/HtmlElements.h"

#include "checker/CheckerTexts.h"
#include "checker/ObjectModelContext.h"
#include "checker/ValueNodes.h"

using namespace Qt::StringLiterals;

// Each record names the direct base the header gives the class, so the two must change together.
// The plain tag classes get their records from the macro below.
OBJECT_MODEL_CLASS_RECORD(CHtmlTagOM, CHtmlOM)
OBJECT_MODEL_CLASS_RECORD(CHtmlFormOM, CHtmlTagOM)
OBJECT_MODEL_CLASS_RECORD(CHtmlLinkOM, CHtmlTagOM)
OBJECT_MODEL_CLASS_RECORD(CHtmlSelectOM, CHtmlTagOM)
OBJECT_MODEL_CLASS_RECORD(CHtmlTextOM, CHtmlOM)
OBJECT_MODEL_CLASS_RECORD(CHtmlPasswordOM, CHtmlOM)
OBJECT_MODEL_CLASS_RECORD(CHtmlTextAreaOM, CHtmlOM)
OBJECT_MODEL_CLASS_RECORD(CHtmlHiddenOM, CHtmlOM)
OBJECT_MODEL_CLASS_RECORD(CHtmlCheckboxOM, CHtmlOM)
OBJECT_MODEL_CLASS_RECORD(CHtmlRadioOM, CHtmlOM)
OBJECT_MODEL_CLASS_RECORD(CHtmlSubmitOM, CHtmlOM)
OBJECT_MODEL_CLASS_RECORD(CSelectOptionOM, CHtmlOM)

#define CHECKER_DEFINE_PLAIN_TAG(Class, description)                                                         \
    OBJECT_MODEL_CLASS_RECORD(Class, CHtmlTagOM)                                                             \
    Class::Class(PositionRecord position)                                                                    \
        : CHtmlTagOM(position, u"" description ""_s)                                                         \
    {                                                                                                        \
    }
CHECKER_PLAIN_TAG_CLASSES(CHECKER_DEFINE_PLAIN_TAG)
#undef CHECKER_DEFINE_PLAIN_TAG

CHtmlTagOM::CHtmlTagOM(PositionRecord position, const QString& description)
    : CHtmlOM(position)
{
    // CheckEnd appends this text to its message, so it has to read well at the end of a sentence.
    SetDescription(description);
}

void CHtmlTagOM::CheckEnd()
{
    ReportNodeError(this, checktext::EndTagNotFound.toString() + Description());
}

// ---- form, link and select ----

CHtmlFormOM::CHtmlFormOM()
{
    AddFormMembers();
}

CHtmlFormOM::CHtmlFormOM(PositionRecord position)
    : CHtmlTagOM(position, u"form"_s)
{
    AddFormMembers();
}

void CHtmlFormOM::AddFormMembers()
{
    CHtmlArrayOM* elements = NewNode<CHtmlArrayOM>();
    // FindMember looks the array up under this very name; renaming it would cut off access to
    // controls by name.
    elements->SetName(u"elements"_s);
    AddMember(elements, true);
    AddNumberMember(u"length"_s);
    AddStringMembers({ u"action", u"method", u"target", u"encoding" });
    AddBuiltInMethod(u"submit"_s);
}

CObjectModel* CHtmlFormOM::FindMember(QStringView name, NameCompare compare)
{
    // The form's own members win: a control named length or action is hidden by the member of that
    // name and is reached through elements instead.
    if (CObjectModel* found = CHtmlTagOM::FindMember(name, compare))
        return found;
    // The base class is called on purpose: this override would search for elements among the
    // elements and, if the array were missing, call itself without end.
    CObjectModel* elements = CHtmlTagOM::FindMember(u"elements", compare);
    return elements ? FindArrayElement(elements, name, compare) : nullptr;
}

CObjectModel* CHtmlFormOM::GetMemberKind(QStringView name, int& kind, NameCompare compare)
{
    // Going through FindMember makes a control found by name report its own kind; 0 means that
    // nothing was found.
    CObjectModel* found = FindMember(name, compare);
    kind = found ? found->Kind() : 0;
    return found;
}

CHtmlLinkOM::CHtmlLinkOM()
{
    AddStringMember(u"target"_s, 0);
}

CHtmlLinkOM::CHtmlLinkOM(PositionRecord position)
    : CHtmlTagOM(position, u"link"_s)
{
    AddStringMember(u"target"_s, 0);
}

CHtmlSelectOM::CHtmlSelectOM()
{
    AddSelectMembers();
}

CHtmlSelectOM::CHtmlSelectOM(PositionRecord position)
    : CHtmlTagOM(position, u"select"_s)
{
    AddSelectMembers();
}

void CHtmlSelectOM::AddSelectMembers()
{
    // The list's own values come first and the array of choices last; nothing here keeps length or
    // selectedIndex in step with the options array.
    AddNumberMember(u"selectedIndex"_s);
    AddNumberMember(u"length"_s);
    AddStringMember(u"name"_s);
    CHtmlArrayOM* options = NewNode<CHtmlArrayOM>();
    options->SetName(u"options"_s);
    AddMember(options, true);
}

// ---- form controls ----

CHtmlTextOM::CHtmlTextOM()
{
    SetDescription(u"text"_s);
    // The text, password and textarea constructors each repeat these two lists, so a name added to
    // one is not seen on the others.
    AddStringMembers({ u"value", u"name", u"defaultValue" });
    AddBuiltInMethods({ u"select", u"focus", u"blur" });
}

CHtmlPasswordOM::CHtmlPasswordOM()
{
    SetDescription(u"password"_s);
    AddStringMembers({ u"value", u"name", u"defaultValue" });
    AddBuiltInMethods({ u"select", u"focus", u"blur" });
}

CHtmlTextAreaOM::CHtmlTextAreaOM()
{
    SetDescription(u"textarea"_s);
    AddStringMembers({ u"value", u"name", u"defaultValue" });
    AddBuiltInMethods({ u"select", u"focus", u"blur" });
}

CHtmlHiddenOM::CHtmlHiddenOM()
{
    SetDescription(u"hidden"_s);
    AddStringMembers({ u"value", u"name", u"defaultValue" });
}

CHtmlCheckboxOM::CHtmlCheckboxOM()
{
    SetDescription(u"checkbox"_s);
    AddBooleanMember(u"checked"_s);
    AddStringMember(u"name"_s);
    AddStringMember(u"value"_s);
    AddBooleanMember(u"defaultChecked"_s);
    AddBuiltInMethod(u"click"_s);
}

CHtmlRadioOM::CHtmlRadioOM()
{
    SetDescription(u"radio button"_s);
    AddBooleanMember(u"checked"_s);
    AddStringMember(u"name"_s);
    AddStringMember(u"value"_s);
    AddNumberMember(u"length"_s);
    AddBooleanMember(u"defaultChecked"_s);
    AddBuiltInMethod(u"onClick"_s);
}

CHtmlSubmitOM::CHtmlSubmitOM()
{
    SetDescription(u"button"_s);
    AddStringMember(u"value"_s);
    AddStringMember(u"name"_s);
    AddBuiltInMethod(u"click"_s);
}

CSelectOptionOM::CSelectOptionOM()
{
    SetDescription(u"select option"_s);
    AddStringMember(u"text"_s);
    AddStringMember(u"value"_s);
    AddBooleanMember(u"selected"_s);
    // A plain number: this constructor does not tie it to the place of the option in its list or
    // to selectedIndex.
    AddNumberMember(u"index"_s);
    AddBooleanMember(u"defaultSelected"_s);
}
