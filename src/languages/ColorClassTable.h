#pragma once

#include "languages/ColorClass.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

// A font setting kept beside the classes: its description and its character
// format, both stored in SyntaxColors.bin.
struct CFontSetting {
    CLogFont logFont;
    CCharFormat charFormat;
    friend bool operator==(const CFontSetting&, const CFontSetting&) = default;
};

// The classes the painters and scanners use all the time, held directly so
// that painting needs no lookup. Set by DefineBuiltInClasses.
struct CBuiltInClasses {
    CColorClass* lineNumbers = nullptr;
    CColorClass* error = nullptr;
    CColorClass* controlsText = nullptr;
    CColorClass* workspaceText = nullptr;
    CColorClass* plainText = nullptr;
    CColorClass* comment = nullptr;
    CColorClass* lineComment = nullptr;
    CColorClass* attribute = nullptr;
    CColorClass* quotedString = nullptr;
    CColorClass* backgroundMargin = nullptr;
    CColorClass* backgroundWindow = nullptr;
    CColorClass* backgroundCurrentLine = nullptr;
    CColorClass* backgroundScriptBlock = nullptr;
    CColorClass* backgroundBlock = nullptr;
    CColorClass* backgroundBookmark = nullptr;
};

// The program's colour classes by name, with the fonts and selection colours
// saved beside them. Each class gets a number (ColorClassId) for the colour
// runs of the lines: "plain text" and "background window" always have the
// numbers the line store gives new lines. A class once taken is never deleted
// while the table lives: replacing a class copies the new values into the old
// object, and pruning only forgets the name, so a run, a keyword map or a
// scanner never holds a dangling class. One process-wide instance
// (ColorClassTable()); tests make their own. UI thread only.
class CColorClassTable {
public:
    CColorClassTable();
    CColorClassTable(const CColorClassTable&) = delete;
    CColorClassTable& operator=(const CColorClassTable&) = delete;
    ~CColorClassTable();

    // The class stored under the name as given, else under its lower-case form.
    CColorClass* FindColorClass(QStringView name) const;
    // The class of the lower-cased name made active with the text; a new one
    // takes the colour and kind of the kind table. Null only when every class
    // number is taken.
    CColorClass* DefineColorClass(quint32 kind, QStringView name, QStringView text);
    // Stores the class under the name as given. When another class has that
    // name, that object takes the new values and stays (and is returned).
    CColorClass* SetColorClass(std::unique_ptr<CColorClass> colorClass, QStringView name);
    // A class made from the kind table, not yet stored.
    std::unique_ptr<CColorClass> MakeClass(QString name, QString text, quint32 kind) const;
    std::unique_ptr<CColorClass> MakeEmptyClass() const; // colour 0, kind 1, editor font

    // Defines the fifteen built-in classes (keeping what a class already has)
    // and sets the direct references.
    void DefineBuiltInClasses();
    const CBuiltInClasses& BuiltIn() const noexcept { return m_builtIn; }

    CColorClass* ById(ColorClassId id) const noexcept
    {
        return id < m_classes.size() ? m_classes[id].get() : nullptr;
    }
    // The classes the table holds by name, in the order of their numbers.
    std::vector<CColorClass*> Classes() const;
    // Forgets the names of the classes that are not active (the objects stay,
    // so colour runs that use them still resolve).
    void RemoveInactiveClasses();
    int Count() const noexcept { return int(m_byName.size()); }

    // The defaults of the fonts and colours, from the desktop colours.
    void ResetFontsAndColors(const CSystemColors& system);
    // The editor font changed: every class made from the editor font before
    // keeps its own font; new classes take this one.
    const CLogFont& EditorLogFont() const noexcept { return m_editorFont.logFont; }

    CFontSetting m_outputFont;
    CFontSetting m_editorFont;
    CFontSetting m_printerFont;
    ColorRef m_rememberedWindowText = 0;
    ColorRef m_selectedTextColor = 0;
    ColorRef m_highlightColor = 0;

private:
    ColorClassId TakeId(QStringView name);

    std::vector<std::unique_ptr<CColorClass>> m_classes; // index = class number; 0 is none
    QHash<QString, CColorClass*> m_byName;
    CBuiltInClasses m_builtIn;
};

// The program's table.
CColorClassTable& ColorClassTable();
// The built-in classes of the program's table (defined on first use when the
// settings have not loaded yet), for scanners and painters.
const CBuiltInClasses& BuiltInColorClasses();
