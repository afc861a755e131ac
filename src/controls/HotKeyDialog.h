#pragma once

#include <QDialog>
#include <QLineEdit>
#include <bitset>
#include <cstdint>

class QCheckBox;
class QLabel;

// The key-capture field: typed text never goes in. While keys are held it
// shows them by name ("Ctrl + Shift + K", KeyboardStateText); when a key goes
// up, a combination that is an acceptable hot key (CheckAcceleratorText)
// stays, anything else is replaced by what is still held, so an unacceptable
// combination empties as the keys come up. Alt combinations are captured
// instead of reaching mnemonics or menus; Tab, Enter and Escape keep their
// dialog meaning. User-interface thread.
class CHotKeyEdit : public QLineEdit {
public:
    explicit CHotKeyEdit(QWidget* parent = nullptr);

    void SetAllowPlainKeys(bool allow) { m_allowPlainKeys = allow; }
    bool AllowPlainKeys() const noexcept { return m_allowPlainKeys; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    static bool KeepsDialogMeaning(const QKeyEvent& event);
    std::bitset<256> HeldKeys(const QKeyEvent& event, bool released) const;

    bool m_allowPlainKeys = false;
    std::bitset<256> m_held; // keys whose press came and whose release did not
};

// "Choose Accelerator Key": the caller sets the label (which script gets the
// key), the current key text and the "Run Async" state (and whether that box
// may change), runs it, and after OK reads the key code, the modifiers (1 Alt,
// 2 Ctrl, 4 Shift), the key text and "Run Async". "Allow all keys" is kept in
// the settings profile ("Workspace", "AllowShiftBasedHotKeys") and warned
// about when it is switched on. A key text that does not parse gives an empty
// text and key code 0, which callers take as no hot key. User-interface thread.
class CChooseAcceleratorDialog : public QDialog {
public:
    explicit CChooseAcceleratorDialog(QWidget* parent = nullptr);

    QString m_label;
    QString m_keyText;
    bool m_runAsync = false;
    bool m_enableRunAsync = true;
    std::uint16_t m_keyCode = 0;
    std::uint16_t m_modifiers = 0;

    int exec() override;
    void accept() override;
    bool AllowAllKeys() const noexcept { return m_allowAllKeys; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AllowAllKeysToggled(bool on);

    bool m_allowAllKeys = false;
    QLabel* m_labelText;
    CHotKeyEdit* m_keyEdit;
    QCheckBox* m_runAsyncBox;
    QCheckBox* m_allowAllBox;
};
