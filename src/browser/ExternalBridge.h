#pragma once

#include "platform/automation/Dispatch.h"

#include <QHash>
#include <QJsonValue>
#include <QString>
#include <functional>

// The program's end of `window.external` for one page document: it answers
// the calls the page's bridge script makes (read a member, write one, call
// one, let go of an object) as JSON texts, and keeps the objects handed to
// the page under numbers, the external object itself under 0. Values cross
// as JSON: numbers, texts, booleans, null, arrays, dates as {"d": ms since
// the epoch}, the empty value as {"e": 1}, objects as {"h": number} and
// page functions as {"p": number} (the program holds each as a
// CPageFunction that calls back into the page).
// Whether the caller may call at all is decided before this (the page's
// control site); a new document gets a new bridge. UI thread only.
class CExternalBridge {
public:
    // Makes the program's object for the page function of that number; without
    // one, page functions cannot be handed to the program.
    using PageFunctionMaker = std::function<platform::DispatchPtr(const CExternalBridge& bridge, int id)>;

    explicit CExternalBridge(platform::DispatchPtr external, PageFunctionMaker makePageFunction = {});

    // The answer to one request: {"v": value}, {"m": 1} for a member that is
    // a method (the page makes a function of it), {"n": 1} for a name the
    // object does not know, or {"x": {"n": number, "d": text}} for an error.
    QString Answer(const QString& request);

    std::size_t HandleCount() const noexcept { return m_objects.size(); }
    // Unique among all bridges of the process: page functions know their document by it.
    std::uint64_t Serial() const noexcept { return m_serial; }

    // A program value as the page receives it; an object is kept under a
    // number while the page holds it.
    QJsonValue ToPage(const platform::Variant& value);
    // A page value as a Variant; false (with the reason) for a value the
    // program cannot take.
    bool FromPage(const QJsonValue& value, platform::Variant& out, QString& reason) const;

private:
    platform::Dispatch* Object(int handle) const;

    QJsonValue Get(platform::Dispatch& object, int handle, const QString& name);
    QJsonValue Put(platform::Dispatch& object, const QString& name, const QJsonValue& value);
    QJsonValue Call(platform::Dispatch& object, const QString& name, const QJsonValue& arguments);
    QJsonValue Outcome(platform::HResult code, platform::Variant& result,
        const platform::ExcepInfo& exception, const QString& name);

    QHash<int, platform::DispatchPtr> m_objects; // handle -> object; 0 is the external object
    QHash<const platform::Dispatch*, int> m_handles; // the inverse, so one object keeps one number
    int m_nextHandle = 1;
    PageFunctionMaker m_makePageFunction;
    std::uint64_t m_serial;
};

// The error answer for a page request that cannot be served.
QString ExternalBridgeError(const QString& text);
