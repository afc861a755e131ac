/*
 * Builds object model nodes by hand and checks how names resolve through members, arrays and the
 * context stack, and what nodes write when dumped or left open. Tests that make nodes first create
 * a PageModelFixture, which supplies the top window, the scopes and the captured output. Nodes
 * come from NewNode and are not deleted by the tests; NodeCount tells how many exist. The last
 * test goes through CheckPage instead and shows that a whole check leaves no nodes behind.
 */
#include "CheckerTestSupport.h"
#include "checker/BrowserObjects.h"
#include "checker/CallNodes.h"
#include "checker/HtmlElements.h"
#include "checker/ObjectModelContext.h"
#include "checker/PageModel.h"
#include "checker/ReferenceNodes.h"
#include "checker/StatementNodes.h"
#include "checker/ValueNodes.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Fits only node classes that can be made without arguments; others are built with NewNode
// directly.
template <class Node> Node* Named(const QString& name)
{
    Node* node = NewNode<Node>();
    node->SetName(name);
    return node;
}

} // namespace

TEST(CObjectModel, FindMemberTakesTheFirstOfANameAndYieldsVariableValues)
{
    PageModelFixture fixture;
    CObjectModel* owner = NewNode<CObjectModel>();
    CObjectModel* first = Named<CObjectModel>(u"twin"_s);
    owner->AddMember(first, false);
    owner->AddMember(Named<CObjectModel>(u"twin"_s), false);
    // Both twins have the same name, so only comparing pointers shows which one was found.
    EXPECT_EQ(owner->FindMember(u"twin", NameCompare::CaseSensitive), first);
    EXPECT_EQ(owner->FindMember(u"TWIN", NameCompare::CaseSensitive), nullptr);
    EXPECT_EQ(owner->FindMember(u"TWIN", NameCompare::CaseInsensitive), first);

    // FindMember hands out a variable's value instead of the variable. With a null value the
    // result is null, the same as for a name that does not exist.
    CVariableOM* empty = NewNode<CVariableOM>(u"empty"_s, true, nullptr);
    owner->AddMember(empty, false);
    EXPECT_EQ(owner->FindMember(u"empty", NameCompare::CaseSensitive), nullptr);
    {
        // While this object lives, FindMember returns the variable node itself; the inner block
        // limits that to one lookup.
        const CKeepVariableNodes keep;
        EXPECT_EQ(owner->FindMember(u"empty", NameCompare::CaseSensitive), empty);
    }
    // A long list answers through its index, with the same first-wins rule.
    for (int i = 0; i < 40; ++i)
        owner->AddMember(Named<CObjectModel>(u"m%1"_s.arg(i)), false);
    owner->AddMember(Named<CObjectModel>(u"m7"_s), false);
    // Two twins and "empty" come before m0, so the first m7 is at index 3 + 7 = 10. The second m7
    // is at index 43 and must not win.
    EXPECT_EQ(owner->FindMember(u"m7", NameCompare::CaseSensitive), owner->Members()[3 + 7]);
    EXPECT_EQ(owner->FindMember(u"twin", NameCompare::CaseInsensitive), first);

    CObjectModel* built = NewNode<CObjectModel>();
    // The second argument marks the member as built in, which gives it this description.
    owner->AddMember(built, true);
    EXPECT_EQ(built->Description(), u"built-in property"_s);
}

TEST(CObjectModel, ArrayElementsAreReadOnlyInsideTheArray)
{
    PageModelFixture fixture;
    CHtmlArrayOM* array = NewNode<CHtmlArrayOM>();
    for (int i = 0; i < 3; ++i)
        array->AppendElement(Named<CObjectModel>(u"e%1"_s.arg(i)));
    CObjectModel* probe = NewNode<CObjectModel>();
    // With three elements the valid indexes are 0 to 2. Both 3 and -1 give null, and so does
    // asking a node that is no array.
    EXPECT_EQ(probe->GetArrayElement(array, 2)->Name(), u"e2"_s);
    EXPECT_EQ(probe->GetArrayElement(array, 3), nullptr);
    EXPECT_EQ(probe->GetArrayElement(array, -1), nullptr);
    EXPECT_EQ(probe->GetArrayElement(probe, 0), nullptr);
    EXPECT_EQ(probe->FindArrayElement(array, u"e1", NameCompare::CaseSensitive)->Name(), u"e1"_s);
}

