#pragma once

#include "debuggers/msj/MSJValueFormat.h"
#include "debuggers/msj/VmDebugInterfaces.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class CMSJVariableTree;
class QTreeWidgetItem;

// What a variable of the "MSJ Debugger" window's tree shows: the data of
// one tree entry, made for a primitive, an object or an array variable (or
// an element of an array), and the values of an array's innermost
// dimension. An item writes its value or description into the window's
// value controls (Show), refreshes itself from the VM after an event
// (Update) and lists its children under its entry (Expand). `serial` is
// the window's event number when the item was made or last refreshed;
// entries whose items were not refreshed by an event go. UI thread.
class CMSJValueItem {
public:
    virtual ~CMSJValueItem() = default;
    virtual void Show(CMSJVariableTree& tree) = 0;
    virtual void SetDisplayMode(MSJDisplayMode) { }
    virtual bool IsValueItem() const { return false; }
    virtual bool HasChildren(CMSJVariableTree&) { return false; }
    // The type's name; empty when there is none.
    virtual QString TypeName(CMSJVariableTree&) { return {}; }
    virtual void SetMultiple(bool, CMSJVariableTree&) { }
    virtual bool MoveIndex(CMSJVariableTree&, int /*delta*/, QTreeWidgetItem*) { return false; }
    virtual bool CanMoveIndex(int /*delta*/) { return false; }
    virtual VmFieldPtr Field() const = 0;
    virtual void Update(int serial, const VmObjectPtr& object, CMSJVariableTree& tree, QTreeWidgetItem* entry)
        = 0;
    virtual void Expand(CMSJVariableTree& tree, QTreeWidgetItem* entry) = 0;

    bool multipleAllowed = false; // the Mul box is offered for this item
    bool multiple = false; // Mul is on
    int serial = 0;
};

class CMSJPrimitiveItem final : public CMSJValueItem {
public:
    CMSJPrimitiveItem(int serial, VmObjectPtr object, VmFieldPtr field);
    void Show(CMSJVariableTree& tree) override;
    void SetDisplayMode(MSJDisplayMode mode) override { m_mode = mode; }
    bool IsValueItem() const override { return true; }
    VmFieldPtr Field() const override { return m_field; }
    void Update(
        int serial, const VmObjectPtr& object, CMSJVariableTree& tree, QTreeWidgetItem* entry) override;
    void Expand(CMSJVariableTree&, QTreeWidgetItem*) override { }

private:
    VmFieldPtr m_field;
    VmObjectPtr m_object;
    MSJDisplayMode m_mode = MSJDisplayMode::NotChosen;
};

// An object variable, or (without a field) an object element of an array.
class CMSJObjectItem final : public CMSJValueItem {
public:
    CMSJObjectItem(int serial, VmObjectPtr object, VmFieldPtr field);
    void Show(CMSJVariableTree& tree) override;
    QString TypeName(CMSJVariableTree& tree) override;
    bool HasChildren(CMSJVariableTree&) override { return true; }
    VmFieldPtr Field() const override { return m_field; }
    void Update(
        int serial, const VmObjectPtr& object, CMSJVariableTree& tree, QTreeWidgetItem* entry) override;
    void Expand(CMSJVariableTree& tree, QTreeWidgetItem* entry) override;

private:
    // The object's class and its field list; true when both are there.
    bool PrepareClass();

    VmFieldPtr m_field;
    VmObjectPtr m_object;
    std::shared_ptr<IVmContainerField> m_class;
    std::shared_ptr<VmFieldEnumerator> m_fields;
};

// The primitive values of an array's innermost dimension from an index on.
class CMSJArrayValuesItem final : public CMSJValueItem {
public:
    CMSJArrayValuesItem(std::shared_ptr<IVmEnumerator<VmPrimitive>> values, int start, VmPrimitiveType type);
    void Show(CMSJVariableTree& tree) override;
    void SetDisplayMode(MSJDisplayMode mode) override { m_mode = mode; }
    bool IsValueItem() const override { return true; }
    QString TypeName(CMSJVariableTree& tree) override;
    void SetMultiple(bool on, CMSJVariableTree& tree) override;
    VmFieldPtr Field() const override { return nullptr; }
    void Update(
        int serial, const VmObjectPtr& object, CMSJVariableTree& tree, QTreeWidgetItem* entry) override;
    void Expand(CMSJVariableTree&, QTreeWidgetItem*) override { }

private:
    std::shared_ptr<IVmEnumerator<VmPrimitive>> m_values;
    int m_start;
    VmPrimitiveType m_type;
    MSJDisplayMode m_mode = MSJDisplayMode::NotChosen;
};

// An array variable (or an array element of an array): the element at an
// index per dimension, moved with the window's index spin like an odometer
// whose last dimension turns fastest. The element is this item's child
// item: the values from the index on for primitive elements, else the
// element object (whose fields Expand lists) or the nested array.
class CMSJArrayItem final : public CMSJValueItem {
public:
    CMSJArrayItem(int serial, VmObjectPtr object, VmFieldPtr field);
    void Show(CMSJVariableTree& tree) override;
    void SetDisplayMode(MSJDisplayMode mode) override;
    bool IsValueItem() const override;
    bool HasChildren(CMSJVariableTree& tree) override;
    void SetMultiple(bool on, CMSJVariableTree& tree) override;
    bool MoveIndex(CMSJVariableTree& tree, int delta, QTreeWidgetItem* entry) override;
    bool CanMoveIndex(int delta) override;
    VmFieldPtr Field() const override { return m_field; }
    void Update(
        int serial, const VmObjectPtr& object, CMSJVariableTree& tree, QTreeWidgetItem* entry) override;
    void Expand(CMSJVariableTree& tree, QTreeWidgetItem* entry) override;

    // The entry's text with " @" and the indices ("grid @1,0").
    void Label(QTreeWidgetItem* entry);
    bool labelled = false;

private:
    struct CDimension {
        int index = 0;
        std::shared_ptr<IVmArrayObject> array;
    };
    void ReadElementType(CMSJVariableTree& tree);
    void UpdateDimensions();
    void Rebuild(CMSJVariableTree& tree);
    QString IndexText() const;
    void StepIndices(int delta);

    QString m_elementTypeName;
    int m_dimensionCount = 0;
    std::optional<VmPrimitiveType> m_elementType; // read once
    std::optional<bool> m_objectElements; // read once
    int m_position = 0; // the linear index of the element shown
    std::unique_ptr<CMSJValueItem> m_child;
    VmFieldPtr m_field;
    VmObjectPtr m_object;
    std::vector<CDimension> m_dimensions; // from the outermost
    bool m_savedMultiple = false; // the child's Mul across rebuilds
};

// The element of the array at the index; null when there is none.
VmObjectPtr ArrayElement(IVmArrayObject& array, int index);
