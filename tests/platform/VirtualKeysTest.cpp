/*
 * Checks the mapping between Qt keys and stored key codes with modifier flags, and between such
 * key presses and their written form. The key table is run in both directions, so each pair must
 * come back unchanged. Accelerator texts are parsed from several spellings but written in one
 * fixed form.
 */
#include "platform/VirtualKeys.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace platform;

TEST(VirtualKeys, QtKeysAndStoredCodesMapBothWays)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        VirtualKeyPress press;
    };
    const Case cases[] = {
        { Qt::Key_K, Qt::ControlModifier, { 'K', HotKeyControl } },
        { Qt::Key_F5, Qt::ShiftModifier | Qt::AltModifier, { 0x74, HotKeyShift | HotKeyAlt } },
        { Qt::Key_Return, Qt::NoModifier, { 0x0D, 0 } },
        { Qt::Key_3, Qt::KeypadModifier, { 0x63, 0 } },
        { Qt::Key_Minus, Qt::KeypadModifier | Qt::AltModifier, { VK_SUBTRACT, HotKeyAlt } },
        { Qt::Key_PageUp, Qt::ControlModifier, { 0x21, HotKeyControl } },
        { Qt::Key_BracketLeft, Qt::NoModifier, { 0xDB, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.key));
        EXPECT_EQ(VirtualKeyFromQt(c.key, c.modifiers), c.press);
        // The stored flags do not name the keypad, so it must be recovered from the code: keypad 3
        // is stored as 0x63 and comes back with the keypad modifier.
        const std::optional<QKeyCombination> back = QtKeyFromVirtualKey(c.press.keyCode, c.press.modifiers);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->key(), c.key);
        EXPECT_EQ(back->keyboardModifiers(), c.modifiers);
    }
    // Shifted characters of the US layout are their keys with Shift.
    EXPECT_EQ(VirtualKeyFromQt(Qt::Key_Exclam, Qt::ShiftModifier), (VirtualKeyPress { '1', HotKeyShift }));
    // A modifier alone is no key; a code without a key has no Qt key.
    EXPECT_EQ(VirtualKeyFromQt(Qt::Key_Control, Qt::ControlModifier).keyCode, 0);
    EXPECT_FALSE(QtKeyFromVirtualKey(0xE8, 0).has_value());
}

TEST(VirtualKeys, AcceleratorTextsParseWordByWord)
{
    struct Case {
        const char16_t* text;
        std::optional<VirtualKeyPress> press;
    };
    // Plus signs part the words, with or without blanks, so a key name such as "Page Down" may
    // contain a blank. Case and the order of modifiers do not matter. If two keys are named the
    // last one counts: "Ctrl + A + B" gives B. An unknown word, or modifiers without a key, gives
    // no result.
    const Case cases[] = {
        { u"Ctrl + Shift + K", VirtualKeyPress { 'K', HotKeyControl | HotKeyShift } },
        { u"shift+ctrl+k", VirtualKeyPress { 'K', HotKeyControl | HotKeyShift } },
        { u"Alt + Page Down", VirtualKeyPress { 0x22, HotKeyAlt } },
        { u"Num Lock", VirtualKeyPress { 0x90, 0 } },
        { u"F12", VirtualKeyPress { 0x7B, 0 } },
        { u"Ctrl + A + B", VirtualKeyPress { 'B', HotKeyControl } },
        { u"Ctrl + Nothing", std::nullopt },
        { u"Ctrl + Shift", std::nullopt },
        { u"", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(ParseAcceleratorText(QString::fromUtf16(c.text)), c.press);
    }
    // The modifiers are written as Alt, Ctrl, Shift, whatever order the flags were combined in.
    EXPECT_EQ(AcceleratorText({ 'K', HotKeyAlt | HotKeyControl | HotKeyShift }), u"Alt + Ctrl + Shift + K"_s);
    // The name written for a key must be one the parser knows, here for code 0x21, Page Up.
    EXPECT_EQ(ParseAcceleratorText(AcceleratorText({ 0x21, HotKeyControl })),
        (VirtualKeyPress { 0x21, HotKeyControl }));
}
