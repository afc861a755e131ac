#pragma once

#include "debuggers/msj/MSJValueFormat.h"
#include "debuggers/msj/VmDebugInterfaces.h"

#include <QObject>
#include <QString>
#include <array>
#include <map>
#include <memory>

class CMSJValueItem;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

// The controls of the "MSJ Debugger" window that show variables: the
// "Items:" tree, the value text with its Chr, Dec and Hex buttons and Mul
// box, the array index text and spin, and the status line.
struct CMSJValueControls {
    QTreeWidget* tree = nullptr;
    QRadioButton* chr = nullptr;
    QRadioButton* dec = nullptr;
    QRadioButton* hex = nullptr;
    QPlainTextEdit* value = nullptr;
    QLineEdit* index = nullptr;
    QSpinBox* spin = nullptr;
    QCheckBox* multiple = nullptr;
    QLabel* status = nullptr;
};

// The variables of the chosen stack frame in the window's tree: each entry
// carries a value item; entries are found again by their field after the
// next event, refreshed, and those an event did not refresh go. It keeps
// the eight primitive type fields once recognised (by name first, then by
// identity). UI thread; owned by the window.
class CMSJVariableTree final : public QObject {
public:
    explicit CMSJVariableTree(const CMSJValueControls& controls, QObject* parent = nullptr);
    ~CMSJVariableTree() override;

    // The window's count of events shown; items refreshed by this event
    // carry it.
    int EventSerial() const noexcept { return m_eventSerial; }
    void NextEvent() noexcept { ++m_eventSerial; }

    void FillFromFrame(IVmStackFrame& frame);
    void DeleteAllItems();
    void DeleteStaleItems();
    // The selected entry's item writes its value.
    void ShowSelected();
    void ResetTypeCache();
    // With no entry selected the mode buttons, Mul and the index controls
    // have nothing to act on.
    void DisableValueControlsWithoutSelection();

    // What the items use.
    VmPrimitiveType PrimitiveTypeCode(const VmFieldPtr& typeField);
    void InsertFields(QTreeWidgetItem* parent, IVmContainerObject& container, VmFieldEnumerator& fields);
    void SetValueText(const QString& text);
    // Enables the buttons of the offered modes and checks the mode's.
    void SetModeButtons(bool chr, bool dec, bool hex, MSJDisplayMode checked);
    void SetMultipleBox(bool enabled, bool checked);
    void SetIndexControls(bool enabled, const QString& text, int position);

private:
    CMSJValueItem* ItemOf(QTreeWidgetItem* entry) const;
    void DeleteEntry(QTreeWidgetItem* entry);
    void OnSelectionChanged();
    void OnExpanded(QTreeWidgetItem* entry);
    void OnModeClicked(MSJDisplayMode mode);
    void OnMultipleClicked(bool on);
    void OnSpinMoved(int value);

    CMSJValueControls m_controls;
    int m_eventSerial = 0;
    int m_spinPosition = 0; // the spin's value before the user moved it
    std::map<QTreeWidgetItem*, std::unique_ptr<CMSJValueItem>> m_items;
    std::map<IVmField*, std::pair<VmFieldPtr, QTreeWidgetItem*>> m_fieldItems;
    std::array<VmFieldPtr, VmPrimitiveTypeCount> m_typeCache; // boolean .. short
};
