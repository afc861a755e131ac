#pragma once

#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

class CCustomMetaTag;
class CScanSite;

// A colour a script gives: the class name and how many characters it covers.
struct CColorAssociation {
    QString className;
    int length = 0;
};

// What a script answered to a colouring question. `None` stands for every
// answer that leaves the word to the keyword map: no script, a failed call,
// an empty, null or error value, or a value of another kind.
struct CSyntaxColorAnswer {
    enum class Kind { None, MetaTag, Association, Array };
    Kind kind = Kind::None;
    std::shared_ptr<CCustomMetaTag> metaTag; // for MetaTag
    std::vector<CColorAssociation> colors; // one for Association, the elements for Array
};

// A script's custom meta tag as the scanners see it: a region whose colouring
// its handler objects decide. The script objects layer implements it over the
// script's handler objects. UI thread only.
class CCustomMetaTag {
public:
    virtual ~CCustomMetaTag() = default;
    virtual bool IsSymmetric() const = 0;
    // The colouring handler: called with the meta tag, the editor's script
    // object, the find data (line, start character) and the line's text.
    virtual bool HasColorHandler() const = 0;
    virtual CSyntaxColorAnswer InvokeColorHandler(
        CScanSite* editor, int lineNumber, int startChar, QStringView lineText)
        = 0;
    // The second handler, asked for indentation with two empty arguments.
    virtual bool HasIndentHandler() const = 0;
    virtual void InvokeIndentHandler() = 0;
};

// The "\onSyntaxColor.script" of a document template: asked for every word a
// keyword expression matched. The script objects layer implements it (it
// checks that the script exists and scripting runs at each call).
class CSyntaxColorHook {
public:
    virtual ~CSyntaxColorHook() = default;
    virtual CSyntaxColorAnswer OnSyntaxColor(
        CScanSite* editor, QStringView word, int lineNumber, int startChar, QStringView lineText)
        = 0;
};
