/*
 * Lets scripts drive an HTML viewer from whatever thread they run on. Each script member passes a
 * small piece of work to WithViewer, which runs it on the user-interface thread if the viewer
 * still exists. ForViewer leaves the window null and ForWindow sets it, and that one difference
 * decides whether Quit and SetVisible act.
 */
#include "scripting/objects/web/WebBrowserApp.h"

#include "browser/BrowserControlSite.h"
#include "browser/BrowserView.h"
#include "browser/PageObject.h"
#include "scripting/objects/links/HostWindowMessages.h"

using namespace platform;

const RuntimeClass CXWebBrowserApp::classCXWebBrowserApp { "CXWebBrowserApp", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, nullptr };
static const RegisterRuntimeClass registerWebBrowserApp(CXWebBrowserApp::classCXWebBrowserApp);

const MemberTable& CXWebBrowserApp::DispatchMembers() const
{
    static const MemberTable table {
        Method<&CXWebBrowserApp::Navigate>(u"Navigate"), // 1
        Method<&CXWebBrowserApp::GoBack>(u"GoBack"), // 2
        Method<&CXWebBrowserApp::GoForward>(u"GoForward"), // 3
        Method<&CXWebBrowserApp::Refresh>(u"Refresh"), // 4
        Method<&CXWebBrowserApp::Stop>(u"Stop"), // 5
        Method<&CXWebBrowserApp::Quit>(u"Quit"), // 6
        Property<&CXWebBrowserApp::GetVisible, &CXWebBrowserApp::SetVisible>(u"Visible"), // 7
        ReadOnlyProperty<&CXWebBrowserApp::GetLocationUrl>(u"LocationURL"), // 8
        ReadOnlyProperty<&CXWebBrowserApp::GetLocationName>(u"LocationName"), // 9
        ReadOnlyProperty<&CXWebBrowserApp::GetBusy>(u"Busy"), // 10
        ReadOnlyProperty<&CXWebBrowserApp::GetDocument>(u"Document"), // 11
    };
    return table;
}

CXWebBrowserApp::CXWebBrowserApp(CLumenView* viewer, QWidget* window)
    : m_viewer(viewer)
    , m_window(window)
{
}

DispatchRef<CXWebBrowserApp> CXWebBrowserApp::ForViewer(CLumenView* viewer)
{
    return DispatchRef<CXWebBrowserApp>(new CXWebBrowserApp(viewer, nullptr));
}

DispatchRef<CXWebBrowserApp> CXWebBrowserApp::ForWindow(CLumenView* viewer, QWidget* window)
{
    return DispatchRef<CXWebBrowserApp>(new CXWebBrowserApp(viewer, window));
}

// The viewer is tested inside the posted work because widgets are destroyed on the user-interface
// thread, so it cannot vanish between the test and the call. Callers capture their locals by
// reference and read them straight afterwards, so the work must have finished when this returns.
void CXWebBrowserApp::WithViewer(const std::function<void(CLumenView&)>& work) const
{
    RunOnUiThread([&] {
        if (m_viewer)
            work(*m_viewer);
    });
}

void CXWebBrowserApp::Navigate(QString address)
{
    WithViewer([&](CLumenView& viewer) { viewer.ShowAddress(address); });
}

void CXWebBrowserApp::GoBack()
{
    WithViewer([](CLumenView& viewer) { viewer.GoBack(); });
}

void CXWebBrowserApp::GoForward()
{
    WithViewer([](CLumenView& viewer) { viewer.GoForward(); });
}

void CXWebBrowserApp::Refresh()
{
    WithViewer([](CLumenView& viewer) { viewer.Refresh(); });
}

void CXWebBrowserApp::Stop()
{
    WithViewer([](CLumenView& viewer) { viewer.Browser().stop(); });
}

// A program's viewer is the user's to close and show.
void CXWebBrowserApp::Quit()
{
    // The window is reached through WithViewer too, so nothing is closed once the viewer has gone,
    // even if its window is still there.
    WithViewer([&](CLumenView&) {
        if (m_window)
            m_window->close();
    });
}

bool CXWebBrowserApp::GetVisible() const
{
    // This starting value is the answer when the viewer has gone, since the work is then skipped;
    // the other getters start from an empty or false value for the same reason.
    bool visible = false;
    // Without a window of its own the viewer widget answers for itself, so a program's viewer can
    // report its visibility although SetVisible leaves it alone.
    WithViewer([&](CLumenView& viewer) { visible = m_window ? m_window->isVisible() : viewer.isVisible(); });
    return visible;
}

void CXWebBrowserApp::SetVisible(bool visible)
{
    WithViewer([&](CLumenView&) {
        if (m_window)
            m_window->setVisible(visible);
    });
}

QString CXWebBrowserApp::GetLocationUrl() const
{
    QString address;
    WithViewer([&](CLumenView& viewer) { address = viewer.Browser().url().toString(); });
    return address;
}

QString CXWebBrowserApp::GetLocationName() const
{
    QString title;
    WithViewer([&](CLumenView& viewer) { title = viewer.Browser().title(); });
    return title;
}

bool CXWebBrowserApp::GetBusy() const
{
    bool busy = false;
    WithViewer([&](CLumenView& viewer) { busy = viewer.IsBusy(); });
    return busy;
}

Variant CXWebBrowserApp::GetDocument() const
{
    Variant document;
    // The page object is looked up and wrapped within the work, so the viewer's browser is not
    // touched from the script's thread.
    WithViewer([&](CLumenView& viewer) {
        document = Variant(DispatchPtr(CPageObject::DocumentOf(&viewer.Browser()).get()));
    });
    return document;
}
