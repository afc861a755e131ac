#pragma once

// The fixture of the editor-object tests: a main window with the document
// manager and the program's links opens real files, and real .script files
// in JScript and VBScript reach the editors through the Host, writing what
// they saw into the global "log".

#include "FrameTestSupport.h"
#include "ObjectsTestSupport.h"
#include "base/DocumentRequestRecords.h"
#include "base/FolderLayout.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/ScriptArguments.h"
#include "documents/BuiltInTemplates.h"
#include "documents/DocManager.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/SourceDoc.h"
#include "documents/UndoHistory.h"
#include "editor/SourceEdit.h"
#include "languages/ColorClassTable.h"
#include "mainframe/WindowPlacement.h"
#include "platform/MessageBox.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptingStartup.h"
#include "scripting/objects/ScriptObjects.h"
#include "scripting/objects/editor/Editor.h"
#include "scripting/objects/editor/Lines.h"
#include "scripting/objects/host/Host.h"
#include "scripting/objects/markers/Block.h"
#include "scripting/objects/markers/Bookmark.h"
#include "scripting/objects/values/ScriptGlobals.h"
#include "support/TestSupport.h"
#include "text/TextLine.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

// The tests that include this are written against these names.
using namespace Qt::StringLiterals;
using namespace platform;

class EditorObjects : public MainFrameFixture {
protected:
    EditorObjects()
    {
        SetMessageBoxAnswerer([](const QString&, unsigned, const QString&) { return IDNO; });
        CFolderLayout layout = CFolderLayout::Current();
        m_previous = layout;
        layout.data = m_dir.filePath(u"Data"_s);
        layout.tools = m_dir.filePath(u"Tools"_s);
        CFolderLayout::Publish(layout);
        RegisterScriptEngines();
        RegisterScriptObjects();
        // The documents are coloured in the colour classes the program starts with.
        ColorClassTable().DefineBuiltInClasses();
        m_manager = std::make_unique<CLanternDocManager>();
        CreateBuiltInTemplates(*m_manager);
        m_frame->ActivateFrame(CWindowPlacement::SW_SHOWNORMAL);
    }
    ~EditorObjects() override
    {
        DeleteAllScriptCacheEntries();
        FreeScriptObjectTables();
        m_manager->CloseDocuments(true);
        m_manager.reset();
        MessageHub::PumpPending();
        CFolderLayout::Publish(m_previous);
        SetMessageBoxAnswerer(nullptr);
    }

    QString PathOf(const QString& name) const { return m_dir.filePath(name); }
    // The file or folder below the shipped Tools folder, copied to the test's.
    void CopyShippedScripts(const QString& relative)
    {
        const QString shipped = testsupport::SourceDir() + u"/data/Tools/"_s;
        QStringList files { shipped + relative };
        if (QFileInfo(files.front()).isDir()) {
            files.clear();
            for (QDirIterator each(shipped + relative, QDir::Files, QDirIterator::Subdirectories);
                 each.hasNext();)
                files << each.next();
        }
        for (const QString& file : std::as_const(files)) {
            QFile source(file);
            ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << file.toStdString();
            testsupport::WriteFile(PathOf(u"Tools/"_s + file.mid(shipped.size())), source.readAll());
        }
    }

    CSourceDoc* OpenFile(const QString& name, const QByteArray& text)
    {
        testsupport::WriteFile(PathOf(name), text);
        COpenOptions options;
        const QString path = PathOf(name);
        return dynamic_cast<CSourceDoc*>(reinterpret_cast<CDocument*>(
            SendMainFrameMessage(WM_IDE_OPEN_FILE, WParam(&options), LParam(&path))));
    }
    static CSourceEdit* ViewOf(CSourceDoc* document)
    {
        return document ? dynamic_cast<CSourceEdit*>(document->FirstView()) : nullptr;
    }

    // Runs the script text as a file of the language on the calling thread; the log it wrote.
    QString Run(const QString& language, const QString& body)
    {
        const QString path = PathOf(u"test%1.script"_s.arg(++m_scripts));
        testsupport::WriteFile(
            path, (u"!!script language = "_s + language + u"\n"_s + body + u"\n!!/script\n"_s).toUtf8());
        auto site = RunScript(path);
        return TakeLog();
    }
    static QString JScript(const QString& body)
    {
        return u"function log(s) { setGlobal(\"log\", getGlobal(\"log\", \"\") + s + \"\\n\"); }\n"
               u"function attempt(f) { try { return String(f()); } catch (e) { return \"error \" + (e.number & 0xFFFF) + \": \" + e.description; } }\n"_s
            + body;
    }
    static QString VBScript(const QString& body)
    {
        return u"Sub Log(s)\n    setGlobal \"log\", getGlobal(\"log\", \"\") & s & vbLf\nEnd Sub\n"_s + body;
    }

    // Runs the body as the DoCommand function of a command script, as the
    // program runs a script command (its edits collect in one undo group).
    QString RunCommand(const QString& language, const QString& helpers, const QString& body)
    {
        const QString path = PathOf(u"command%1.script"_s.arg(++m_scripts));
        const QString function = language == u"VBScript"_s
            ? u"Sub DoCommand(id, data)\n"_s + body + u"\nEnd Sub\n"_s
            : u"function DoCommand(id, data) {\n"_s + body + u"\n}\n"_s;
        testsupport::WriteFile(path,
            (u"!!script language = "_s + language + u"\n"_s + helpers + function + u"!!/script\n"_s)
                .toUtf8());
        EXPECT_TRUE(RunDoCommand(path, 1));
        return TakeLog();
    }
    static QString JScriptHelpers() { return JScript(QString()); }
    static QString VBScriptHelpers() { return VBScript(QString()); }

    CFolderLayout m_previous;
    std::unique_ptr<CLanternDocManager> m_manager;
    int m_scripts = 0;
};

// Points a document kind's event scripts at a folder of the test for as
// long as it lives.
class KindScripts {
public:
    KindScripts(CSourceEdit& view, const QString& folder)
        : m_kind(view.EditorTemplate())
        , m_folder(folder)
    {
        m_previous = m_kind->EventFolder();
        m_kind->SetEventFolder(folder);
    }
    ~KindScripts() { m_kind->SetEventFolder(m_previous); }
    void Write(const QString& name, const QString& script) const
    {
        testsupport::WriteFile(
            m_folder + u'/' + name, (u"!!script\n"_s + script + u"\n!!/script\n"_s).toUtf8());
    }

private:
    CEditorMultiDocTemplate* m_kind;
    QString m_folder;
    QString m_previous;
};