TEST(CObjectModel, LookupNameSearchesWithObjectsThenTheStackThenTheWindows)
{
    PageModelFixture fixture;
    // The same name is placed in the window, the function and the with object in turn. Each value
    // has a name of its own or is compared by pointer, so the result tells which scope answered.
    TopWindow()->AddMember(NewNode<CVariableOM>(u"v"_s, true, Named<CObjectModel>(u"global"_s)), false);
    EXPECT_EQ(LookupName(u"v", NameCompare::CaseSensitive)->Name(), u"global"_s);
    // The page is a scope: Math, Date and navigator are found; the window only by its full name.
    EXPECT_EQ(LookupName(u"Math", NameCompare::CaseSensitive)->Name(), u"Math"_s);
    EXPECT_EQ(LookupName(u"Top Window", NameCompare::CaseSensitive), TopWindow());

    CScriptMethodOM* function = NewNode<CScriptMethodOM>(PositionRecord {}, u"f", nullptr, nullptr);
    function->AddMember(NewNode<CVariableOM>(u"v"_s, false, Named<CObjectModel>(u"local"_s)), false);
    // From here the function lies above the window on the stack, so its "v" hides the global one
    // until the PopContext at the end.
    PushContext(function);
    EXPECT_EQ(LookupName(u"v", NameCompare::CaseSensitive)->Name(), u"local"_s);

    // A with statement's object comes first while it runs.
    CObjectModel* object = NewNode<CObjectModel>();
    object->AddMember(Named<CObjectModel>(u"v"_s), false);
    // Stands in for the expression in the head of a with statement: it evaluates to a fixed object
    // and leaves the flag it is passed unchanged.
    struct ObjectExpression : CValueOM {
        CObjectModel* value;
        explicit ObjectExpression(CObjectModel* v)
            : value(v)
        {
        }
        CObjectModel* Evaluate(bool&) override { return value; }
    };
    CObjectModel* found = nullptr;
    CStatementListOM* body = NewNode<CStatementListOM>();
    // The with object is in scope only during the body, so the lookup has to happen inside
    // Execute. The result leaves through a pointer to the test's local variable.
    struct Probe : CObjectModel {
        CObjectModel** found;
        explicit Probe(CObjectModel** f)
            : found(f)
        {
        }
        void Execute() override { *found = LookupName(u"v", NameCompare::CaseSensitive); }
    };
    body->Append(NewNode<Probe>(&found));
    NewNode<CWithStmtOM>(PositionRecord {}, NewNode<ObjectExpression>(object), body)->Execute();
    EXPECT_EQ(found, object->Members()[0]);
    // The with statement has taken its object out of the search again, so the function's variable
    // answers as before.
    EXPECT_EQ(LookupName(u"v", NameCompare::CaseSensitive)->Name(), u"local"_s);
    PopContext();
}

