#pragma once

#include "browser/LumenView.h"
#include "platform/automation/AutomationObject.h"

#include <QPointer>
#include <functional>

// The browser application object scripts drive: one of the program's HTML
// viewers (Host.openBrowser) or a browser window of its own
// (Host.createObject("InternetExplorer")). It navigates, goes back and
// forward through the viewer's history, tells where it is and hands out the
// page's document. A window of its own the script shows, hides and quits; a
// program's viewer belongs to the program's windows, so for it those do
// nothing. Once the viewer has gone every member does nothing and answers
// empty. Any thread: the viewer is reached on the user-interface thread.
class CXWebBrowserApp final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXWebBrowserApp;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXWebBrowserApp; }
    const platform::MemberTable& DispatchMembers() const override;

    // Drives a viewer of the program's. UI thread.
    static platform::DispatchRef<CXWebBrowserApp> ForViewer(CLumenView* viewer);
    // Drives the viewer of a browser window of its own, which it may show,
    // hide and close. UI thread.
    static platform::DispatchRef<CXWebBrowserApp> ForWindow(CLumenView* viewer, QWidget* window);

    // The widget whose end is the browser's end. UI thread.
    QObject* Browser() const { return m_viewer; }

    // ---- script members ----
    void Navigate(QString address);
    void GoBack();
    void GoForward();
    void Refresh();
    void Stop();
    void Quit();
    bool GetVisible() const;
    void SetVisible(bool visible);
    QString GetLocationUrl() const;
    QString GetLocationName() const;
    bool GetBusy() const;
    platform::Variant GetDocument() const;

private:
    CXWebBrowserApp(CLumenView* viewer, QWidget* window);
    // Runs `work` with the viewer on the user-interface thread; nothing once it has gone.
    void WithViewer(const std::function<void(CLumenView&)>& work) const;

    // Set on the UI thread before the object is handed out; used there only.
    QPointer<CLumenView> m_viewer;
    QPointer<QWidget> m_window; // the browser's own window; null for a program's viewer
};
