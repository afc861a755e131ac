#pragma once

#include <QString>
#include <optional>

// What a command's menu item or button shows: enabled and checked.
struct CCommandState {
    bool enabled = true;
    bool checked = false;
    // A new item text (its accelerator part is kept); nothing keeps the text.
    std::optional<QString> text {};

    friend bool operator==(const CCommandState&, const CCommandState&) = default;
};
