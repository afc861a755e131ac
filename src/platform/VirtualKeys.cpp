/*
 * Translates between Qt keys, Windows virtual-key codes, key names and accelerator texts such as
 * "Ctrl + Shift + K". One set of tables, built on first use and constant afterwards, serves the
 * lookups in both directions, and code 0 stands for no key. A Qt key press becomes a
 * VirtualKeyPress, a code with HotKey bits, which AcceleratorText writes out; ParseAcceleratorText
 * builds such a press from text. CheckAcceleratorText judges a text without returning a press, and
 * KeyboardStateText names the keys in a set of held ones.
 */
#include "platform/VirtualKeys.h"

#include <QHash>
#include <array>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// The code is used as an index into the 256-entry arrays of KeyTables, so it must stay within
// 0..255.
struct KeyRow {
    int keyCode;
    Qt::Key qtKey; // Qt::Key_unknown: no Qt key of its own
    const char16_t* name;
    // Puts the Qt key in the keypad map. Qt gives the digit 5 the same key in both blocks, so
    // without this flag 0x65 would replace 0x35 for the main 5.
    bool keypad = false;
};

// Letters, digits and the function keys are added by rule; these are the rest.
constexpr KeyRow OtherKeys[] = {
    { 0x08, Qt::Key_Backspace, u"Backspace" },
    { 0x09, Qt::Key_Tab, u"Tab" },
    { 0x0C, Qt::Key_Clear, u"Clear" },
    { 0x0D, Qt::Key_Return, u"Enter" },
    { 0x10, Qt::Key_Shift, u"Shift" },
    { 0x11, Qt::Key_Control, u"Ctrl" },
    { 0x12, Qt::Key_Alt, u"Alt" },
    { 0x13, Qt::Key_Pause, u"Pause" },
    { 0x14, Qt::Key_CapsLock, u"Caps Lock" },
    { 0x1B, Qt::Key_Escape, u"Esc" },
    { 0x20, Qt::Key_Space, u"Space" },
    { 0x21, Qt::Key_PageUp, u"Page Up" },
    { 0x22, Qt::Key_PageDown, u"Page Down" },
    { 0x23, Qt::Key_End, u"End" },
    { 0x24, Qt::Key_Home, u"Home" },
    { 0x25, Qt::Key_Left, u"Left" },
    { 0x26, Qt::Key_Up, u"Up" },
    { 0x27, Qt::Key_Right, u"Right" },
    { 0x28, Qt::Key_Down, u"Down" },
    { 0x29, Qt::Key_Select, u"Select" },
    { 0x2A, Qt::Key_Printer, u"Print" },
    { 0x2B, Qt::Key_Execute, u"Execute" },
    { 0x2C, Qt::Key_Print, u"Print Screen" },
    { 0x2D, Qt::Key_Insert, u"Insert" },
    { 0x2E, Qt::Key_Delete, u"Delete" },
    { 0x2F, Qt::Key_Help, u"Help" },
    { 0x60, Qt::Key_0, u"Num 0", true },
    { 0x61, Qt::Key_1, u"Num 1", true },
    { 0x62, Qt::Key_2, u"Num 2", true },
    { 0x63, Qt::Key_3, u"Num 3", true },
    { 0x64, Qt::Key_4, u"Num 4", true },
    { 0x65, Qt::Key_5, u"Num 5", true },
    { 0x66, Qt::Key_6, u"Num 6", true },
    { 0x67, Qt::Key_7, u"Num 7", true },
    { 0x68, Qt::Key_8, u"Num 8", true },
    { 0x69, Qt::Key_9, u"Num 9", true },
    { 0x6A, Qt::Key_Asterisk, u"Num *", true },
    { 0x6B, Qt::Key_Plus, u"Num +", true },
    { 0x6D, Qt::Key_Minus, u"Num -", true },
    { 0x6E, Qt::Key_Period, u"Num Del", true },
    { 0x6F, Qt::Key_Slash, u"Num /", true },
    { 0x90, Qt::Key_NumLock, u"Num Lock" },
    { 0x91, Qt::Key_ScrollLock, u"Scroll Lock" },
    { 0xBA, Qt::Key_Semicolon, u";" },
    { 0xBB, Qt::Key_Equal, u"=" },
    { 0xBC, Qt::Key_Comma, u"," },
    { 0xBD, Qt::Key_Minus, u"-" },
    { 0xBE, Qt::Key_Period, u"." },
    { 0xBF, Qt::Key_Slash, u"/" },
    { 0xC0, Qt::Key_QuoteLeft, u"`" },
    { 0xDB, Qt::Key_BracketLeft, u"[" },
    { 0xDC, Qt::Key_Backslash, u"\\" },
    { 0xDD, Qt::Key_BracketRight, u"]" },
    { 0xDE, Qt::Key_Apostrophe, u"'" },
};

