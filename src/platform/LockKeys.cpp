#include "platform/LockKeys.h"

#include <QGuiApplication>
#include <array>

// Xlib comes last: its macros (None, Bool, KeyPress ...) would rename Qt's.
#include <X11/XKBlib.h>

namespace platform {

namespace {

// The indicator names of a keymap's lock keys, in LockKeyStates order.
constexpr std::array<const char*, 3> IndicatorNames = { "Caps Lock", "Num Lock", "Scroll Lock" };

// The display Qt's X11 platform opened, when it has XKB; null otherwise.
// The indicators' atoms are looked up once per display (0 where the server
// knows no such name, which no keymap can then use).
struct XkbDisplay {
    Display* display = nullptr;
    bool hasXkb = false;
    std::array<Atom, IndicatorNames.size()> atoms {};
};

Display* QtDisplay()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

const XkbDisplay& CurrentXkbDisplay()
{
    static XkbDisplay known;
    Display* display = QtDisplay();
    if (display == known.display)
        return known;
    known = XkbDisplay {};
    known.display = display;
    if (!display)
        return known;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    known.hasXkb = XkbLibraryVersion(&major, &minor) && XkbUseExtension(display, &major, &minor);
    for (std::size_t i = 0; i < IndicatorNames.size(); ++i)
        known.atoms[i] = XInternAtom(display, IndicatorNames[i], True);
    return known;
}

bool IndicatorOn(Display* display, Atom name)
{
    Bool on = False;
    return name != 0 && XkbGetNamedIndicator(display, name, nullptr, &on, nullptr, nullptr) && on;
}

} // namespace

std::optional<LockKeyStates> ReadLockKeyStates()
{
    const XkbDisplay& xkb = CurrentXkbDisplay();
    if (!xkb.display || !xkb.hasXkb)
        return std::nullopt;
    LockKeyStates states;
    states.capsLock = IndicatorOn(xkb.display, xkb.atoms[0]);
    states.numLock = IndicatorOn(xkb.display, xkb.atoms[1]);
    states.scrollLock = IndicatorOn(xkb.display, xkb.atoms[2]);
    return states;
}

} // namespace platform
