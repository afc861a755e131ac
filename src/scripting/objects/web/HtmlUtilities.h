#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/Variant.h"

#include <QString>

// The markup queries scripts use for completion and insertion (the named
// item `XML`): the tags of an editor's document, the tag that contains a
// position, and, from the document's DTD (or a DTD file the script names),
// the children and attributes an element may have. Every member takes the
// editor first; a first argument that is no editor object is a script error,
// and a query that finds nothing answers an empty value. The tag chain is
// read on the user-interface thread; a DTD is read (and a remote one
// fetched) on the caller's. Stateless: any thread.
class CXHtmlUtilities final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXHtmlUtilities;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXHtmlUtilities; }
    const platform::MemberTable& DispatchMembers() const override;
    void Serialize(platform::Archive&) override { }

    // Script members.
    platform::Variant GetTagContainer(platform::Variant editor, platform::Variant range);
    platform::Variant GetTagAttributes(platform::Variant editor, QString tagName, platform::Variant dtdPath);
    platform::Variant GetChildTags(platform::Variant editor, QString tagName, platform::Variant dtdPath);
    platform::Variant GetTags(platform::Variant editor, platform::Variant filter);
};