TEST(CObjectModel, ContextStackQuestionsFollowPushesAndPops)
{
    PageModelFixture fixture;
    EXPECT_EQ(FindContextOf<CWindowOM>(), TopWindow());
    CHtmlTagOM* outer = NewNode<CHtmlBOM>(PositionRecord { 1, 0 });
    CWindowOM* frame = NewNode<CWindowOM>();
    PushContext(outer);
    PushContext(frame);
    // A null entry is allowed on the stack. Searches step over it, and PopContext returns it like
    // any other entry.
    PushContext(nullptr);
    EXPECT_EQ(FindContextOf<CWindowOM>(), frame);
    // The search begins below the given entry, so the frame does not find itself; below the top
    // window no other window is left.
    EXPECT_EQ(FindNextContextOf<CWindowOM>(frame), TopWindow());
    EXPECT_EQ(FindNextContextOf<CWindowOM>(TopWindow()), nullptr);
    // The tag lies under the frame, so a search for one class passes over entries of other
    // classes, windows included.
    EXPECT_EQ(FindContextOf<CHtmlTagOM>(), outer);
    // In a frame, "parent" is the window below; in the top window it is itself.
    EXPECT_EQ(frame->FindMember(u"parent", NameCompare::CaseSensitive), TopWindow());
    EXPECT_EQ(TopWindow()->FindMember(u"parent", NameCompare::CaseSensitive), TopWindow());
    EXPECT_EQ(frame->FindMember(u"top", NameCompare::CaseSensitive), TopWindow());
    EXPECT_EQ(frame->FindMember(u"self", NameCompare::CaseSensitive), frame);
    EXPECT_EQ(PopContext(), nullptr);
    EXPECT_EQ(PopContext(), frame);
    EXPECT_EQ(FindContextOf<CWindowOM>(), TopWindow());
    EXPECT_EQ(PopContext(), outer);
    EXPECT_EQ(FindContextOf<CHtmlTagOM>(), nullptr);
    // The test's own three entries are gone, and these two calls clear what the fixture had
    // pushed.
    PopContext();
    PopContext();
    // PopContext returns null both for a null entry and for an empty stack, so emptiness has to be
    // asked separately.
    EXPECT_TRUE(IsContextEmpty());
    EXPECT_EQ(PopContext(), nullptr);
    EXPECT_EQ(TopContext(), nullptr);
}

TEST(CObjectModel, DumpWritesEachNodeOnceAndIndentsAtMost260Characters)
{
    PageModelFixture fixture;
    CObjectModel* root = Named<CObjectModel>(u"root"_s);
    CObjectModel* shared = Named<CObjectModel>(u"shared"_s);
    shared->SetDescription(u"node"_s);
    // Adding one node twice makes the second visit print only its line with "(Reference)", which
    // also keeps a dump of nodes that refer to each other finite.
    root->AddMember(shared, false);
    root->AddMember(shared, false);
    CHtmlArrayOM* array = Named<CHtmlArrayOM>(u"list"_s);
    root->AddMember(array, false);
    for (int i = 0; i < 3; ++i)
        array->AppendElement(NewNode<CSelectOptionOM>());
    CVariableOM* hidden = NewNode<CVariableOM>(u"hidden"_s, false, nullptr);
    hidden->SetHiddenFromDump(true);
    root->AddMember(hidden, false);
    // Drops anything written while the page was set up, so that lines[0] is the root.
    fixture.ClearOutput();
    root->Dump(0, 0);
    const QStringList lines = fixture.Output().split(u'\n', Qt::SkipEmptyParts);
    // Stops the test here if lines are missing, because the checks below index up to 4.
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], u"root"_s);
    EXPECT_EQ(lines[1], u".   shared - node"_s);
    EXPECT_EQ(lines[2], u".   shared - node (Reference)"_s);
    EXPECT_EQ(lines[3], u".   list"_s);
    EXPECT_EQ(lines[4], u".   .   length - built-in property"_s);
    // The array lists its built-in length first and then its elements, numbered from 0, so the
    // third option is number 2.
    EXPECT_TRUE(lines.contains(u".   .   select option 2"_s));
    EXPECT_FALSE(fixture.Output().contains(u"hidden"_s));

    fixture.ClearOutput();
    // Each level takes four characters. Level 70 would need 280, but the indent stops at 260,
    // which is 65 repeats.
    Named<CObjectModel>(u"deep"_s)->Dump(70, 0);
    EXPECT_EQ(fixture.Output(), QString(u".   "_s).repeated(65) + u"deep\n"_s);
}

