#pragma once

#include <QDialog>
#include <array>

class QCheckBox;

// The six on/off preferences that the "Preferences" dialog shows, in the
// dialog's field order.
struct CPreferenceChoices {
    bool showLineNumbers = true;
    bool reloadWorkspace = false;
    bool printInBlackAndWhite = false;
    bool codeFolding = true;
    bool smartKeys = true;
    bool alwaysAutoScrollOutput = false;
    friend bool operator==(const CPreferenceChoices&, const CPreferenceChoices&) = default;
};

// "Preferences": six check boxes over the given values; Choices() reads
// them back after OK. The caller stores and applies them. UI thread only.
class CPreferencesDialog final : public QDialog {
public:
    explicit CPreferencesDialog(const CPreferenceChoices& choices, QWidget* parent = nullptr);

    CPreferenceChoices Choices() const;

private:
    std::array<QCheckBox*, 6> m_boxes {};
};
