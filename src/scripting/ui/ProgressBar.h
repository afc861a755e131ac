#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/DispatchRef.h"

#include <QPointer>
#include <QString>

class CProgressDialog;
class CTrackedJob;

// The script object of a "Progress" window (Host.newProgressBar): made
// hidden over the main window, shown, moved on and given new text while the
// script works, hidden by close and deleted with the object. The window's
// Cancel stops the script that made the bar when that script is the newest
// job (the bar holds no reference to the script, which holds the bar).
// Members may be called from any thread; each reaches the window on the
// user-interface thread and then lets it repaint. Without a window (no main
// window) every member does nothing and answers 0.
class CXProgressBar final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXProgressBar;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXProgressBar; }
    const platform::MemberTable& DispatchMembers() const override;

    CXProgressBar() = default;

    // Makes the hidden window with its caption, text, range and step (a
    // range only when low < high, a step only when above 0).
    void Open(
        CTrackedJob* ownerJob, const QString& message, const QString& title, int low, int high, int step);

    // Script members.
    void Show();
    void Close();
    void SetRange(platform::Variant low, platform::Variant high);
    std::int32_t SetPosition(platform::Variant position);
    std::int32_t SetStepSize(platform::Variant step);
    std::int32_t Step();
    void SetMessage(QString text);
    std::int32_t Offset(platform::Variant delta);

    // The window (user-interface thread), for the program.
    CProgressDialog* Dialog() const;

protected:
    void FinalRelease() noexcept override;

private:
    // Runs work on the window when there is one, then lets it repaint; the
    // result, or the fallback without a window.
    int OnDialog(int fallback, const std::function<int(CProgressDialog&)>& work);

    QPointer<CProgressDialog> m_dialog;
};
