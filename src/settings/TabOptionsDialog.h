#pragma once

#include "settings/DialogParts.h"

#include <QDialog>
#include <QString>
#include <array>

class QCheckBox;
class QLineEdit;
class QRadioButton;

// "Tab Options": edits the current tab settings (CDocumentSettings' "TabInfo"
// values) and the application's file conversions. The caller loads the
// values it wants edited into the current settings first and may name the
// document kind for the caption. OK stores the values at once (a size
// outside 1 to 36, or no number, becomes 4); Cancel stores nothing. An
// indent size that differs from the tab size is always made of spaces: the
// indent-with-spaces box is then checked and disabled. Controls keep their
// ids as object names. UI thread only.
class CTabOptionsDialog final : public QDialog {
public:
    static constexpr int MinimumSize = 1;
    static constexpr int MaximumSize = 36;
    static constexpr int FallbackSize = 4;

    explicit CTabOptionsDialog(const QString& kindName = QString(), QWidget* parent = nullptr);

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AutoIndentChosen(int mode);
    void ApplyIndentSpaceRule();
    // The number in the edit, or FallbackSize when it is none or out of range.
    static int SizeOf(const QLineEdit* edit);

    QLineEdit* m_tabSize;
    QLineEdit* m_indentSize;
    QCheckBox* m_spacesForTab;
    QCheckBox* m_spacesForIndent;
    QCheckBox* m_openConversion;
    QCheckBox* m_saveConversion;
    QCheckBox* m_convertEntireLine;
    std::array<QRadioButton*, 4> m_autoIndent {}; // modes 0 to 3
    std::array<QCheckBox*, 4> m_indentBoxes {}; // open brace, close brace, case labels, comments
};

class CEditorMultiDocTemplate;
// Runs "Tab Options" on a document kind's tab settings: they are loaded
// into the current tab settings for the dialog, and after OK the kind takes
// the edited values when they differ (its open editors follow). The current
// tab settings are restored in every case; the file conversions always
// change the application's values. Without a kind the dialog edits the
// current tab settings themselves. True after OK.
bool EditTabOptions(CEditorMultiDocTemplate* kind, QWidget* parent, const DialogRunner& runner = {});
