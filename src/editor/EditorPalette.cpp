/*
 * Supplies the built-in colours and font, and picks between them and a palette registered in the
 * editor's links. Text, window and selection colours follow the desktop palette, while the others
 * are fixed values.
 */
#include "editor/EditorPalette.h"

#include "editor/EditorLinks.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>

QColor CEditorPalette::Color(EditorColor use) const
{
    // Read on each call, so a changed desktop palette shows at the next paint.
    const QPalette system = QGuiApplication::palette();
    switch (use) {
    case EditorColor::PlainText:
        return system.color(QPalette::Active, QPalette::Text);
    case EditorColor::Comment:
        return QColor(0x00, 0x80, 0x00);
    case EditorColor::LineNumbers:
        return QColor(0x80, 0x80, 0x80);
    case EditorColor::BackgroundWindow:
        return system.color(QPalette::Active, QPalette::Base);
    case EditorColor::BackgroundMargin:
        return QColor(0xEA, 0xEA, 0xEA);
    case EditorColor::BackgroundCurrentLine:
        return QColor(0xFF, 0xFF, 0xE0);
    case EditorColor::BackgroundBookmark:
        return QColor(0x40, 0x80, 0xFF);
    case EditorColor::BackgroundBlock:
        return QColor(0xE0, 0xE8, 0xFF);
    case EditorColor::SelectedText:
        return system.color(QPalette::Active, QPalette::HighlightedText);
    case EditorColor::SelectionBackground:
        return system.color(QPalette::Active, QPalette::Highlight);
    }
    // Reached only by a value outside the enum; the result is an invalid QColor.
    return {};
}

QColor CEditorPalette::RunTextColor(ColorClassId) const
{
    // The class is ignored, so under the default palette all runs look like plain text.
    return Color(EditorColor::PlainText);
}

QColor CEditorPalette::RunFillColor(ColorClassId) const
{
    return Color(EditorColor::BackgroundWindow);
}

QFont CEditorPalette::EditorFont() const
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    return font;
}

const CEditorPalette& EditorPalette()
{
    static const CEditorPalette defaults;
    const std::shared_ptr<const CEditorPalette>& palette = EditorLinks().palette;
    // The reference does not share ownership, so do not keep it beyond a change of the registered
    // palette.
    return palette ? *palette : defaults;
}