// Keys that Qt reports by their shifted character on the US layout.
constexpr std::pair<Qt::Key, int> ShiftedKeys[] = {
    { Qt::Key_Exclam, 0x31 },
    { Qt::Key_At, 0x32 },
    { Qt::Key_NumberSign, 0x33 },
    { Qt::Key_Dollar, 0x34 },
    { Qt::Key_Percent, 0x35 },
    { Qt::Key_AsciiCircum, 0x36 },
    { Qt::Key_Ampersand, 0x37 },
    { Qt::Key_Asterisk, 0x38 },
    { Qt::Key_ParenLeft, 0x39 },
    { Qt::Key_ParenRight, 0x30 },
    { Qt::Key_Colon, 0xBA },
    { Qt::Key_Plus, 0xBB },
    { Qt::Key_Less, 0xBC },
    { Qt::Key_Underscore, 0xBD },
    { Qt::Key_Greater, 0xBE },
    { Qt::Key_Question, 0xBF },
    { Qt::Key_AsciiTilde, 0xC0 },
    { Qt::Key_BraceLeft, 0xDB },
    { Qt::Key_Bar, 0xDC },
    { Qt::Key_BraceRight, 0xDD },
    { Qt::Key_QuoteDbl, 0xDE },
    { Qt::Key_Backtab, 0x09 },
    { Qt::Key_Enter, 0x0D },
};

// The arrays are indexed by code and the hashes lead back to a code. A code with no row keeps an
// empty name and Key_unknown, which the lookups treat as no such key.
struct KeyTables {
    std::array<QString, 256> names;
    std::array<Qt::Key, 256> qtKeys {};
    QHash<QString, int> codeOfName;
    QHash<int, int> codeOfQtKey; // main block
    QHash<int, int> codeOfKeypadKey;

    KeyTables()
    {
        qtKeys.fill(Qt::Key_unknown);
        // A repeated name or Qt key replaces the earlier entry in its hash, so names must differ
        // and a Qt key may occur once in each block.
        const auto add = [this](int code, Qt::Key key, const QString& name, bool keypad) {
            names[code] = name;
            qtKeys[code] = key;
            codeOfName.insert(name, code);
            (keypad ? codeOfKeypadKey : codeOfQtKey).insert(key, code);
        };
        for (int c = '0'; c <= '9'; ++c)
            add(c, Qt::Key(Qt::Key_0 + (c - '0')), QString(QChar(c)), false);
        for (int c = 'A'; c <= 'Z'; ++c)
            add(c, Qt::Key(Qt::Key_A + (c - 'A')), QString(QChar(c)), false);
        // Codes, Qt keys and names run in parallel: n = 4 gives VK_F1 + 4, Key_F5 and "F5".
        for (int n = 0; n < 24; ++n)
            add(VK_F1 + n, Qt::Key(Qt::Key_F1 + n), u"F%1"_s.arg(n + 1), false);
        for (const KeyRow& row : OtherKeys)
            add(row.keyCode, row.qtKey, QString::fromUtf16(row.name), row.keypad);
        // These go only into the map from Qt key to code. Key_Exclam finds 0x31, while 0x31 still
        // leads back to Key_1 and the name "1".
        for (const auto& [key, code] : ShiftedKeys)
            codeOfQtKey.insert(key, code);
    }
};

// The first call builds the tables; C++ makes that initialisation happen once even when threads
// race for it, and the result is const.
const KeyTables& Tables()
{
    static const KeyTables tables;
    return tables;
}

// One word of an accelerator text and the rest after it: blanks and one '+'
// are skipped first; a single blank between two words keeps them together
// (Page Up), so "Page Up + K" gives "Page Up" and then "K".
QStringView NextKeyToken(QStringView& text)
{
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && text[i] == u' ')
            ++i;
    };
    const auto run = [&] {
        while (i < text.size() && text[i] != u' ' && text[i] != u'+')
            ++i;
    };
    skipBlanks();
    // Skips one plus sign only. In "Ctrl + +" the second one stops the run at once and the token
    // is empty, which the callers take as a malformed text or its end.
    if (i < text.size() && text[i] == u'+')
        ++i;
    skipBlanks();
    const qsizetype start = i;
    run();
    // Goes on over a single blank if a word follows it. "Ctrl K" is therefore one token, not a
    // modifier and a key; a plus sign is what separates them.
    while (i + 1 < text.size() && text[i] == u' ' && text[i + 1] != u' ' && text[i + 1] != u'+') {
        ++i;
        run();
    }
    const QStringView token = text.mid(start, i - start);
    // The caller's view is moved on past the token, so repeated calls walk through the text.
    text = text.mid(i);
    return token;
}

} // namespace

