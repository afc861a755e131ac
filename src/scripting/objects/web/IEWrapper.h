#pragma once

#include "platform/automation/AutomationObject.h"
#include "scripting/objects/web/WebBrowserApp.h"

#include <QMetaObject>
#include <functional>
#include <memory>
#include <mutex>

// Watches a browser for the wrapper that hands it out: when the browser
// goes (its window closed), the wrapper is told once. Letting go of the
// sink disconnects it. Made on the user-interface thread, released on any.
class CSinkDWebBrowserEvents {
public:
    CSinkDWebBrowserEvents(QObject* browser, std::function<void()> browserGone);
    ~CSinkDWebBrowserEvents();
    CSinkDWebBrowserEvents(const CSinkDWebBrowserEvents&) = delete;
    CSinkDWebBrowserEvents& operator=(const CSinkDWebBrowserEvents&) = delete;

private:
    QMetaObject::Connection m_connection;
};

// What a script receives for a browser (Host.openBrowser): its one member, the read-only `webBrowserApp`, is
// the browser application object while the browser lives and empty once it has gone. The wrapper keeps the
// browser object; its sink only clears it, so neither can free the other under a script. Any thread.
class IEWrapper final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classIEWrapper;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classIEWrapper; }
    const platform::MemberTable& DispatchMembers() const override;

    // Wraps the browser and connects the sink. UI thread.
    static platform::DispatchRef<IEWrapper> Wrap(platform::DispatchRef<CXWebBrowserApp> browser);

    platform::Variant GetWebBrowserApp() const;

private:
    IEWrapper() = default;

    // Shared with the sink, which may tell of the browser's end while the
    // wrapper goes on another thread.
    struct Held {
        std::mutex mutex;
        platform::DispatchRef<CXWebBrowserApp> browser; // guarded by mutex; null once the browser has gone
    };
    std::shared_ptr<Held> m_held = std::make_shared<Held>();
    std::unique_ptr<CSinkDWebBrowserEvents> m_sink;
};
