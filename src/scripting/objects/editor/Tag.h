#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/Variant.h"

#include <QString>

class CSyntaxTag;
class CSyntaxTagRef;

// The script handle of one tag of an editor document's tag chain (the
// structure nodes the colouring scanners build): its range, its name and the
// tag that encloses it. It holds the tag's own counted reference, which the
// tag clears when it goes (its text was edited), after which every member
// answers an empty value. An object made by class holds none. Members run on
// the user-interface thread (callers elsewhere wait for it), as the tag chain
// lives there; the reference is given back there too.
class CXTag final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXTag; }
    const platform::MemberTable& DispatchMembers() const override;

    CXTag() = default;
    // User-interface thread.
    explicit CXTag(CSyntaxTag* tag);
    ~CXTag() override;

    // Script members.
    platform::Variant GetRange() const;
    platform::Variant GetTagName() const;
    platform::Variant GetParent() const;

private:
    CSyntaxTagRef* m_ref = nullptr; // one reference, or none
};
