/*
 * Registers an automation class with the runtime class table, so that it can be created by name.
 */
#include "scripthost/OptionalParameters.h"

using namespace platform;

const RuntimeClass CXOptionalParameters::classCXOptionalParameters { "CXOptionalParameters",
    RuntimeClass::NotSerializable, &AutomationObject::classAutomationObject,
    &CreateRuntimeObject<CXOptionalParameters> };

static const RegisterRuntimeClass registerOptionalParameters(CXOptionalParameters::classCXOptionalParameters);

const MemberTable& CXOptionalParameters::DispatchMembers() const
{
    // Empty on purpose: objects of this class expose no members of their own.
    static const MemberTable table {};
    return table;
}
