#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;

// The program's icon (32 by 32 pixels, painted, so no picture file is needed).
QPixmap ProgramIcon();

// A button that shows the program icon at twice its size inside a black
// frame with a dark grey shadow 4 pixels wide on the right and at the bottom;
// it erases no background of its own. Sized (2 × 32 + 8) pixels square.
class CBigIconButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int IconSize = 32;

    explicit CBigIconButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The About box ("About..."): the big icon, the version text and three lines
// crediting the outside components the program is built on. Modal.
class CAboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDialog(QWidget* parent = nullptr);
    static QString CreditsText();
};

// The splash window shown while the program starts: the big icon and the
// version text, without a caption, centred on the main window. Modeless; the
// application destroys it at the first key or mouse press or after start-up.
// It never holds the keyboard: the main window (its parent) stays the active
// window, so that the main window's shortcuts work while it shows.
class CSplashDialog : public QDialog {
    Q_OBJECT

public:
    explicit CSplashDialog(QWidget* parent);

protected:
    bool event(QEvent* event) override;
};

// The logon dialog that start-up shows before it runs the logon script: a
// user id (typed, or chosen from the list when the caller gives known ids)
// and a password that is never shown. The password stays in this object and
// with the caller; nothing here writes it anywhere.
class CLogonDialog : public QDialog {
    Q_OBJECT

public:
    explicit CLogonDialog(QWidget* parent = nullptr);

    // Set before the dialog is shown.
    QString m_caption;
    QString m_userIdLabel;
    QString m_passwordLabel;
    QStringList m_knownUserIds;

    // Read after OK.
    QString m_userId;
    QString m_password;

    int exec() override;

protected:
    void showEvent(QShowEvent* event) override;
    void accept() override;

private:
    QComboBox* m_userIdList;
    QLineEdit* m_passwordEdit;
    QLineEdit* m_userIdEdit;
    QLabel* m_userIdLabelControl;
    QLabel* m_passwordLabelControl;
};

// The logon at start-up: shows the dialog and hands the user id and the
// password to the logon script's onEvent; true when the script accepts. The
// password is cleared from the dialog afterwards.
bool RunLogonScript(const QString& scriptPath, CLogonDialog& dialog);
