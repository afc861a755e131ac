#pragma once

#include "text/ColorRun.h"

#include <QColor>
#include <QFont>
#include <memory>

// The colours the editor paints with that are not a run's own.
enum class EditorColor {
    PlainText,
    Comment,
    LineNumbers,
    BackgroundWindow,
    BackgroundMargin,
    BackgroundCurrentLine,
    BackgroundBookmark,
    BackgroundBlock,
    SelectedText,
    SelectionBackground,
};

// Where the editor view takes its colours and font from: the colour of each
// named use, the colour of a run's colour class (text runs) and the fill of a
// background run's class, and the editor font. The program starts with a
// small default palette; the colour classes give their own through the
// editor's links, so painting has one place to ask. UI thread only.
class CEditorPalette {
public:
    virtual ~CEditorPalette() = default;
    virtual QColor Color(EditorColor use) const;
    virtual QColor RunTextColor(ColorClassId colorClass) const;
    virtual QColor RunFillColor(ColorClassId colorClass) const;
    // The editor font: a fixed-pitch face of the desktop at 10 points.
    virtual QFont EditorFont() const;
    // The font printing uses: the editor font unless one is chosen for printers.
    virtual QFont PrinterFont() const { return EditorFont(); }
};

// The palette in use: the editor's links' (views pick a new one up on their
// next paint and font update), else the default.
const CEditorPalette& EditorPalette();
