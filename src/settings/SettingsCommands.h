#pragma once

#include "settings/ColorChooser.h"
#include "settings/DialogParts.h"
#include "settings/PreferencesDialog.h"

#include <optional>

class CEditorMultiDocTemplate;
class QWidget;

// What the application's settings commands do beyond their dialogs: the
// program follows the edited values. Each takes a runner so that tests can
// play the user. UI thread only.

// "Preferences" without its script: the six values from the named
// preferences, and after OK into the preference map and the program (the
// editors re-lay out when the line numbers changed). The chosen values, for
// the caller's settings profile; none after Cancel.
std::optional<CPreferenceChoices> EditPreferences(QWidget* parent, const DialogRunner& runner = {});

// "Syntax Colors" on the program's colour classes; the editors and panels
// repaint with the new colours. True when colours changed (also the
// selection colours, which a Cancel keeps).
bool EditSyntaxColors(ColorChooser chooser, QWidget* parent, const DialogRunner& runner = {});

// The kind Tab Options edits: the output's when an output text has the
// focus, else the active editor's; none without either.
CEditorMultiDocTemplate* TabOptionsKind();
