/*
 * Supplies the editor's colours and fonts: conversions between stored formats and Qt types, the
 * system colours, a default colour for each kind, and the colour class that combines them. A
 * stored character format becomes a log font and then a QFont, which CColorClass builds only when
 * asked. The system colours come from the palette unless an override is set, and that override is
 * shared by the whole program.
 */
#include "languages/ColorClass.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The face of the editor font. The stored records keep a face name; this one
// is installed with every Debian desktop (fonts-dejavu-core), and Qt falls back
// to another fixed-pitch face through the style hint when it is missing.
const QString EditorFaceName = u"DejaVu Sans Mono"_s;

// Windows' "fixed pitch, modern family" byte.
constexpr quint8 FixedPitchModern = 49;

// The stored heights count pixels of a 96 dpi screen and twips (1/1440 inch).
constexpr int LogicalDpi = 96;
constexpr int TwipsPerInch = 1440;

// A function-local static exists from its first use, so the override can be set or read without
// depending on the order in which globals are constructed.
std::optional<CSystemColors>& OverriddenColors()
{
    static std::optional<CSystemColors> colors;
    return colors;
}

} // namespace

// Red sits in the lowest byte and blue in the third: 0xC8FFFF gives red 255, green 255 and blue
// 200, a pale yellow. Bits above these three bytes are ignored.
QColor ToQColor(ColorRef color)
{
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

ColorRef FromQColor(const QColor& color)
{
    return MakeColorRef(color.red(), color.green(), color.blue());
}

CCharFormat DefaultEditorCharFormat(ColorRef windowText)
{
    CCharFormat format;
    format.mask = CCharFormat::MaskBold | CCharFormat::MaskItalic | CCharFormat::MaskUnderline
        | CCharFormat::MaskStrikeOut | CCharFormat::MaskSize | CCharFormat::MaskColor | CCharFormat::MaskFace;
    format.effects = 0;
    // In twips: 180 / 20 is 9 points.
    format.height = 180;
    format.offset = 0;
    format.textColor = windowText;
    format.charSet = 0;
    format.pitchAndFamily = FixedPitchModern;
    format.faceName = EditorFaceName;
    return format;
}

// The height is stored negative, which in a Windows log font means character height without the
// internal leading. For example, 190 twips are 12.67 pixels: (190 * 96 + 720) / 1440 gives 13,
// stored as -13.
CLogFont LogFontFromCharFormat(const CCharFormat& format)
{
    CLogFont font;
    // Rounded as the font dialog rounds: 180 twips are 12 pixels.
    // Any stored height gives a pixel height that fits; the sum is taken wide.
    font.height = -qint32((qint64(format.height) * LogicalDpi + TwipsPerInch / 2) / TwipsPerInch);
    font.weight = (format.effects & CCharFormat::EffectBold) ? 700 : 400;
    font.italic = (format.effects & CCharFormat::EffectItalic) ? 1 : 0;
    font.underline = (format.effects & CCharFormat::EffectUnderline) ? 1 : 0;
    font.strikeOut = (format.effects & CCharFormat::EffectStrikeOut) ? 1 : 0;
    font.charSet = format.charSet;
    font.outPrecision = 3; // stroke precision, as the dialog sets it for scalable faces
    font.clipPrecision = 2;
    font.quality = 1;
    font.pitchAndFamily = format.pitchAndFamily;
    font.faceName = format.faceName;
    return font;
}

QFont FontFromLogFont(const CLogFont& logFont)
{
    QFont font(logFont.faceName);
    // The low two bits hold the pitch, and 1 means fixed: 49 & 3 is 1, so the default editor font
    // gets the hint.
    if ((logFont.pitchAndFamily & 0x3) == 1)
        font.setStyleHint(QFont::TypeWriter);
    // A damaged height still gives a font that can be drawn.
    if (logFont.height != 0)
        font.setPointSizeF(qBound(1.0, std::abs(double(logFont.height)) * 72.0 / LogicalDpi, 1000.0));
    font.setWeight(logFont.weight >= 600 ? QFont::Bold : QFont::Normal);
    font.setItalic(logFont.italic != 0);
    font.setUnderline(logFont.underline != 0);
    font.setStrikeOut(logFont.strikeOut != 0);
    return font;
}

// An override wins over the palette. The palette needs a QGuiApplication, so in a console program,
// or before the application object exists, the default member values are returned.
CSystemColors CSystemColors::Current()
{
    if (OverriddenColors())
        return *OverriddenColors();
    CSystemColors colors;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QPalette palette = QGuiApplication::palette();
        colors.windowText = FromQColor(palette.color(QPalette::Active, QPalette::Text));
        colors.window = FromQColor(palette.color(QPalette::Active, QPalette::Base));
    }
    return colors;
}

