#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace engines {

// Answers InputBox instead of a dialog (tests install one); receives the
// prompt, title and default text and returns the text, or none for Cancel.
using InputBoxAnswerer = std::function<std::optional<QString>(
    const QString& prompt, const QString& title, const QString& defaultText)>;

// Installs an answerer for every later InputBox and returns the previous one.
InputBoxAnswerer SetInputBoxAnswerer(InputBoxAnswerer answerer);

// Shows the input dialog on the UI thread (a call from another thread waits
// for the answer there). None when cancelled or when there is no UI.
std::optional<QString> ShowInputBox(const QString& prompt, const QString& title, const QString& defaultText);

} // namespace engines
