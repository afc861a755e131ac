/*
 * Drives a progress dialog from script calls that may come from any thread. Open creates the
 * dialog on the user-interface thread, and the script members then reach it through OnDialog,
 * which returns the dialog's answer or a fallback. The dialog is held by a guarded pointer, so
 * calls made before Open or after the dialog is gone find none and skip the work.
 */
#include "scripting/ui/ProgressBar.h"

#include "base/MainFrameLink.h"
#include "base/MainFrameRequests.h"
#include "base/OutputWriter.h"
#include "base/ScriptArguments.h"
#include "controls/ProgressDialog.h"
#include "platform/MessageHub.h"
#include "scripting/ui/UiThread.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXProgressBar::classCXProgressBar { "CXProgressBar", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXProgressBar> };
static const RegisterRuntimeClass registerProgressBar(CXProgressBar::classCXProgressBar);

const MemberTable& CXProgressBar::DispatchMembers() const
{
    static const MemberTable table {
        ReadOnlyProperty<&CXProgressBar::GetType>(u"type"),
        Method<&CXProgressBar::Show>(u"show"),
        Method<&CXProgressBar::Close>(u"close"),
        Method<&CXProgressBar::SetRange>(u"setRange"),
        Method<&CXProgressBar::SetPosition>(u"setPosition"),
        Method<&CXProgressBar::SetStepSize>(u"setStepSize"),
        Method<&CXProgressBar::Step>(u"step"),
        Method<&CXProgressBar::SetMessage>(u"setMessage"),
        Method<&CXProgressBar::Offset>(u"offset"),
    };
    return table;
}

void CXProgressBar::Open(
    CTrackedJob* ownerJob, const QString& message, const QString& title, int low, int high, int step)
{
    OnUi([&] {
        if (!HasMainFrame())
            return;
        QWidget* main = MainFrameRequests().FramePartWidget(CMainFrameRequests::FramePart::Main);
        auto* dialog = new CProgressDialog(main);
        m_dialog = dialog;
        dialog->Attach(ownerJob);
        dialog->setWindowTitle(title);
        dialog->SetText(message);
        // A range such as 0 to 0 is not applied, so the dialog keeps the range it was made with; a
        // step of 0 is treated the same way below.
        if (low < high)
            dialog->SetRange(low, high);
        if (step > 0)
            dialog->SetStep(step);
    });
}

CProgressDialog* CXProgressBar::Dialog() const
{
    return m_dialog.data();
}

// The queued call carries its own copy of the guarded pointer because this object is gone by the
// time it runs. If the main window has already destroyed the dialog as its child, that copy is
// null and the delete does nothing.
void CXProgressBar::FinalRelease() noexcept
{
    // The window goes after the object, on its own thread.
    QMetaObject::invokeMethod(
        qApp, [dialog = m_dialog] { delete dialog.data(); }, Qt::QueuedConnection);
    delete this;
}

int CXProgressBar::OnDialog(int fallback, const std::function<int(CProgressDialog&)>& work)
{
    int result = fallback;
    // Kept apart from the result, since work may return the same number as the fallback.
    bool reached = false;
    OnUi([&] {
        if (CProgressDialog* dialog = m_dialog.data()) {
            result = work(*dialog);
            reached = true;
        }
    });
    // Messages are pumped after the work has finished, and not at all when there was no dialog to
    // repaint.
    if (reached)
        PumpUiMessages();
    return result;
}

void CXProgressBar::Show()
{
    OnDialog(0, [](CProgressDialog& dialog) {
        dialog.show();
        return 0;
    });
}

void CXProgressBar::Close()
{
    OnDialog(0, [](CProgressDialog& dialog) {
        dialog.hide();
        return 0;
    });
}

void CXProgressBar::SetRange(Variant low, Variant high)
{
    const int from = RequireIntParameter(u"ProgressBar.setRange()"_s, u"1"_s, low);
    const int to = RequireIntParameter(u"ProgressBar.setRange()"_s, u"2"_s, high);
    // An empty or reversed range is ignored: 10 to 10 changes nothing, 0 to 10 is passed on.
    if (from >= to)
        return;
    OnDialog(0, [&](CProgressDialog& dialog) {
        dialog.SetRange(from, to);
        return 0;
    });
}

std::int32_t CXProgressBar::SetPosition(Variant position)
{
    const int value = RequireIntParameter(u"ProgressBar.setPosition()"_s, u"1"_s, position);
    // The fallback is the requested position, so without a dialog setPosition(40) answers 40.
    return OnDialog(value, [&](CProgressDialog& dialog) { return dialog.SetPosition(value); });
}

std::int32_t CXProgressBar::SetStepSize(Variant step)
{
    const int value = RequireIntParameter(u"ProgressBar.setStepSize()"_s, u"1"_s, step);
    // Zero and negative steps never reach the dialog; the answer is then 0 and the current step
    // stays.
    if (value <= 0)
        return 0;
    return OnDialog(0, [&](CProgressDialog& dialog) { return dialog.SetStep(value); });
}

std::int32_t CXProgressBar::Step()
{
    return OnDialog(0, [](CProgressDialog& dialog) { return dialog.StepIt(); });
}

void CXProgressBar::SetMessage(QString text)
{
    OnDialog(0, [&](CProgressDialog& dialog) {
        dialog.SetText(text);
        return 0;
    });
}

std::int32_t CXProgressBar::Offset(Variant delta)
{
    const int value = RequireIntParameter(u"ProgressBar.offset()"_s, u"1"_s, delta);
    return OnDialog(0, [&](CProgressDialog& dialog) { return dialog.OffsetPosition(value); });
}
