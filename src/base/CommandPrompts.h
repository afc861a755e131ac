#pragma once

#include <QString>
#include <span>

// What the status bar says while a menu item of a built-in command is
// highlighted: one line per command id, for the main menus and every context
// menu alike. Script commands carry their own prompts (their descriptions).
struct CCommandPrompt {
    int id;
    const char16_t* text;
};

std::span<const CCommandPrompt> CommandPromptTable();
// The prompt of a built-in command; empty for an id that has none.
QString CommandPrompt(int id);
