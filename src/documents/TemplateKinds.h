#pragma once

#include "documents/EditorMultiDocTemplate.h"

#include <QStringList>
#include <functional>

// The template kinds that change single operations of the editor template,
// the project template, and the record with which scripts define new kinds.
// UI thread only.

// HTML source files: no string escape, no quote colouring; ".htm" is only a
// weak match so that another kind may claim it.
class CHtmlMultiDocTemplate : public CEditorMultiDocTemplate {
public:
    explicit CHtmlMultiDocTemplate(const ResourceForm& form);
    Confidence MatchDocType(const QString& path, CDocument*& document) override;
    QIcon GetDocumentIcon() override;
};

// Output-panel files: left out of File New and of the save and close loops.
class COutputMultiDocTemplate : public CEditorMultiDocTemplate {
public:
    using CEditorMultiDocTemplate::CEditorMultiDocTemplate;
};

// Pages shown in the browser view and the visual editor; asked only by the
// web-view open route.
class CWebBrowserMultiDocTemplate : public CEditorMultiDocTemplate {
public:
    CWebBrowserMultiDocTemplate(int resourceId, const QString& documentClass, const QString& frameClass,
        const QString& viewClass, const QString& extension, bool offerInFileNew);
    CDocument* OpenDocumentFileEx(const QString& path, CShowOptions show) override;
};

// The program's own page-viewer kinds, in the order they were made: 0 serves
// the help view, 1 the pages opened as documents; none when there is no such
// kind (the browser library is missing). Kinds that scripts define as
// "browser" are not among them.
CWebBrowserMultiDocTemplate* PageViewerTemplate(int which);

// Kinds whose editor is a web page (the template keeps the page). The
// kind's files are known by the extension its definition names, as those of
// every other kind are.
class CWebEditMultiDocTemplate : public CEditorMultiDocTemplate {
public:
    CWebEditMultiDocTemplate(int resourceId, const QString& documentClass, const QString& frameClass,
        const QString& viewClass, const QString& kindName, const QString& filterName,
        const QString& filterExtension, const QString& page, bool offerInFileNew, const QString& folderName);
    const QString& Page() const noexcept { return m_page; }

private:
    QString m_page;
};

// Script-defined kinds shown in the help-index viewer.
class CBrowserFileMultiDocTemplate : public CWebBrowserMultiDocTemplate {
public:
    CBrowserFileMultiDocTemplate(const ExplicitForm& form);
};

// Script-defined kinds handed to another program: never a document.
class CShellFileMultiDocTemplate : public CEditorMultiDocTemplate {
public:
    CShellFileMultiDocTemplate(int resourceId, const QString& documentClass, const QString& frameClass,
        const QString& viewClass, const QString& kindName, const QString& filterName,
        const QString& filterExtension, bool offerInFileNew, const QString& command);
    // Starts the program for the file; always null.
    CDocument* OpenDocumentFileEx(const QString& path, CShowOptions show) override;

    // The program and its arguments for a file: the command split into words
    // the way a shell would split it, without running one, each "%1" replaced
    // by the path literally (so the path is always one argument of its own).
    // Empty when the command names no program. The program is started without
    // waiting; tests replace the starter.
    static QStringList CommandLineFor(const QString& command, const QString& path);
    using Starter = std::function<bool(const QString& program, const QStringList& arguments)>;
    static void SetStarter(Starter starter);

    const QString& Command() const noexcept { return m_command; }

private:
    QString m_command;
};

// The project template: its documents are the workspace's projects.
class CWorkspaceTemplate : public CMultiDocTemplate {
public:
    CWorkspaceTemplate();
};

// A new kind as scripts and the template-file kinds ask for it.
struct CDocTypeDefinition {
    QString kindName;
    QString documentName; // for shell kinds: the verb
    QString filterName;
    QString filterExtension;
    QString baseKind;
    QString definitionName;
    int offerInFileNew = 1;
    QString folderName; // for shell kinds: the command
    int resourceId = 0; // 0 means 280
};

// A smart-key handler as scripts register it: for every editor kind (an
// empty file type or one with "*") or for the kind of one file type, the
// script that runs when the event string is typed, its title, its switch
// and its delay in milliseconds (0: at once).
struct CSmartKeyHandlerRecord {
    QString fileType;
    QString eventString;
    QString handlerPath;
    QString title;
    bool active = true;
    int number = 0;
};
