/*
 * Checks the external object that pages talk to through its dispatch interface: names are turned
 * into ids, and ids are then read with Invoke. Create makes a separate object for a browser
 * family, with an optional callback that supplies a viewer's parameters, while
 * SharedExternalObject gives an editing family its one common object. The Read helper goes by id
 * alone, so ids can be tried that no name leads to.
 */
#include "browser/ExternalDispatch.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using platform::DispId;
using platform::Variant;

namespace {

Variant Read(CExternalDispatch& external, DispId id)
{
    platform::DispParams params;
    // A result that still says "untouched" afterwards shows that Invoke accepted the id without
    // writing anything; starting from an empty Variant would hide the difference.
    Variant result = Variant(u"untouched"_s);
    EXPECT_EQ(external.Invoke(id, platform::DISPATCH_PROPERTYGET, params, &result, nullptr), platform::S_OK);
    return result;
}

} // namespace

TEST(CExternalDispatch, NamesAreWholeAndCaseSensitive)
{
    auto external = CExternalDispatch::Create(BrowserVariant::Viewer);
    // The ids are written as numbers, not taken from the class's constants, so a renumbering fails
    // here. They run without a gap from 32769 to 32776.
    const struct {
        const char16_t* name;
        std::optional<DispId> id;
    } cases[] = {
        { u"Host", 32769 }, { u"Application", 32770 }, { u"File", 32771 }, { u"Browser", 32772 },
        { u"Java", 32773 }, { u"HelpEngine", 32774 }, { u"CSharp", 32775 }, { u"XML", 32776 },
        { u"host", std::nullopt }, { u"Hos", std::nullopt }, { u"Hosts", std::nullopt },
        { u"parameters", std::nullopt }, // a viewer without parameters
    };
    for (const auto& c : cases)
        EXPECT_EQ(external->GetIdOfName(c.name), c.id) << QString::fromUtf16(c.name).toStdString();
}

TEST(CExternalDispatch, HandsOutItsOwnScriptObjects)
{
    auto first = CExternalDispatch::Create(BrowserVariant::Viewer);
    auto second = CExternalDispatch::Create(BrowserVariant::Viewer);
    for (const DispId id : { CExternalDispatch::HostId, CExternalDispatch::ApplicationId,
             CExternalDispatch::FileId, CExternalDispatch::XmlId }) {
        const Variant a = Read(*first, id);
        ASSERT_EQ(a.Type(), platform::VT_DISPATCH) << id;
        EXPECT_NE(a.DispatchValue(), nullptr);
        EXPECT_EQ(Read(*first, id).DispatchValue(), a.DispatchValue()) << "the same object each time";
        EXPECT_NE(Read(*second, id).DispatchValue(), a.DispatchValue())
            << "no other external object shares it";
    }
    // A property read and a call give the same answer.
    platform::DispParams params = platform::DispParams::FromArguments({ Variant(1), Variant(u"x"_s) });
    Variant called;
    // The two arguments have no bearing on the result: a call with them is answered like a read of
    // the property.
    EXPECT_EQ(first->Invoke(CExternalDispatch::HostId, platform::DISPATCH_METHOD, params, &called, nullptr),
        platform::S_OK);
    EXPECT_EQ(called.DispatchValue(), Read(*first, CExternalDispatch::HostId).DispatchValue());
}

TEST(CExternalDispatch, SeveralNamesMapTheKnownOnesAndFailForTheRest)
{
    auto external = CExternalDispatch::Create(BrowserVariant::WebEdit);
    std::vector<DispId> ids;
    const QString names[] = { u"Host"_s, u"Nothing"_s };
    EXPECT_EQ(external->GetIdsOfNames(names, ids), platform::DISP_E_UNKNOWNNAME);
    // One unknown name fails the whole request, yet the list is still filled, one entry per name
    // in the order asked.
    EXPECT_EQ(ids, (std::vector<DispId> { 32769, platform::DISPID_UNKNOWN }));
    const QString known[] = { u"XML"_s, u"File"_s };
    EXPECT_EQ(external->GetIdsOfNames(known, ids), platform::S_OK);
    // The list is reused: it has to hold the two new ids, not four.
    EXPECT_EQ(ids, (std::vector<DispId> { 32776, 32771 }));
}

TEST(CExternalDispatch, OnlyAViewerWithParametersHandsThemOutAsACopy)
{
    Variant parameters(u"first"_s);
    bool held = true;
    // The callback refers to the locals, so changing parameters or held below changes what the
    // viewer finds the next time it asks. A null pointer means there are no parameters at the
    // moment.
    const auto source = [&]() -> const Variant* { return held ? &parameters : nullptr; };
    auto viewer = CExternalDispatch::Create(BrowserVariant::Viewer, source);
    ASSERT_EQ(viewer->GetIdOfName(u"parameters"), CExternalDispatch::ParametersId);
    Variant copy = Read(*viewer, CExternalDispatch::ParametersId);
    EXPECT_EQ(copy.StringValue(), u"first"_s);
    copy = Variant(u"changed by the page"_s);
    EXPECT_EQ(parameters.StringValue(), u"first"_s);
    parameters = Variant(u"second"_s);
    EXPECT_EQ(Read(*viewer, CExternalDispatch::ParametersId).StringValue(), u"second"_s);

    held = false;
    EXPECT_FALSE(viewer->GetIdOfName(u"parameters"));
    // Without parameters the name is gone, but the id still answers: it writes an empty Variant
    // over "untouched".
    EXPECT_TRUE(Read(*viewer, CExternalDispatch::ParametersId).IsEmpty());

    auto webEdit = CExternalDispatch::Create(BrowserVariant::WebEdit, source);
    held = true;
    // held is true again, so the refusal comes from the family and not from a missing value.
    EXPECT_FALSE(webEdit->GetIdOfName(u"parameters"));
}

TEST(CExternalDispatch, UserModeIsOffForEditingFamiliesOnly)
{
    auto webEdit = CExternalDispatch::Create(BrowserVariant::WebEdit);
    const Variant mode = Read(*webEdit, CExternalDispatch::AmbientUserModeId);
    ASSERT_EQ(mode.Type(), platform::VT_BOOL);
    EXPECT_FALSE(mode.BoolValue());
    auto viewer = CExternalDispatch::Create(BrowserVariant::Viewer);
    // For a viewer the ambient id behaves just as 12345 does: success, with the result left alone.
    EXPECT_EQ(Read(*viewer, CExternalDispatch::AmbientUserModeId).StringValue(), u"untouched"_s);
    EXPECT_EQ(Read(*viewer, 12345).StringValue(), u"untouched"_s);
}

TEST(CExternalDispatch, EditingFamiliesShareOneObjectEach)
{
    // The viewer family has no shared object and gets null.
    EXPECT_FALSE(SharedExternalObject(BrowserVariant::Viewer));
    const auto webEdit = SharedExternalObject(BrowserVariant::WebEdit);
    ASSERT_TRUE(webEdit);
    EXPECT_EQ(SharedExternalObject(BrowserVariant::WebEdit), webEdit);
    const auto visual = SharedExternalObject(BrowserVariant::VisualEditor);
    ASSERT_TRUE(visual);
    EXPECT_NE(visual, webEdit);
}