// In base 16, 1F is 16 + 15 = 31; in base 8, 17 is 8 + 7 = 15. Leading blanks are skipped, and
// empty text or a first character outside the base gives 0. FFFFFFFF gives -1 because the value is
// held as a signed 32-bit number.
TEST(CValueOM, HexadecimalAndOctalLiteralsHoldTheirDecimalValue)
{
    PageModelFixture fixture;
    const struct {
        QStringView text;
        int base;
        QString expected;
    } cases[] = {
        { u"1F", 16, u"31"_s },
        { u"17", 8, u"15"_s },
        { u"G1", 16, u"0"_s },
        { u"  ff", 16, u"255"_s },
        { u"FFFFFFFF", 16, u"-1"_s },
        { u"89", 8, u"0"_s },
        { u"", 16, u"0"_s },
    };
    for (const auto& c : cases) {
        // The two branches have different pointer types, so one is cast to the common base to give
        // the conditional a single type.
        const CNumberOM* node = c.base == 16
            ? static_cast<CNumberOM*>(NewNode<CNumberHexOM>(c.text, PositionRecord {}))
            : NewNode<CNumberOctOM>(c.text, PositionRecord {});
        EXPECT_EQ(node->Text(), c.expected) << c.text.toString().toStdString();
    }
}

TEST(CValueOM, StringAndDateListsAreSharedPerCheckAndBuiltByTheirFirstNode)
{
    // Counts the nodes of an untouched page in a fixture that ends with the lambda, so the totals
    // below need no fixed number for the page itself.
    const std::size_t baseline = [] {
        PageModelFixture fixture; // the page's own string members build the String lists
        return NodeCount();
    }();
    PageModelFixture fixture;
    // An equal count shows that the nodes of the first fixture are gone and do not add up across
    // checks.
    EXPECT_EQ(NodeCount(), baseline);
    // The page made strings, so the String lists exist; the first date builds
    // the nineteen Date methods, the second nothing more.
    NewNode<CDateOM>(1);
    // One node for the date itself and nineteen for the shared methods; the second date adds only
    // itself.
    EXPECT_EQ(NodeCount(), baseline + 1 + 19);
    NewNode<CDateOM>(1);
    EXPECT_EQ(NodeCount(), baseline + 2 + 19);
    CStringOM* one = NewNode<CStringOM>(u"\"a\"", PositionRecord {});
    CStringOM* two = NewNode<CStringOM>(u"'b'", PositionRecord {});
    // Two dates and two strings make 4, plus the nineteen methods. The strings add no list nodes.
    EXPECT_EQ(NodeCount(), baseline + 4 + 19);
    CObjectModel* length = one->FindMember(u"length", NameCompare::CaseSensitive);
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length, two->FindMember(u"length", NameCompare::CaseSensitive));
    // One length node serves both strings, so it cannot hold the length of either and its text
    // stays empty.
    EXPECT_EQ(static_cast<CNumberOM*>(length)->Text(), QString());
    // The literal is passed with its quotes, single or double, and Value returns what is between
    // them.
    EXPECT_EQ(one->Value(), u"a"_s);
    EXPECT_EQ(two->Value(), u"b"_s);
    EXPECT_NE(one->FindMethod(u"charAt", NameCompare::CaseSensitive), nullptr);
    EXPECT_EQ(one->FindMethod(u"charat", NameCompare::CaseSensitive), nullptr);
    EXPECT_NE(one->FindMethod(u"charat", NameCompare::CaseInsensitive), nullptr);
}

