#pragma once

#include "platform/automation/Dispatch.h"

#include <QPointer>
#include <cstdint>

class CBrowserControlSite;

// A function of a trusted page that the page handed to the program (an undo
// step's do and undo functions, a mini editor's callbacks). Calling the
// object's default member (DISPID 0) as a method calls the page function
// with the arguments and gives its result. It belongs to one page document:
// once the page has moved on or gone, a call does nothing and gives the
// empty value. Letting go of the object lets the page forget the function.
// Released on any thread; called on the UI thread (calls from another
// thread are carried over to it).
class CPageFunction final : public platform::Dispatch {
public:
    CPageFunction(CBrowserControlSite* site, std::uint64_t document, int id);

    // The page document's bridge serial and the function's number in it.
    std::uint64_t Serial() const noexcept { return m_document; }
    int Id() const noexcept { return m_id; }

    std::optional<platform::DispId> GetIdOfName(QStringView name) override;
    platform::HResult Invoke(platform::DispId id, platform::InvokeFlags flags, platform::DispParams& params,
        platform::Variant* result, platform::ExcepInfo* exception) override;

protected:
    ~CPageFunction() override;

private:
    QPointer<CBrowserControlSite> m_site; // used on the UI thread only
    std::uint64_t m_document;
    int m_id;
};
