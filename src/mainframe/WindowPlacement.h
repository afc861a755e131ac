#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace platform {
class Profile;
}

// A window placement as the settings profile stores it, one text under a key
// of section "Settings": flags, show command, minimised and maximised
// positions and the normal rectangle, written "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d".
// Used by the main frame ("Main") and by dialogs that remember where they were.
struct CWindowPlacement {
    static constexpr unsigned SW_SHOWNORMAL = 1;
    static constexpr unsigned SW_SHOWMINIMIZED = 2;
    static constexpr unsigned SW_SHOWMAXIMIZED = 3;
    static constexpr unsigned WPF_RESTORETOMAXIMIZED = 2;

    unsigned flags = 0;
    unsigned showCmd = SW_SHOWNORMAL;
    int minX = -1, minY = -1, maxX = -1, maxY = -1;
    int left = 0, top = 0, right = 0, bottom = 0;

    QString Format() const;
    // Succeeds only for exactly ten numeric fields.
    static std::optional<CWindowPlacement> Parse(const QString& text);

    static std::optional<CWindowPlacement> Load(const platform::Profile& profile, const QString& key);
    void Save(platform::Profile& profile, const QString& key) const;

    // The placement of a shown top-level window. A maximised window is stored
    // as maximised over the available screen with the normal rectangle filling it.
    static CWindowPlacement Of(const QWidget& window);
    // Moves the window to the normal rectangle (kept on a screen) and shows it
    // with showCmd.
    void Apply(QWidget& window, unsigned showCmd) const;
};
