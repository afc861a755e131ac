#pragma once

#include <QFont>
#include <QString>
#include <functional>
#include <optional>

struct CFontSetting;
struct CLogFont;

// The font commands of the application (editor, output, printer, all of
// them, the workspace panel and the edit controls): a font dialog starts from
// the stored font, and the chosen face, size and weight replace it, while
// the italic, underline, strike-out and character-set settings stay as they
// were (the dialog does not own them). UI thread.

// Asks the user for a font; nothing on Cancel. Tests replace the dialog (an
// empty chooser brings the dialog back).
using FontChooser = std::function<std::optional<QFont>(const QFont& initial, const QString& title)>;
void SetFontChooser(FontChooser chooser);

// The stored font with the chosen face, size and weight.
CLogFont ApplyChosenFont(const CLogFont& stored, const QFont& chosen);
// Runs the dialog for a stored font setting; true when it was changed.
bool ChooseFontSetting(CFontSetting& setting, const QString& title);
// The same for a colour class's font (the panels' and controls' fonts).
bool ChooseLogFont(CLogFont& font, const QString& title);
