#pragma once

class CSourceEdit;
class QWidget;

// The Spell Check command of an editor: the engine started, then the
// Spelling dialog over the view's selection or whole document, modal. When
// no dictionary can be opened, a message says why and nothing else happens.
void RunSpellCheck(CSourceEdit& view);
// The spelling Options command: the engine started, then the Spelling Options dialog.
void RunSpellingOptions(QWidget* parent);
