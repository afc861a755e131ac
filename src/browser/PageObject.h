#pragma once

#include "platform/automation/Dispatch.h"
#include "platform/automation/DispatchNames.h"

#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <mutex>

class CBrowserView;

// An object of the page a browser shows, as the program's scripts hold it:
// the page's document or window, and every object one of their members gives
// (elements, collections, styles). A member's name is found in the page when a script
// first asks for it, without regard to case where the page has no member of
// that exact name. A get gives strings, numbers, booleans and null as they
// are and any other object as a page object; a call passes such values, and
// page objects of the same page, as its arguments. The program's reads and
// calls run in a script world of their own beside the page's scripts: the
// page sees nothing of what the program holds, and nothing of it is saved.
// What the page's own scripts gave the window (their functions and
// variables) lives in their world, out of the program's: the window reaches
// it there, with text, numbers, booleans and null only, and keeps nothing
// in it. The document and window objects answer for whichever page is shown; an object taken
// from a page is gone once the page moves on, and its members then fail.
// Released on any thread; members run on the UI thread (calls from another
// thread are carried over to it).
class CPageObject final : public platform::Dispatch {
public:
    // The document and the window of the page the browser shows.
    static platform::DispatchRef<CPageObject> DocumentOf(CBrowserView* browser);
    static platform::DispatchRef<CPageObject> WindowOf(CBrowserView* browser);

    // What the page knows this object by, for an argument of a call into
    // that page; a script error for the object of another page.
    QJsonObject Reference(const CBrowserView* browser) const;

    std::optional<platform::DispId> GetIdOfName(QStringView name) override;
    QString GetNameOfId(platform::DispId id) override;
    platform::HResult Invoke(platform::DispId id, platform::InvokeFlags flags, platform::DispParams& params,
        platform::Variant* result, platform::ExcepInfo* exception) override;

protected:
    ~CPageObject() override;

private:
    CPageObject(CBrowserView* browser, QString page, int handle, QString pageFunction = QString());

    // The script world a request runs in: the program's own, or that of the
    // page's scripts (for the names they gave the window).
    enum class PageWorld { Program, PageScripts };
    // Asks the page about this object; the page's answer, or one with "x"
    // (why it failed) when the page did not answer.
    QJsonObject Ask(QJsonObject request, PageWorld world = PageWorld::Program);
    bool IsPageScriptName(const QString& name) const;
    // The page's answer as a script value: a page object for "h". UI thread.
    platform::Variant ValueOf(const QJsonObject& answer);

    QPointer<CBrowserView> m_browser; // used on the UI thread only
    const CBrowserView* const m_owner; // the browser's identity, compared on any thread
    const QString m_page; // which page document the handle belongs to; empty for the document
    const int m_handle; // the object's number in that page; 0 for the document, -1 for the window
    // For a function of the page's scripts, as got from the window: its name there.
    const QString m_pageFunction;
    platform::DispatchNames m_names; // as the page spells them
    // Of m_names: the window's names the page's scripts gave it; guarded by m_pageScriptMutex.
    QSet<QString> m_pageScriptNames;
    mutable std::mutex m_pageScriptMutex;
};
