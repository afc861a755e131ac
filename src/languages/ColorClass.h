#pragma once

#include "text/ColorRun.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

// A colour as the stored files hold it: 0x00BBGGRR.
using ColorRef = quint32;

constexpr ColorRef MakeColorRef(int red, int green, int blue) noexcept
{
    return ColorRef(red & 0xFF) | (ColorRef(green & 0xFF) << 8) | (ColorRef(blue & 0xFF) << 16);
}
QColor ToQColor(ColorRef color);
ColorRef FromQColor(const QColor& color);

// A face name longer than this does not fit the stored font records.
constexpr int MaxFaceNameLength = 31;

// A font as the stored files describe it (the fields of a Windows LOGFONT, in
// stored order). Heights are in pixels at 96 dots per inch, negative for a
// character height, as the font dialog produces them.
struct CLogFont {
    qint32 height = 0;
    qint32 width = 0;
    qint32 escapement = 0;
    qint32 orientation = 0;
    qint32 weight = 400;
    quint8 italic = 0;
    quint8 underline = 0;
    quint8 strikeOut = 0;
    quint8 charSet = 0;
    quint8 outPrecision = 0;
    quint8 clipPrecision = 0;
    quint8 quality = 0;
    quint8 pitchAndFamily = 0;
    QString faceName;

    friend bool operator==(const CLogFont&, const CLogFont&) = default;
};

// A font and colour as the rich-text control of the stored files describes it
// (the fields of a CHARFORMAT, in stored order; the structure size is not kept).
struct CCharFormat {
    // Mask bits: bold, italic, underline, strike-out, then size, colour, face.
    static constexpr quint32 MaskBold = 0x1, MaskItalic = 0x2, MaskUnderline = 0x4, MaskStrikeOut = 0x8;
    static constexpr quint32 MaskSize = 0x80000000u, MaskColor = 0x40000000u, MaskFace = 0x20000000u;
    static constexpr quint32 EffectBold = 0x1, EffectItalic = 0x2, EffectUnderline = 0x4,
                             EffectStrikeOut = 0x8;

    quint32 mask = 0;
    quint32 effects = 0;
    qint32 height = 0; // twips
    qint32 offset = 0;
    quint8 charSet = 0;
    quint8 pitchAndFamily = 0;
    ColorRef textColor = 0;
    QString faceName;

    friend bool operator==(const CCharFormat&, const CCharFormat&) = default;
};

// The editor font the program starts with: 9 points of a fixed-pitch face that
// a Debian desktop has, described as the stored records describe it.
CCharFormat DefaultEditorCharFormat(ColorRef windowText);
// What the font dialog makes of a character format.
CLogFont LogFontFromCharFormat(const CCharFormat& format);
QFont FontFromLogFont(const CLogFont& logFont);

// The desktop colours the defaults follow: the text and background colour of
// a window. Tests may fix them.
struct CSystemColors {
    ColorRef windowText = 0x000000;
    ColorRef window = 0xFFFFFF;

    static CSystemColors Current();
    // Fixes the answer of Current() (nothing: follow the desktop palette again).
    static void Override(std::optional<CSystemColors> colors);
};

// What a requested kind gives a new class: its colour, the kind it stores and
// whether it takes the desktop's proportional font instead of the editor font.
struct CColorKindDefault {
    ColorRef color = 0;
    quint32 storedKind = 0;
    bool systemFont = false;
};
CColorKindDefault ColorKindDefault(quint32 requestedKind, const CSystemColors& system);
// Kinds with a bit of 0x78000000, and 0x80000000, colour backgrounds.
constexpr bool IsBackgroundKind(quint32 kind) noexcept
{
    return (kind & 0x78000000u) != 0 || kind == 0x80000000u;
}

// One named colour class: the colour of keywords, comments, strings or of a
// background (window, margin, current line, blocks), with its font and the
// "Scriptable" flag. Classes live in the process-wide CColorClassTable, which
// gives each one a number for the colour runs and never deletes a class while
// the program runs, so runs, keyword maps and scanners may keep referring to
// one. UI thread only.
class CColorClass {
public:
    // A class as the kind table makes it; the font is the editor font given
    // (or the desktop's proportional font for the two panel kinds).
    CColorClass(QString name, QString text, ColorRef color, quint32 kind, const CLogFont& editorFont,
        bool systemFont = false);

    ColorClassId Id() const noexcept { return m_id; }
    // The class font, made from m_logFont on first use.
    const QFont& Font() const;
    void SetLogFont(const CLogFont& logFont);
    // The class takes the desktop's proportional font (the panel text kinds).
    void UseSystemFont();
    const CLogFont& LogFont() const noexcept { return m_logFont; }
    bool UsesSystemFont() const noexcept { return m_systemFont; }
    // Takes every value of `other` (not its number), so that whoever refers to
    // this class sees the new values.
    void AssignValues(const CColorClass& other);

    ColorRef m_color;
    QString m_name; // the table key
    QString m_text; // keyword path "<language>\<file stem>", a built-in's name, or empty
    bool m_scriptable = false;
    bool m_active = false;
    quint32 m_kind;
    ColorRef m_pendingColor;
    bool m_pendingScriptable = false;

private:
    friend class CColorClassTable;

    ColorClassId m_id = 0; // set once when the table takes the class
    bool m_systemFont = false;
    CLogFont m_logFont;
    mutable std::optional<QFont> m_font; // derived from m_logFont; reset when it changes
};
