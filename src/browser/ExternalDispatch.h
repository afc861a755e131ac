#pragma once

#include "browser/BrowserVariant.h"
#include "platform/automation/Dispatch.h"

#include <array>
#include <functional>

// The object a trusted page reaches as `window.external`: it owns a private
// set of the program's script objects and hands them out under fixed,
// case-sensitive names ("Host", "Application", "File" …); a viewer's object
// also hands out a copy of the values a script opened the page with
// ("parameters"). Properties and calls give the same answer. A class that is
// not part of the program gives an empty value under its name. UI thread only.
class CExternalDispatch final : public platform::Dispatch {
public:
    // The viewer's parameters: the view's current values, or null when it has
    // none (or is gone). Only the viewer passes one.
    using ParametersSource = std::function<const platform::Variant*()>;

    static constexpr platform::DispId HostId = 32769;
    static constexpr platform::DispId ApplicationId = 32770;
    static constexpr platform::DispId FileId = 32771;
    static constexpr platform::DispId BrowserId = 32772;
    static constexpr platform::DispId JavaId = 32773;
    static constexpr platform::DispId HelpEngineId = 32774;
    static constexpr platform::DispId CSharpId = 32775;
    static constexpr platform::DispId XmlId = 32776;
    static constexpr platform::DispId ParametersId = 32777;
    static constexpr platform::DispId AmbientUserModeId = -709;

    static platform::DispatchRef<CExternalDispatch> Create(
        BrowserVariant variant, ParametersSource parameters = {});

    std::optional<platform::DispId> GetIdOfName(QStringView name) override;
    QString GetNameOfId(platform::DispId id) override;
    platform::HResult Invoke(platform::DispId id, platform::InvokeFlags flags, platform::DispParams& params,
        platform::Variant* result, platform::ExcepInfo* exception) override;

    // Maps several names at once: unknown ones get DISPID_UNKNOWN, the known
    // ones are still mapped, and the answer is DISP_E_UNKNOWNNAME when any
    // name was unknown.
    platform::HResult GetIdsOfNames(std::span<const QString> names, std::vector<platform::DispId>& ids);

private:
    CExternalDispatch(BrowserVariant variant, ParametersSource parameters);

    struct Slot {
        const char16_t* name;
        platform::DispId id;
        platform::DispatchPtr object; // null when the program has no such class
    };

    const Slot* FindSlot(platform::DispId id) const;
    bool HasParameters() const;

    BrowserVariant m_variant;
    ParametersSource m_parameters;
    std::array<Slot, 8> m_slots;
};

// The one external object that all pages of the web edit family, or all pages
// of the visual editor family, share; made on the first request. The viewer
// has none: each viewer makes its own.
platform::DispatchRef<CExternalDispatch> SharedExternalObject(BrowserVariant variant);
// Releases the shared objects at the script host's clean-up; later requests
// get none, so no page is handed an object after the shut-down has begun.
void ReleaseSharedExternalObjects();