// Passing no value removes the override, and Current reads the palette again. Colours fetched
// earlier are copies and do not change.
void CSystemColors::Override(std::optional<CSystemColors> colors)
{
    OverriddenColors() = colors;
}

// Colours are written with blue in the high byte, so 0xFF0000 is blue and 0x0000FF is red. The
// second value is often the kind itself, but related kinds share a combined mask: 0x4000 and
// 0x8000 both give 0xC000. The match is on the whole number, not on single bits, so an unlisted
// combination such as 3 falls to the default.
CColorKindDefault ColorKindDefault(quint32 kind, const CSystemColors& system)
{
    switch (kind) {
    case 0:
        return { system.windowText, 0 };
    case 1:
    case 8:
    case 16:
        return { 0xFF0000, kind };
    case 2:
        return { 0x000080, 2 };
    case 4:
        return { 0x008000, 4 };
    case 32:
        return { 0x400080, 32 };
    case 128:
        return { 0x000080, 128 };
    case 256:
    case 512:
    case 1024:
    case 2048:
    case 4096:
    case 8192:
        return { 0xFF0000, 0x3F80 };
    case 0x4000:
    case 0x8000:
        return { 0x0000FF, 0xC000 };
    case 0x20000:
        return { 0x008000, 0x20000 };
    case 0x80000:
    case 0x100000:
        return { system.windowText, kind, true };
    case 0x200000:
        return { 0x00FFFF, 0x200000 };
    case 0x400000:
        return { 0x008000, 0x400000 };
    case 0x800000:
        return { 0xFF0000, 0x800000 };
    case 0x10000000:
        return { 0xE8E8E8, 0x10000000 };
    case 0x20000000:
    case 0x40000000:
        return { 0xC8FFFF, kind };
    case 0x78000000:
        return { system.window, 0x78000000 };
    case 0x80000000u:
        return { 0xFAFAC8, 0x80000000u };
    default:
        return { 0xFF0000, 0 };
    }
}

CColorClass::CColorClass(
    QString name, QString text, ColorRef color, quint32 kind, const CLogFont& editorFont, bool systemFont)
    : m_color(color)
    , m_name(std::move(name))
    , m_text(std::move(text))
    , m_kind(kind)
    , m_pendingColor(color)
    , m_systemFont(systemFont)
    , m_logFont(editorFont)
{
}

// Builds the font on first use and keeps it, so constructing a colour class needs no font lookup.
// The reference is good only until SetLogFont, UseSystemFont or AssignValues drops the kept font.
const QFont& CColorClass::Font() const
{
    if (!m_font)
        m_font = m_systemFont ? QFontDatabase::systemFont(QFontDatabase::GeneralFont)
                              : FontFromLogFont(m_logFont);
    return *m_font;
}

// Also leaves system-font mode, since otherwise Font would go on ignoring the new log font.
void CColorClass::SetLogFont(const CLogFont& logFont)
{
    m_logFont = logFont;
    m_systemFont = false;
    m_font.reset();
}

// The log font is kept but not used while this mode is on.
void CColorClass::UseSystemFont()
{
    m_systemFont = true;
    m_font.reset();
}

// Takes over the pending values along with the current ones. The built font is not copied but
// dropped, and the next call to Font makes it from the new settings.
void CColorClass::AssignValues(const CColorClass& other)
{
    m_color = other.m_color;
    m_name = other.m_name;
    m_text = other.m_text;
    m_scriptable = other.m_scriptable;
    m_active = other.m_active;
    m_kind = other.m_kind;
    m_pendingColor = other.m_pendingColor;
    m_pendingScriptable = other.m_pendingScriptable;
    m_systemFont = other.m_systemFont;
    m_logFont = other.m_logFont;
    m_font.reset();
}
