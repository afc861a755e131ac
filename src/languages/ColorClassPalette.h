#pragma once

#include "editor/EditorPalette.h"

// The editor's colours and font from the program's colour classes: the
// built-in classes for the named uses, each run's class for its text or
// fill, the selection colours and the editor font kept beside the classes.
// "Style on" off is the editor's business (it asks for plain colours then).
// The editor's palette from start-up (the editor's links); reads the table at every
// paint, so changed colours show at the next paint. UI thread only.
class CColorClassPalette : public CEditorPalette {
public:
    QColor Color(EditorColor use) const override;
    QColor RunTextColor(ColorClassId colorClass) const override;
    QColor RunFillColor(ColorClassId colorClass) const override;
    QFont EditorFont() const override;
    QFont PrinterFont() const override;
};
