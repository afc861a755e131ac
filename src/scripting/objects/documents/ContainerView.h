#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/DispatchRef.h"
#include "workspace/tree/TreeTarget.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

struct CClassOutlineLink;
class CXEditor;

// The `ContainerView` script object a file type's "onParseContent.script"
// gets in its OnNotify: through `addItem` it hangs the file's outline
// (classes, functions, sections) under the file's node of a class-style
// tab, and `getEditor` opens the file. The builder's side is reached only
// while the script's call runs; afterwards the object adds nothing. A new
// node is named to the script by a small number that `addItem` takes back
// as a parent; any other parent puts the item under the file's node.
// User-interface thread (where parse scripts run).
class CXContainerView final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXContainerView;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXContainerView; }
    const platform::MemberTable& DispatchMembers() const override;

    CXContainerView();
    explicit CXContainerView(std::shared_ptr<CClassOutlineLink> link);
    ~CXContainerView() override;

    // Script members.
    platform::Variant GetEditor();
    platform::Variant AddItem(
        QString label, std::int32_t number, platform::Variant parent, platform::Variant image);
    QString GetLabel() const { return {}; }
    platform::Variant GetParentItem() const { return {}; }
    platform::Variant GetNextItem() const { return {}; }
    platform::Variant GetFirstChildItem() const { return {}; }
    platform::Variant GetLastItem() const { return {}; }
    std::int32_t GetEditorLineNumber() const { return 0; }
    platform::Variant AddItemSpecial(
        QString label, std::int32_t number, platform::Variant parent, platform::Variant image);

private:
    platform::Variant Add(
        const QString& label, int line, const platform::Variant& parent, const platform::Variant& image);

    std::shared_ptr<CClassOutlineLink> m_link;
    std::vector<TreeItemHandle> m_items; // the nodes added, named to the script by index + 1
    platform::DispatchRef<CXEditor> m_editor;
};
