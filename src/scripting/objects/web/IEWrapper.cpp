/*
 * Hands a script a browser application object and takes it back when the browser widget is
 * destroyed. Wrap puts the object in a small block that the wrapper owns and the sink's callback
 * reaches only weakly. GetWebBrowserApp reads that block under the same mutex the callback uses to
 * empty it.
 */
#include "scripting/objects/web/IEWrapper.h"

#include <QCoreApplication>

using namespace platform;

// The application object is the context, so the callback runs on its thread and not on the one
// that destroys the browser.
CSinkDWebBrowserEvents::CSinkDWebBrowserEvents(QObject* browser, std::function<void()> browserGone)
    : m_connection(QObject::connect(browser, &QObject::destroyed, QCoreApplication::instance(),
        [browserGone = std::move(browserGone)] { browserGone(); }))
{
}

CSinkDWebBrowserEvents::~CSinkDWebBrowserEvents()
{
    QObject::disconnect(m_connection);
}

const RuntimeClass IEWrapper::classIEWrapper { "IEWrapper", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, nullptr };
static const RegisterRuntimeClass registerIEWrapper(IEWrapper::classIEWrapper);

const MemberTable& IEWrapper::DispatchMembers() const
{
    static const MemberTable table {
        ReadOnlyProperty<&IEWrapper::GetWebBrowserApp>(u"webBrowserApp"), // 1
    };
    return table;
}

DispatchRef<IEWrapper> IEWrapper::Wrap(DispatchRef<CXWebBrowserApp> browser)
{
    DispatchRef<IEWrapper> wrapper(new IEWrapper);
    if (!browser || !browser->Browser())
        return wrapper;
    // Read before the move below, which leaves `browser` null.
    QObject* watched = browser->Browser();
    wrapper->m_held->browser = std::move(browser);
    wrapper->m_sink
        = std::make_unique<CSinkDWebBrowserEvents>(watched, [held = std::weak_ptr(wrapper->m_held)] {
              // The weak reference lets the callback find nothing, and do nothing, if the wrapper
              // has already gone.
              DispatchRef<CXWebBrowserApp> gone;
              if (const std::shared_ptr<Held> live = held.lock()) {
                  std::lock_guard lock(live->mutex);
                  gone = std::move(live->browser);
              }
              // The browser object goes outside the lock.
          });
    return wrapper;
}

Variant IEWrapper::GetWebBrowserApp() const
{
    std::lock_guard lock(m_held->mutex);
    return m_held->browser ? Variant(DispatchPtr(m_held->browser.get())) : Variant();
}
