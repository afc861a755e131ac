#include "scripting/ui/ScriptUi.h"

#include "base/ScriptArguments.h"
#include "base/ValueTable.h"
#include "controls/TreeNode.h"
#include "scripthost/ScriptSite.h"
#include "scripting/objects/stores/Map.h"
#include "scripting/ui/ComboForms.h"
#include "scripting/ui/DialogObject.h"
#include "scripting/ui/DynamicMenu.h"
#include "scripting/ui/Menu.h"
#include "scripting/ui/PropertyTree.h"
#include "scripting/ui/ScriptUiMembers.h"

#include <QMenu>

using namespace platform;

namespace {

// A node's named values in a value table, which getProperty("") hands out as
// a map object working on the same table (it may outlive the node).
class CNodeValueTable final : public INodePropertyTable {
public:
    std::optional<Variant> Lookup(const QString& name) const override { return m_table->Lookup(name); }
    void Set(const QString& name, const Variant& value) override { m_table->SetInPlace(name, value); }
    std::optional<Variant> Take(const QString& name) override
    {
        std::optional<Variant> value = m_table->Lookup(name);
        if (value)
            m_table->Remove(name);
        return value;
    }
    void Clear() override { m_table->RemoveAll(); }
    DispatchPtr MapObject() override { return DispatchPtr(new CXMap(m_table)); }

private:
    std::shared_ptr<CValueTable> m_table = std::make_shared<CValueTable>();
};

} // namespace

void RegisterScriptUi()
{
    static CScriptUiMembers members;
    SetScriptUiMembers(&members);
    SetNodePropertyTableMaker([] { return std::make_unique<CNodeValueTable>(); });
    // Map files keep the items of the property trees stored in them.
    RegisterStoredValueClass(CXPropertyTreeItem::classCXPropertyTreeItem);
    CScriptSite::SetSharedObject(QStringLiteral("Dialog"), DispatchPtr(new CXDialog));
    RegisterComboForms();
}

DispatchPtr MakeMenuObject(QMenu* menu, const QString& commandTable)
{
    return DispatchPtr(new CXMenu(QString(), commandTable, menu));
}

void FreeScriptUiTables()
{
    ReleaseDynamicMenus();
}