// A keypad key that has no keypad row falls back to the main map: Key_5 gives 0x65 with keypad set
// and 0x35 without, but Key_Enter gives 0x0D either way. An unknown key gives 0.
int VirtualKeyFromQtKey(int qtKey, bool keypad)
{
    const KeyTables& tables = Tables();
    if (keypad) {
        if (const auto it = tables.codeOfKeypadKey.constFind(qtKey); it != tables.codeOfKeypadKey.cend())
            return *it;
    }
    return tables.codeOfQtKey.value(qtKey, 0);
}

VirtualKeyPress VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers)
{
    VirtualKeyPress press;
    press.keyCode = VirtualKeyFromQtKey(qtKey, modifiers.testFlag(Qt::KeypadModifier));
    // A modifier pressed by itself is not a key to combine with others; the code becomes 0 and
    // only the modifier bits are reported.
    if (press.keyCode == VK_SHIFT || press.keyCode == VK_CONTROL || press.keyCode == VK_MENU)
        press.keyCode = 0;
    if (modifiers.testFlag(Qt::AltModifier))
        press.modifiers |= HotKeyAlt;
    if (modifiers.testFlag(Qt::ControlModifier))
        press.modifiers |= HotKeyControl;
    // Key_Backtab maps to the code of Tab, so Shift is added here even if Qt did not report it;
    // otherwise it would look like a plain Tab.
    if (modifiers.testFlag(Qt::ShiftModifier) || qtKey == Qt::Key_Backtab)
        press.modifiers |= HotKeyShift;
    return press;
}

// The way back gives the unshifted key: 0xBB returns Key_Equal, though Key_Plus maps to 0xBB as
// well.
std::optional<QKeyCombination> QtKeyFromVirtualKey(int keyCode, int modifiers)
{
    // The range is tested first because the code then indexes the array. Codes without a row, such
    // as 0x6C, give nothing.
    if (keyCode <= 0 || keyCode > 255 || Tables().qtKeys[keyCode] == Qt::Key_unknown)
        return std::nullopt;
    Qt::KeyboardModifiers qtModifiers;
    if (modifiers & HotKeyAlt)
        qtModifiers |= Qt::AltModifier;
    if (modifiers & HotKeyControl)
        qtModifiers |= Qt::ControlModifier;
    if (modifiers & HotKeyShift)
        qtModifiers |= Qt::ShiftModifier;
    // Restores the flag that VirtualKeyFromQt reads, so that 0x65 comes back as 0x65 and not as
    // the main 5.
    if (keyCode >= 0x60 && keyCode <= 0x6F)
        qtModifiers |= Qt::KeypadModifier;
    return QKeyCombination(qtModifiers, Tables().qtKeys[keyCode]);
}

// Empty both for a code out of range and for one that has no name.
QString VirtualKeyName(int keyCode)
{
    return keyCode > 0 && keyCode < 256 ? Tables().names[keyCode] : QString();
}

// The case must match exactly; ParseAcceleratorText adds its own search that ignores case.
int VirtualKeyFromName(const QString& name)
{
    return Tables().codeOfName.value(name, 0);
}

std::optional<VirtualKeyPress> ParseAcceleratorText(const QString& text)
{
    VirtualKeyPress press;
    QStringView rest(text);
    while (!rest.trimmed().isEmpty()) {
        const QStringView token = NextKeyToken(rest);
        // The rest was not blank, so an empty token means a plus sign with no word after it, as in
        // "Ctrl +".
        if (token.isEmpty())
            return std::nullopt;
        const auto is = [&](QStringView word) { return token.compare(word, Qt::CaseInsensitive) == 0; };
        // Modifiers are matched before the key names, since the tables also hold "Ctrl", "Alt" and
        // "Shift" as keys.
        if (is(u"Ctrl") || is(u"Control")) {
            press.modifiers |= HotKeyControl;
        } else if (is(u"Alt")) {
            press.modifiers |= HotKeyAlt;
        } else if (is(u"Shift")) {
            press.modifiers |= HotKeyShift;
        } else {
            int code = VirtualKeyFromName(token.toString());
            if (code == 0) {
                // Layouts name letters in capitals; a script writing ctrl+k means K.
                const KeyTables& tables = Tables();
                // Runs only after the exact lookup has failed. No two names in the tables differ
                // by case alone, so the unspecified order of the hash does not affect the result.
                for (auto it = tables.codeOfName.cbegin(); it != tables.codeOfName.cend() && code == 0;
                     ++it) {
                    if (it.key().compare(token, Qt::CaseInsensitive) == 0)
                        code = it.value();
                }
            }
            if (code == 0)
                return std::nullopt;
            press.keyCode = code;
        }
    }
    // Modifiers without a key, such as "Ctrl + Shift", are not an accelerator.
    if (press.keyCode == 0)
        return std::nullopt;
    return press;
}

