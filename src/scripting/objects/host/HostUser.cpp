// The Host's alerts, prompts, sounds, key state and waiting.

#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/ScriptArguments.h"
#include "base/SoundPlayer.h"
#include "platform/MessageBox.h"
#include "platform/MessageHub.h"
#include "scripting/objects/host/Host.h"

#include <QApplication>
#include <QGuiApplication>
#include <ctime>

using namespace Qt::StringLiterals;
using namespace platform;

// Carries the script host's user-facing calls to the application. Alert, Confirm, Prompt, the wait
// cursor and Wait go as messages to the main frame and do nothing without one; the three dialog
// calls also give up once the script is interrupted. Sounds go to the shared CSoundPlayer, while
// key state and the tick count are read directly.
void CXHost::Alert(QString text)
{
    if (IsInterrupted() || !HasMainFrame())
        return;
    // The message carries the address of this call's own parameter, which is gone once the method
    // returns. A send that did not wait for the handler would leave it dangling.
    SendMainFrameMessage(WM_IDE_ALERT, 0, reinterpret_cast<LParam>(&text));
}

bool CXHost::Confirm(QString text)
{
    if (IsInterrupted() || !HasMainFrame())
        return false;
    return SendMainFrameMessage(WM_IDE_CONFIRM, 0, reinterpret_cast<LParam>(&text)) == 1;
}

// Returns an empty Variant when the prompt is not shown or is not answered with 1, so a script can
// tell that from an accepted empty text.
Variant CXHost::Prompt(QString label, Variant defaultText)
{
    if (IsInterrupted() || !HasMainFrame())
        return {};
    CPromptRequest request { &label, VariantToString(defaultText, u"<undefined>"_s) };
    if (SendMainFrameMessage(WM_IDE_PROMPT, 0, reinterpret_cast<LParam>(&request)) != 1)
        return {};
    return Variant(request.text);
}

void CXHost::Beep()
{
    CSoundPlayer::Instance().Beep();
}

void CXHost::PlaySound(Variant sound, Variant wait, Variant loop)
{
    const Variant& name = sound.Resolved();
    if (name.Type() != VT_BSTR) {
        CSoundPlayer::Instance().Stop();
        return;
    }
    const int loopFlag = VariantToInt(loop, 0);
    const int waitFlag = VariantToInt(wait, 0);
    // A nonzero loop wins over wait. With loop 0, wait 0 or omitted plays in the background, and
    // wait 1 gives Sync.
    const CSoundPlayer::Mode mode = loopFlag != 0 ? CSoundPlayer::Mode::Loop
        : waitFlag == 0                           ? CSoundPlayer::Mode::Async
                                                  : CSoundPlayer::Mode::Sync;
    CSoundPlayer::Instance().Play(name.StringValue(), mode);
}

void CXHost::Exit(Variant message)
{
    const QString text = VariantToString(message, QString());
    if (!text.isEmpty())
        DoMessageBox(text, MB_OK);
    // The lock is taken only after the message box closes, so other users of m_site are not held
    // up while the user reads it.
    std::lock_guard lock(m_siteMutex);
    if (m_site)
        m_site->ForceStopScript();
}

bool CXHost::IsKeyDown(QString keyName)
{
    // Off the user-interface thread the last state Qt saw is the best there is.
    const bool uiThread = MessageHub::Instance().IsUiThread();
    const Qt::KeyboardModifiers modifiers
        = uiThread ? QGuiApplication::queryKeyboardModifiers() : QGuiApplication::keyboardModifiers();
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    if (keyName.compare(u"Shift"_s, Qt::CaseInsensitive) == 0)
        return modifiers.testFlag(Qt::ShiftModifier);
    if (keyName.compare(u"Control"_s, Qt::CaseInsensitive) == 0)
        return modifiers.testFlag(Qt::ControlModifier);
    if (keyName.compare(u"Left Button"_s, Qt::CaseInsensitive) == 0)
        return buttons.testFlag(Qt::LeftButton);
    if (keyName.compare(u"Right Button"_s, Qt::CaseInsensitive) == 0)
        return buttons.testFlag(Qt::RightButton);
    return false;
}

void CXHost::ShowWaitCursor()
{
    if (HasMainFrame())
        SendMainFrameMessage(WM_IDE_WAIT_CURSOR, 0, 1);
}

void CXHost::HideWaitCursor()
{
    if (HasMainFrame())
        SendMainFrameMessage(WM_IDE_WAIT_CURSOR, 0, 0);
}

void CXHost::Wait(std::int32_t milliseconds, Variant flag)
{
    if (!HasMainFrame())
        return;
    // A negative time becomes 0, so -5 waits as 0 does.
    SendMainFrameMessage(WM_IDE_WAIT_PUMPING, VariantToBool(flag, false) ? 1 : 0, std::max(milliseconds, 0));
}

std::int32_t CXHost::GetTickCount()
{
    timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    // Milliseconds since the system started, wrapping as a 32-bit count does.
    const auto milliseconds
        = static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    // Going through the unsigned type keeps the low 32 bits: 2147483648 ms, just under 25 days,
    // comes out as -2147483648. Compare two counts by their unsigned difference.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(milliseconds));
}
