#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/DispatchRef.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>

class CValueTable;
class CMapFile;

// One item of a property tree: a label, a radio group, a radio button or a
// check box, with its own keypath and the keypaths of its next sibling and
// first child (the tree is kept as chains of keypaths in a value map). Its
// stored form (map files keep items) is the five texts, the kind byte and
// the per-level expansion bits; the checked state is not stored. Any thread:
// one lock guards the fields.
class CXPropertyTreeItem final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXPropertyTreeItem;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXPropertyTreeItem; }
    const platform::MemberTable& DispatchMembers() const override;
    void Serialize(platform::Archive& archive) override;

    enum Kind : std::uint8_t {
        Root = 0,
        CheckBox = 2,
        Edit = 6,
        RadioGroup = 8,
        RadioButton = 13,
        Label = 0xFF,
    };

    CXPropertyTreeItem() = default;
    CXPropertyTreeItem(Kind kind, const QString& keypath, const QString& label, const QString& info);

    // Script members.
    QString GetLabel() const;
    void SetLabel(QString label);
    QString GetInfo() const;
    void SetInfo(QString info);
    QString GetKeypath() const;
    QString GetNextKeypath() const;
    QString GetChildKeypath() const;

    Kind ItemKind() const;
    bool Checked() const;
    void SetChecked(bool checked);
    void SetNextKeypath(const QString& keypath);
    void SetChildKeypath(const QString& keypath);
    std::uint32_t ExpansionBits() const;
    void SetExpansionBits(std::uint32_t bits);

private:
    mutable std::mutex m_mutex;
    Kind m_kind = Root; // guarded by m_mutex
    std::uint32_t m_expansionBits = 0xFFFFFFFFu; // guarded by m_mutex; one bit per dialog level
    bool m_checked = false; // guarded by m_mutex
    QString m_keypath; // guarded by m_mutex
    QString m_nextKeypath; // guarded by m_mutex; empty for the last sibling
    QString m_childKeypath; // guarded by m_mutex; empty without children
    QString m_label; // guarded by m_mutex
    QString m_info; // guarded by m_mutex
};

// A tree of property items addressed by slash-separated keypaths
// (Application.getPropertyTree): "a/b" is a child of "a", a keypath without
// '/' a child of the root, kept under "$$rootkey". The items live in a value
// map: a map file's own (so the tree is saved with that file) or a private
// one that lives as long as the tree. Children keep the order they were
// added in. Any thread: the map has its own lock; a change to a map file
// marks it modified and runs its notify scripts.
class CXPropertyTree final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXPropertyTree;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXPropertyTree; }
    const platform::MemberTable& DispatchMembers() const override;

    static constexpr QStringView RootKey = u"$$rootkey";

    CXPropertyTree();
    ~CXPropertyTree() override;
    // With a map file the tree keeps it and uses its map; without, a new private map.
    void AttachValues(std::shared_ptr<CMapFile> mapFile);

    // Script members.
    platform::Variant GetValue(QString keypath);
    platform::Variant GetItem(QString keypath);
    void Notify(QString, QString) { }
    platform::Variant AddLabelItem(
        QString keypath, QString label, QString info, platform::Variant, platform::Variant);
    void RemoveAll();
    void Remove(QString keypath);
    platform::Variant AddRadioGroupItem(QString keypath, QString label, QString info, platform::Variant);
    platform::Variant AddRadioButtonItem(
        QString keypath, QString label, QString info, bool checked, platform::Variant, platform::Variant);
    platform::Variant AddCheckboxItem(
        QString keypath, QString label, QString info, bool checked, platform::Variant, platform::Variant);

    // The item under a keypath, or null.
    platform::DispatchRef<CXPropertyTreeItem> Item(const QString& keypath) const;
    // The parent of a keypath: the item before its last '/', which must
    // exist (else script error 1000), or the root, made when missing.
    platform::DispatchRef<CXPropertyTreeItem> ParentItem(const QString& keypath);

private:
    platform::Variant AddItem(CXPropertyTreeItem::Kind kind, const QString& keypath, const QString& label,
        const QString& info, bool checked);
    // Takes the chain starting at `keypath` and everything below it out of the map.
    void RemoveChain(const QString& keypath);
    void Changed();

    std::shared_ptr<CMapFile> m_mapFile; // null with a private map
    std::shared_ptr<CValueTable> m_ownValues; // the private map, or null
    CValueTable* m_values; // never null: the map file's map or the private one
};