// Modifiers come in a fixed order whatever order they were typed in: K with Shift and Ctrl gives
// "Ctrl + Shift + K".
QString AcceleratorText(const VirtualKeyPress& press)
{
    QStringList parts;
    if (press.modifiers & HotKeyAlt)
        parts << u"Alt"_s;
    if (press.modifiers & HotKeyControl)
        parts << u"Ctrl"_s;
    if (press.modifiers & HotKeyShift)
        parts << u"Shift"_s;
    parts << VirtualKeyName(press.keyCode);
    return parts.join(u" + "_s);
}

// Modifier names match in any case, but a key name must be written as in the tables: "ctrl + K"
// passes and "ctrl + k" does not, although ParseAcceleratorText takes both.
bool CheckAcceleratorText(const QString& text, bool allowPlainKeys)
{
    bool ctrl = false, alt = false, shift = false, functionKey = false, haveKey = false, valid = true;
    QStringView rest(text);
    QString pending; // an unrecognised word, to which the next one is joined
    while (!rest.trimmed().isEmpty()) {
        const QStringView word = NextKeyToken(rest);
        if (word.isEmpty())
            break;
        // Joins words that NextKeyToken split at a wider gap: "Page" and "Up" with two blanks
        // between them are looked up as "Page Up".
        const QString token = pending.isEmpty() ? word.toString() : pending + u' ' + word.toString();
        const auto is = [&](int code, QStringView name) {
            return token.compare(VirtualKeyName(code), Qt::CaseInsensitive) == 0
                || token.compare(name, Qt::CaseInsensitive) == 0;
        };
        if (is(VK_CONTROL, u"Ctrl")) {
            ctrl = true;
        } else if (is(VK_MENU, u"Alt")) {
            alt = true;
        } else if (is(VK_SHIFT, u"Shift")) {
            shift = true;
        } else if (const int code = VirtualKeyFromName(token); code != 0) {
            constexpr int VK_OEM_102 = 0xE2;
            valid
                = code != VK_NUMLOCK && code != VK_SCROLL && !(code == VK_OEM_102 && (ctrl || alt || shift));
            haveKey = true;
            if (token.size() > 1 && (token[0] == u'F' || token[0] == u'f') && token[1].isDigit()) {
                functionKey = true;
                // "F1" and "Ctrl + F1" are refused; the size test lets "F10" to "F19" through.
                if (token.size() == 2 && token[1] == u'1')
                    valid = false;
            }
        } else {
            pending = token;
            continue;
        }
        pending.clear();
    }
    // Shift alone does not make a plain key acceptable: without allowPlainKeys, "Shift + K" fails,
    // while "Ctrl + K" and "Shift + F5" pass.
    return !text.isEmpty() && haveKey && valid && (allowPlainKeys || ctrl || alt || functionKey);
}

// Names come in the fixed order of the calls below, not the order of pressing. Held keys outside
// these ranges, such as Enter (0x0D) or the keypad digits, are left out.
QString KeyboardStateText(const std::bitset<256>& held)
{
    QStringList parts;
    const auto take = [&](int code) {
        // bitset::test throws for an index past 255, so the ranges must stay below 256. Codes
        // without a name, such as 0xDF, are passed over and leave no empty part between plus
        // signs.
        if (held.test(size_t(code)))
            if (const QString name = VirtualKeyName(code); !name.isEmpty())
                parts << name;
    };
    const auto range = [&](int first, int last) {
        for (int code = first; code <= last; ++code)
            take(code);
    };
    take(VK_MENU);
    take(VK_CONTROL);
    take(VK_SHIFT);
    range('0', '9');
    range('A', 'Z');
    range(0x20, 0x2F);
    range(VK_F1, VK_F24);
    range(0xBA, 0xC0);
    range(0xDB, 0xDF);
    return parts.join(u" + "_s);
}

} // namespace platform