TEST(CHtmlOM, BrowserObjectsHaveTheirMembersKindsAndMethods)
{
    PageModelFixture fixture;
    CObjectModel* math = LookupName(u"Math", NameCompare::CaseSensitive);
    ASSERT_NE(math, nullptr);
    EXPECT_EQ(
        math->FindMember(u"PI", NameCompare::CaseSensitive)->Description(), u"built-in constant property"_s);
    EXPECT_EQ(math->FindMethod(u"atan2", NameCompare::CaseSensitive), nullptr);
    EXPECT_EQ(math->Methods().size(), 16u);
    // Starts at a value that no check expects, and the expected kinds then alternate 0, 1, 0, so a
    // call that leaves the variable unset is noticed each time.
    int kind = -1;
    CObjectModel* history = TopWindow()->FindMember(u"history", NameCompare::CaseSensitive);
    history->GetMemberKind(u"length", kind, NameCompare::CaseSensitive);
    EXPECT_EQ(kind, 0);
    TopWindow()->GetMemberKind(u"status", kind, NameCompare::CaseSensitive);
    EXPECT_EQ(kind, 1);
    TopWindow()->GetMemberKind(u"parent", kind, NameCompare::CaseSensitive);
    EXPECT_EQ(kind, 0);

    // A form is found on the document by its name, a control on its form.
    CDocumentOM* document
        = static_cast<CDocumentOM*>(TopWindow()->FindMember(u"document", NameCompare::CaseSensitive));
    CHtmlFormOM* form = NewNode<CHtmlFormOM>(PositionRecord { 3, 1 });
    form->SetName(u"orders"_s);
    document->AddForm(form);
    CObjectModel* field = Named<CHtmlTextOM>(u"amount"_s);
    // The control goes only into the form's "elements" array, yet FindMember on the form finds it
    // by name.
    ArrayMember(*form, u"elements")->AppendElement(field);
    EXPECT_EQ(document->FindMember(u"orders", NameCompare::CaseSensitive), form);
    EXPECT_EQ(form->FindMember(u"amount", NameCompare::CaseSensitive), field);

    CObjectModel* radio = NewNode<CHtmlRadioOM>();
    // A radio button has the event handler onClick but no click method, while a checkbox does have
    // click.
    EXPECT_NE(radio->FindMethod(u"onClick", NameCompare::CaseSensitive), nullptr);
    EXPECT_EQ(radio->FindMethod(u"click", NameCompare::CaseSensitive), nullptr);
    EXPECT_NE(NewNode<CHtmlCheckboxOM>()->FindMethod(u"click", NameCompare::CaseSensitive), nullptr);
    CObjectModel* option = NewNode<CSelectOptionOM>();
    // An option made without a page behind it still has its members: empty text and not selected.
    EXPECT_EQ(
        static_cast<CStringOM*>(option->FindMember(u"text", NameCompare::CaseSensitive))->Text(), QString());
    EXPECT_FALSE(
        static_cast<CBooleanOM*>(option->FindMember(u"selected", NameCompare::CaseSensitive))->Value());
}

TEST(CHtmlTagOM, AnOpenElementReportsItsDescriptionAtItsStartTag)
{
    PageModelFixture fixture;
    // The first number of the position record is the line that the message reports.
    NewNode<CHtmlSOM>(PositionRecord { 4, 2 })->CheckEnd();
    NewNode<CHtmlBlockQuoteOM>(PositionRecord { 5, 2 })->CheckEnd();
    // Without position and description the message is still written, but both places in it stay
    // blank, as the third expected line shows.
    NewNode<CHtmlBOM>()->CheckEnd(); // made by class: no description, no line
    NewNode<CHtmlTextAreaOM>()->CheckEnd(); // a control: no end-tag check
    EXPECT_EQ(fixture.Output(),
        u"File \"page.html\" Line 4: End tag not found for strike\n"
        u"File \"page.html\" Line 5: End tag not found for block quote\n"
        u"File \"page.html\" : End tag not found for \n"_s);
}

TEST(CheckSyntax, TwoChecksOfOnePageWriteTheSameLines)
{
    // The page mixes an implicitly created variable, a string, an event handler and an unclosed
    // tag, so both the messages and the dump have something to differ in.
    const QString page = u"<HTML><BODY onLoad=\"f()\">\n<SCRIPT>\nfunction f() { g = 1 }\nvar s = \"x\"\n"
                         u"</SCRIPT>\n<B>\n"_s;
    CSyntaxCheckOptions options;
    options.objectModel = true;
    const QString first = CheckPage(page, u"page.html"_s, options);
    // Checked between the two runs: nodes left over from the first could change what the second
    // one finds or dumps.
    EXPECT_EQ(NodeCount(), 0u);
    EXPECT_EQ(CheckPage(page, u"page.html"_s, options), first);
    // Confirms that the compared text includes the dump and not just the check's messages.
    EXPECT_TRUE(first.endsWith(u"## End of Object Model Dump\n"_s));
}
