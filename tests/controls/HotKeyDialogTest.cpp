// The key-capture field and the Choose Accelerator Key dialog, driven by key
// presses; the acceptance rule on its own as a table.

#include "controls/HotKeyDialog.h"

#include "base/SettingsProfile.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/VirtualKeys.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The table shows Ctrl or Alt making a letter acceptable, while Shift alone needs plain keys
// allowed. F5 passes with no modifier. F1, Num Lock and Scroll Lock fail even with one, and so do
// a modifier without a key, an unknown key name and an empty text.
TEST(CheckAcceleratorText, AcceptsOnlyKeysAHotKeyMayHave)
{
    struct Case {
        const char16_t* text;
        bool plain;
        bool accepted;
    };
    for (const Case c : {
             Case { u"Ctrl + Shift + K", false, true },
             Case { u"Alt + K", false, true },
             Case { u"Shift + K", false, false },
             Case { u"Shift + K", true, true },
             Case { u"K", false, false },
             Case { u"F5", false, true },
             Case { u"Shift + F5", false, true },
             Case { u"F1", true, false },
             Case { u"Ctrl + F1", false, false },
             Case { u"Ctrl + Num Lock", true, false },
             Case { u"Ctrl + Scroll Lock", false, false },
             Case { u"Ctrl + Page Up", false, true },
             Case { u"Ctrl", false, false },
             Case { u"", true, false },
             Case { u"Ctrl + Nonsense", false, false },
         }) {
        EXPECT_EQ(platform::CheckAcceleratorText(QString::fromUtf16(c.text), c.plain), c.accepted)
            << QString::fromUtf16(c.text).toStdString() << " plain " << c.plain;
    }
}

// QTest presses the modifiers before the key and releases them after it, as
// a user's fingers do.
TEST(CHotKeyEdit, AnAcceptableCombinationStaysAndAnythingElseEmpties)
{
    CHotKeyEdit edit;
    edit.show();
    QTest::keyPress(&edit, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(edit.text(), u"Ctrl + Shift + K"_s) << "Alt, Ctrl and Shift come before the key";
    QTest::keyRelease(&edit, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(edit.text(), u"Ctrl + Shift + K"_s) << "released keys leave an acceptable text";

    // A new press replaces the old text at once, even with a combination that can't stay. The rule
    // takes effect on release, so the text is checked both before and after it.
    QTest::keyPress(&edit, Qt::Key_K, Qt::ShiftModifier);
    EXPECT_EQ(edit.text(), u"Shift + K"_s);
    QTest::keyRelease(&edit, Qt::Key_K, Qt::ShiftModifier);
    EXPECT_EQ(edit.text(), QString()) << "without plain keys Shift + K empties as the keys come up";
    // keyClick is a press and a release, so only the final state is seen here.
    QTest::keyClick(&edit, Qt::Key_A);
    EXPECT_EQ(edit.text(), QString()) << "a plain letter types nothing";

    edit.SetAllowPlainKeys(true);
    QTest::keyClick(&edit, Qt::Key_K, Qt::ShiftModifier);
    EXPECT_EQ(edit.text(), u"Shift + K"_s);
    // Plain keys are still allowed at this point, so F1 is refused for itself, not for lacking a
    // modifier. F5 then stays under the same setting.
    QTest::keyClick(&edit, Qt::Key_F1);
    EXPECT_EQ(edit.text(), QString()) << "F1 never stays";
    QTest::keyClick(&edit, Qt::Key_F5);
    EXPECT_EQ(edit.text(), u"F5"_s);
}

TEST(CChooseAcceleratorDialog, OkGivesTheKeyAndModifiersAndAllowAllKeysIsKept)
{
    QTemporaryDir dir;
    platform::Profile profile(dir.filePath(u"settings.ini"_s));
    SetSettingsProfile(&profile);
    QStringList boxes;
    // Answers each message box with OK and keeps its text, so no box waits for a user while the
    // dialog runs. It has to live until exec() returns.
    platform::ScopedMessageBoxAnswerer answerer([&](const QString& text, unsigned, const QString&) {
        boxes << text;
        return platform::IDOK;
    });
    CChooseAcceleratorDialog dialog;
    dialog.m_label = u"Key for build.script"_s;
    dialog.m_keyText = u"Ctrl + B"_s;
    // exec() blocks until the dialog closes, so the steps are queued beforehand and run once its
    // event loop starts. The click on the button named "1" at the end closes the dialog and lets
    // the test go on.
    QTimer::singleShot(0, &dialog, [&] {
        auto* edit = dialog.findChild<QLineEdit*>(u"1295"_s);
        EXPECT_EQ(dialog.focusWidget(), edit);
        EXPECT_EQ(edit->text(), u"Ctrl + B"_s);
        auto* allow = dialog.findChild<QCheckBox*>(u"1296"_s);
        // On the box itself, not beside its text.
        const QPoint box(6, allow->height() / 2);
        // From off, three clicks give on, off, on. That makes two warnings and leaves the box
        // checked, which is the 1 expected in the profile.
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(allow, Qt::LeftButton, {}, box);
        QTest::keyClick(edit, Qt::Key_K, Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(edit->text(), u"Alt + Ctrl + Shift + K"_s);
        QTest::mouseClick(dialog.findChild<QPushButton*>(u"1"_s), Qt::LeftButton);
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_modifiers, 7);
    EXPECT_EQ(dialog.m_keyCode, 'K');
    EXPECT_EQ(dialog.m_keyText, u"Alt + Ctrl + Shift + K"_s);
    EXPECT_EQ(boxes.size(), 2) << "the warning comes with each switch on, not off";
    // The default of -1 tells an entry that was never written from a stored 0.
    EXPECT_EQ(profile.GetInt(u"Workspace"_s, u"AllowShiftBasedHotKeys"_s, -1), 1);
    // The profile is a local object, so the shared pointer to it is reset before it goes out of
    // scope.
    SetSettingsProfile(nullptr);
}
