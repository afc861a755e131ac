#pragma once

#include "documents/EditorMultiDocTemplate.h"

#include <QString>

// Companion kinds for CAL templates: files whose extension is a kind's
// extension followed by "-template" (".html-template") are generator
// templates, edited with the editor of the kind they derive from and carrying
// the "Generator" keyword classes. UI thread only.

// A document kind as the companion needs it.
struct CCalSourceKind {
    QString fileNewName; // "HTML file"
    QString filterExtension; // ".html"
    QString defaultExtension; // may be empty
    QString kindText;
};

// The request that defines a companion kind (WM_IDE_DEFINE_DOCUMENT_TYPE).
struct CalTemplateKindRecord {
    QString displayName; // "HTML CAL Template file"
    QString typeName; // "html Template"
    QString extension; // ".html-template"
    QString extension2; // the same
    QString baseExtension; // chooses the editor class
    QString baseKindText;
    int flag = 1;
    QString eventFolder; // "CAL Template file"
    int resourceId = CalTemplateKindResource;
};

CalTemplateKindRecord MakeCalTemplateKindRecord(const CCalSourceKind& source);
// The VelocityTagRules text of a companion kind: its directive characters.
QString CalCompanionDirectiveChars();

// What the companion lookup needs of the document manager and main window;
// the document templates implement it for their own template type.
template <class Template> class CCalTemplateSite {
public:
    virtual ~CCalTemplateSite() = default;
    // Only templates of editable kinds have companions.
    virtual bool IsEditorTemplate(Template* source) = 0;
    virtual CCalSourceKind SourceKind(Template* source) = 0;
    virtual Template* FindTemplateForExtension(const QString& extension) = 0;
    // Sends the definition to the main window; false without one.
    virtual bool DefineDocumentType(const CalTemplateKindRecord& record) = 0;
    // A new companion: not offered for new files, its directive characters
    // (CalCompanionDirectiveChars) and the "Generator" keyword classes loaded
    // into its keyword map with case kept.
    virtual void SetUpCompanion(Template* companion) = 0;
    // Makes the desktop open files of the extension (without its dot) here,
    // unless some program already handles them (RegisterCalFileType).
    virtual void RegisterFileType(const QString& extension, const QString& displayName) = 0;
};

// The companion kind of a template, defined on first use; the template itself
// when it has none or the companion cannot be defined.
template <class Template>
Template* GetCalTemplateDocTemplate(Template* source, CCalTemplateSite<Template>& site)
{
    if (!source || !site.IsEditorTemplate(source))
        return source;
    const CalTemplateKindRecord record = MakeCalTemplateKindRecord(site.SourceKind(source));
    if (Template* existing = site.FindTemplateForExtension(record.extension))
        return existing;
    if (!site.DefineDocumentType(record))
        return source;
    Template* companion = site.FindTemplateForExtension(record.extension);
    if (!companion)
        return source;
    site.SetUpCompanion(companion);
    const QString& extension = record.extension;
    site.RegisterFileType(extension.startsWith(u'.') ? extension.mid(1) : extension, record.displayName);
    return companion;
}
