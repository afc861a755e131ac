#include "platform/RuntimeClassOnDemand.h"

#include "platform/RuntimeClass.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace Qt::StringLiterals;

namespace {

class OnDemandObject final : public Object {
public:
    static const RuntimeClass classOnDemandObject;
    const RuntimeClass& GetRuntimeClass() const override { return classOnDemandObject; }
};
const RuntimeClass OnDemandObject::classOnDemandObject { "OnDemandObject", RuntimeClass::NotSerializable,
    nullptr, CreateRuntimeObject<OnDemandObject> };

} // namespace

// The loader runs at the first lookup of its names, registers the records
// (which takes the registry's lock again), and is not asked once they are there.
TEST(RuntimeClassOnDemand, TheFirstLookupLoadsTheRecordsAndLaterOnesFindThem)
{
    int loads = 0;
    RegisterRuntimeClassesOnDemand({ u"OnDemandObject"_s, u"OnDemandLeftOut"_s }, [&loads] {
        ++loads;
        RuntimeClassRegistry::Instance().Register(OnDemandObject::classOnDemandObject);
    });
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(RuntimeClassRegistry::Instance().Find(u"OnDemandObject"), &OnDemandObject::classOnDemandObject);
    EXPECT_EQ(RuntimeClassRegistry::Instance().Find(u"OnDemandObject"), &OnDemandObject::classOnDemandObject);
    EXPECT_EQ(loads, 1);
    // A name the loaded library did not register stays missing; the loader is asked again.
    EXPECT_EQ(RuntimeClassRegistry::Instance().Find(u"OnDemandLeftOut"), nullptr);
    EXPECT_EQ(loads, 2);
    // A name nobody registered on demand loads nothing.
    EXPECT_EQ(RuntimeClassRegistry::Instance().Find(u"NoSuchClassAnywhere"), nullptr);
    EXPECT_EQ(loads, 2);
}
