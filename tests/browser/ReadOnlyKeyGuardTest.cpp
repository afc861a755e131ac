/*
 * Checks which key events count as changing a page, and what the guard does with them in read-only
 * mode. The first test asks the static classification directly. The others send keys to a line
 * edit inside a guarded widget and watch both its text and the ModifyingReadOnly signal. Restart
 * begins a new page and lets the guard tell again, while SetReadOnly only switches the swallowing
 * on or off.
 */
#include "browser/ReadOnlyKeyGuard.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ReadOnlyKeyGuard, OnlyTypingDeleteAndBackspaceChangeAPage)
{
    struct Case {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool modifying;
    };
    // A key's text does not settle the matter: Tab, Escape and Ctrl+C carry control characters yet
    // change nothing, while Delete carries no text and does. Delete and Backspace count at press
    // and at release, a typed letter only at press.
    const Case cases[] = {
        { QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s, true },
        { QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, u"A"_s, true },
        { QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, u" "_s, true },
        { QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s, true },
        { QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(), true },
        { QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier, QString(), true },
        { QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, u"\b"_s, true },
        { QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier, u"\b"_s, true },
        { QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, u"a"_s, false }, // the press was the typing
        { QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), false },
        { QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier, QString(), false },
        { QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, u"\t"_s, false },
        { QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, u"\x1b"_s, false },
        { QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, u"\x03"_s, false }, // Copy
        { QEvent::KeyPress, Qt::Key_F, Qt::AltModifier, u"f"_s, false }, // a menu
        { QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier, QString(), false },
    };
    for (const Case& c : cases) {
        const QKeyEvent event(c.type, c.key, c.modifiers, c.text);
        EXPECT_EQ(CReadOnlyKeyGuard::IsModifyingKey(event), c.modifying)
            << "key " << c.key << (c.type == QEvent::KeyPress ? " pressed" : " released");
    }
}

// The guard watches a view and the input widgets in it, as it watches the browser's.
class ReadOnlyKeyGuardTest : public ::testing::Test {
protected:
    // The order of these members matters: the field and the guard are built on the view, and the
    // spy needs the guard to exist.
    QWidget m_view;
    QLineEdit* m_field = new QLineEdit(&m_view);
    CReadOnlyKeyGuard* m_guard = new CReadOnlyKeyGuard(m_view);
    QSignalSpy m_told { m_guard, &CReadOnlyKeyGuard::ModifyingReadOnly };
};

TEST_F(ReadOnlyKeyGuardTest, TheSecondSwallowedKeyTellsOnceAndLaterKeysAreSwallowedQuietly)
{
    m_guard->Restart(true);
    QTest::keyClick(m_field, Qt::Key_A);
    // Lets pending events run, so that a signal sent late would still be counted.
    QTest::qWait(1);
    EXPECT_EQ(m_field->text(), QString());
    EXPECT_EQ(m_told.count(), 0) << "one typed character passes quietly";
    // The A above was the first swallowed key, so the b is the second and tells; c and d are
    // swallowed without a signal, and Left is not a changing key.
    QTest::keyClicks(m_field, u"bcd"_s);
    QTest::keyClick(m_field, Qt::Key_Left);
    QTest::qWait(1);
    EXPECT_EQ(m_told.count(), 1);
    EXPECT_EQ(m_field->text(), QString());

    // Outside read-only mode every key reaches the field.
    m_guard->SetReadOnly(false);
    QTest::keyClicks(m_field, u"ok"_s);
    EXPECT_EQ(m_field->text(), u"ok"_s);
    // Returning to read-only mode is not a new page: Backspace adds two more swallowed events, but
    // the count stays at 1.
    m_guard->SetReadOnly(true);
    QTest::keyClick(m_field, Qt::Key_Backspace);
    QTest::qWait(1);
    EXPECT_EQ(m_field->text(), u"ok"_s);
    EXPECT_EQ(m_told.count(), 1) << "once per page";
}

TEST_F(ReadOnlyKeyGuardTest, OneDeletePressTellsByItselfAndAWidgetMadeLaterIsWatched)
{
    m_field->setText(u"text"_s);
    // setText leaves the cursor at the end, where Delete would change nothing even if it reached
    // the field.
    m_field->setCursorPosition(0);
    m_guard->Restart(true);
    QTest::keyClick(m_field, Qt::Key_Delete);
    QTest::qWait(1);
    EXPECT_EQ(m_field->text(), u"text"_s);
    EXPECT_EQ(m_told.count(), 1) << "swallowed at press and at release";

    m_guard->Restart(true); // the next page
    auto* later = new QLineEdit(&m_view);
    QTest::keyClicks(later, u"xy"_s);
    QTest::qWait(1);
    EXPECT_EQ(later->text(), QString());
    // The spy counts across pages: one from the Delete above, and one from the y, the second key
    // swallowed since Restart.
    EXPECT_EQ(m_told.count(), 2);
}
