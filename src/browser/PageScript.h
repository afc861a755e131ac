#pragma once

#include "platform/automation/Dispatch.h"
#include "platform/automation/DispatchNames.h"

#include <QPointer>
#include <QString>

class CBrowserControlSite;

// A trusted page's script as the program's scripts hold it (a web editor's
// "getScripts"): each of the page's global functions is a member, and
// calling it calls the function with the arguments and gives its result.
// Only the page the site shows when the call comes is called; once the view
// has gone no name is found. Released on any thread; called on the UI thread
// (calls from another thread are carried over to it).
class CPageScript final : public platform::Dispatch {
public:
    explicit CPageScript(CBrowserControlSite* site);

    std::optional<platform::DispId> GetIdOfName(QStringView name) override;
    QString GetNameOfId(platform::DispId id) override;
    platform::HResult Invoke(platform::DispId id, platform::InvokeFlags flags, platform::DispParams& params,
        platform::Variant* result, platform::ExcepInfo* exception) override;

private:
    QPointer<CBrowserControlSite> m_site; // used on the UI thread only
    platform::DispatchNames m_names;
};
