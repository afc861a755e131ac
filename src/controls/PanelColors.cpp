/*
 * Works out the panels' colours and fonts from the colour classes, with the desktop's as the
 * fallback, and puts them on widgets. The first UsePanelColors for a widget notes its font choice
 * in a dynamic property and installs one shared event filter. That property marks the widgets to
 * serve: the filter applies the colours again when the desktop's palette changes, and
 * RefreshPanelColors does so for all marked widgets on request.
 */
#include "controls/PanelColors.h"

#include "languages/ColorClassTable.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QPointer>
#include <QWidget>

namespace {

bool g_colouredPanels = true;
constexpr const char* PanelFontProperty = "tavelinPanelFont";

QFont ClassFont(const CColorClass* colorClass)
{
    return colorClass ? colorClass->Font() : QApplication::font();
}

// Re-applies the colours when the desktop's palette changes.
class CPanelColorWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    // UsePanelColors sets the widget's own palette, which sends a different event, so this does
    // not set itself off. The event is passed on afterwards.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ApplicationPaletteChange) {
            if (auto* widget = qobject_cast<QWidget*>(watched))
                UsePanelColors(*widget, PanelFont(widget->property(PanelFontProperty).toInt()));
        }
        return QObject::eventFilter(watched, event);
    }
};

CPanelColorWatcher& Watcher()
{
    // Owned by the application object, which must therefore exist before the first widget asks for
    // its colours.
    static auto* watcher = new CPanelColorWatcher(qApp);
    return *watcher;
}

} // namespace

// Changes only the flag; palettes already given to widgets stay until RefreshPanelColors runs.
void SetColouredPanels(bool on)
{
    g_colouredPanels = on;
}

bool ColouredPanels()
{
    return g_colouredPanels;
}

CPanelColors PanelColors()
{
    const QPalette desktop = QApplication::palette();
    // Starts from the desktop's colours, so a class that is absent below leaves its colour at the
    // desktop's.
    CPanelColors colors { desktop.color(QPalette::Text), desktop.color(QPalette::Base),
        desktop.color(QPalette::HighlightedText), desktop.color(QPalette::Highlight) };
    if (!g_colouredPanels)
        return colors;
    const CBuiltInClasses& classes = BuiltInColorClasses();
    const CColorClassTable& table = ColorClassTable();
    if (classes.plainText)
        colors.text = ToQColor(classes.plainText->m_color);
    if (classes.backgroundWindow)
        colors.background = ToQColor(classes.backgroundWindow->m_color);
    // Equal colours would make selected text invisible, so the desktop's pair is kept then.
    if (table.m_selectedTextColor != table.m_highlightColor) {
        colors.selectedText = ToQColor(table.m_selectedTextColor);
        colors.selection = ToQColor(table.m_highlightColor);
    }
    return colors;
}

QFont ControlsFont()
{
    return ClassFont(BuiltInColorClasses().controlsText);
}

QFont WorkspaceFont()
{
    return ClassFont(BuiltInColorClasses().workspaceText);
}

QFont EditorFont()
{
    const CLogFont& logFont = ColorClassTable().EditorLogFont();
    // Only when both name and height are unset does the default apply.
    if (logFont.faceName.isEmpty() && logFont.height == 0)
        return QFont(QStringLiteral("DejaVu Sans Mono"), 9);
    return FontFromLogFont(logFont);
}

void UsePanelColors(QWidget& widget, PanelFont font)
{
    const CPanelColors colors = PanelColors();
    QPalette palette = widget.palette();
    // The disabled group is left alone, so disabled widgets keep their own look.
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        palette.setColor(group, QPalette::Base, colors.background);
        palette.setColor(group, QPalette::Window, colors.background);
        palette.setColor(group, QPalette::Text, colors.text);
        palette.setColor(group, QPalette::WindowText, colors.text);
        palette.setColor(group, QPalette::Highlight, colors.selection);
        palette.setColor(group, QPalette::HighlightedText, colors.selectedText);
    }
    widget.setPalette(palette);
    switch (font) {
    case PanelFont::Controls:
        widget.setFont(ControlsFont());
        break;
    case PanelFont::Workspace:
        widget.setFont(WorkspaceFont());
        break;
    case PanelFont::Editor:
        widget.setFont(EditorFont());
        break;
    case PanelFont::Keep:
        break;
    }
    // Tests that the property exists, not its value, because Keep is stored as 0. Calls from the
    // filter and the refresh find it set and do not register again.
    if (!widget.property(PanelFontProperty).isValid()) {
        widget.setProperty(PanelFontProperty, int(font));
        widget.installEventFilter(&Watcher());
    }
}

void RefreshPanelColors()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (const QVariant font = widget->property(PanelFontProperty); font.isValid())
            UsePanelColors(*widget, PanelFont(font.toInt()));
    }
}
