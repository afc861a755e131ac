// The Application members that reach the registry store, the clipboards and
// the keyboard. The clipboard and the keys live on the user-interface
// thread; members called elsewhere wait for it.

#include "base/KeyboardState.h"
#include "base/MainFrameLink.h"
#include "base/MainFrameRequests.h"
#include "base/OutputWriter.h"
#include "base/RegistryStore.h"
#include "base/ScriptArguments.h"
#include "platform/Sync.h"
#include "scripthost/ScriptCache.h"
#include "scripting/objects/application/Application.h"
#include "scripting/objects/links/HostWindowMessages.h"
#include "scripting/objects/values/ScriptValues.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// GetNextKey falls back on this when its timeout argument gives no number: 3000 ms, three seconds.
constexpr int DefaultKeyWaitMilliseconds = 3000;

// The private clipboard: one value of any kind, for the whole program, not saved.
Guarded<Variant>& PrivateClipboard()
{
    static Guarded<Variant> clipboard;
    return clipboard;
}

// Null when the program runs without a QGuiApplication, since Qt's clipboard needs one; each
// caller tests for null before using it.
QClipboard* SystemClipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                        : nullptr;
}

} // namespace

bool CXApplication::SetRegistryValue(QString root, QString key, QString valueName, Variant value)
{
    const FileResult written = WriteRegistryValue(root, key, valueName, VariantToString(value));
    // Only a message that begins with "Error: " reaches the output window; another failure shows
    // just in the false result.
    if (!written && written.message.startsWith(u"Error: "_s))
        WriteOutputText(written.message + u"\r\n"_s, OUTPUT_APPEND_TEXT);
    return bool(written);
}

Variant CXApplication::GetRegistryValue(QString root, QString key, QString valueName)
{
    QString problem;
    const std::optional<QString> value = ReadRegistryValue(root, key, valueName, problem);
    if (!problem.isEmpty())
        WriteOutputText(problem + u"\r\n"_s, OUTPUT_APPEND_TEXT);
    // A value that could not be read comes back as empty text, so a script cannot tell it from a
    // stored empty string by the result alone.
    return Variant(value.value_or(QString()));
}

Variant CXApplication::GetClipboardText()
{
    QString text;
    bool had = false;
    RunOnUiThread([&] {
        if (QClipboard* clipboard = SystemClipboard()) {
            text = clipboard->text();
            had = !text.isEmpty();
        }
    });
    // An empty clipboard, one that holds no text and a missing clipboard all give the same empty
    // Variant.
    return had ? Variant(text) : Variant();
}

bool CXApplication::SetClipboardText(Variant textValue)
{
    const QString text = RequireStringParameter(u"1"_s, textValue, u"Application.setClipboardText()"_s);
    bool set = false;
    RunOnUiThread([&] {
        if (QClipboard* clipboard = SystemClipboard()) {
            clipboard->setText(text);
            set = true;
        }
    });
    return set;
}

Variant CXApplication::GetPrivateClipboard(Variant)
{
    return PrivateClipboard().Get();
}

// Clears the system clipboard before it stores the private value, so GetClipboardText answers
// empty until something new is copied. The value is stored as a StoredCopy, and the second
// argument is ignored.
void CXApplication::SetPrivateClipboard(Variant value, Variant)
{
    RunOnUiThread([] {
        if (QClipboard* clipboard = SystemClipboard())
            clipboard->clear();
    });
    PrivateClipboard().Set(StoredCopy(value));
}

bool CXApplication::IsKeyDown(std::int32_t virtualKey)
{
    bool down = false;
    RunOnUiThread([&] { down = IsVirtualKeyDown(virtualKey); });
    return down;
}

bool CXApplication::GetKeyState(Variant virtualKey)
{
    // -1 stands for "no key": an argument that gives no number is answered false without a trip to
    // the user-interface thread.
    const int key = VariantToInt(virtualKey, -1);
    return key != -1 && IsKeyDown(key);
}

bool CXApplication::SimulateKeyPress(std::int32_t virtualKey, bool shift, bool ctrl)
{
    bool pressed = false;
    RunOnUiThread([&] { pressed = PostVirtualKeyPress(virtualKey, shift, ctrl); });
    return pressed;
}

// Text and numbers take different paths. Text presses only its first character, so "abc" presses
// "a" and the string "65" presses "6", while the number 65 is sent as virtual key 65 without shift
// or ctrl. A missing value, empty text or a value with no integer form presses nothing.
void CXApplication::SimulateKeyPressEx(Variant key)
{
    const Variant& value = key.Resolved();
    if (value.IsMissing())
        return;
    if (value.BaseType() == VT_BSTR) {
        const QString text = value.StringValue();
        if (!text.isEmpty())
            RunOnUiThread([&] { PostCharacterPress(text.front()); });
        return;
    }
    const Converted<std::int32_t> code = value.ToInt32();
    if (code)
        SimulateKeyPress(code.value, false, false);
}

Variant CXApplication::GetNextKey(Variant timeout, Variant translate)
{
    // Tested before the wait, so that a script being stopped does not take up the user-interface
    // thread for another key.
    if (IsScriptingStopped())
        ThrowScriptError(QString());
    const int milliseconds = VariantToInt(timeout, DefaultKeyWaitMilliseconds);
    const bool translated = VariantToBool(translate, false);
    Variant key;
    // The wait itself runs on the user-interface thread, and the calling script is held here until
    // it returns.
    RunOnUiThread([&] {
        QWidget* window = MainFrameRequests().FramePartWidget(CMainFrameRequests::FramePart::Main);
        key = WaitForNextKey(window, milliseconds, translated);
    });
    return key;
}
