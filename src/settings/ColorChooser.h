#pragma once

#include "languages/ColorClass.h"

#include <array>
#include <functional>
#include <optional>

class QWidget;

// Asks the user for a colour, starting from `initial`; none when cancelled.
// The settings dialogs take one so that tests can answer for the user.
using ColorChooser = std::function<std::optional<ColorRef>(ColorRef initial, QWidget* parent)>;

// The desktop's colour chooser in its plain form, with the application's
// sixteen custom colours (0x00BBGGRR each), which it reads before and
// writes back after the choice.
std::optional<ColorRef> ChooseColorWithCustomColors(
    ColorRef initial, std::array<int, 16>& customColors, QWidget* parent);
