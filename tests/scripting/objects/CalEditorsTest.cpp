// CAL templates in their editors, against a real main window: a context
// opens a new companion template (defined once, with the "Generator" words,
// made known to the desktop), an opened template file gets that kind too,
// previewGenerator runs the shipped generator library on a template editor
// into an output editor, and the template windows' Generator menu previews
// and generates as a user asks.

#include "EditorObjectsFixture.h"
#include "base/OutputWriter.h"
#include "editor/EditorRequests.h"
#include "languages/KeywordMap.h"
#include "languages/TemplateLanguage.h"
#include "scripting/objects/application/Application.h"
#include "scripting/objects/cal/CalContext.h"
#include "scripting/objects/links/ScriptUiLink.h"
#include "scripting/ui/ScriptUi.h"
#include "tools/OutputEdit.h"
#include "tools/OutputSink.h"
#include "tools/OutputTabPanel.h"

#include <QFileDialog>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

class CalEditors : public EditorObjects {
protected:
    CalEditors()
        : m_previousDataHome(qgetenv("XDG_DATA_HOME"))
    {
        // The desktop registration goes to a data folder of the test's own.
        qputenv("XDG_DATA_HOME", QFile::encodeName(PathOf(u"share"_s)));
        testsupport::WriteFile(PathOf(u"Tools/Data/Keywords/Generator/commands.data"_s), "#foreach\n#end\n");
    }
    ~CalEditors() override
    {
        if (m_previousDataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_previousDataHome);
    }

    static QString DocumentText(CSourceDoc& document)
    {
        QStringList lines;
        for (int i = 0; i <= document.TextModel().LineIndex().LastLine(); ++i)
            lines << document.TextModel().GetLine(i)->Text();
        return lines.join(u'\n');
    }

    // Opens site/<name>.html-template with the text and an output editor of
    // site/<name>.html, and previews the shipped generator from one into the
    // other; the output document, or null when an editor did not open.
    CSourceDoc* Preview(const QString& name, const char* templateText)
    {
        CSourceDoc* source = OpenFile(u"site/"_s + name + u".html-template"_s, templateText);
        CSourceDoc* output = OpenFile(u"site/"_s + name + u".html"_s, "old text\n");
        if (!source || !output)
            return nullptr;
        const Variant sourceEditor(DispatchPtr(EditorObjectOfView(ViewOf(source)).get()));
        const Variant outputEditor(DispatchPtr(EditorObjectOfView(ViewOf(output)).get()));
        DispatchRef<CXApplication> application(new CXApplication);
        application->PreviewGenerator(
            sourceEditor, outputEditor, Variant(PathOf(u"Tools/Library/CAL/Generator.script"_s)), Variant());
        return output;
    }

    QString OutputPanelText() const { return m_frame->OutputPanel()->Sink()->GetEdit()->Text(); }

    QByteArray m_previousDataHome;
};

// The document of the window that opened last: newTemplateFile activates it.
CSourceDoc* ActiveDocument(const Variant& editor)
{
    if (editor.Resolved().BaseType() != VT_DISPATCH)
        return nullptr;
    auto* view = reinterpret_cast<CDocumentView*>(SendMainFrameMessage(WM_IDE_GET_ACTIVE_VIEW));
    auto* source = dynamic_cast<CSourceEdit*>(view);
    return source ? source->Document() : nullptr;
}

} // namespace

TEST_F(CalEditors, NewTemplateFileOpensTheCompanionKindOfTheFileType)
{
    DispatchRef<CXCALContext> context(new CXCALContext(QString()));
    const Variant named = context->NewTemplateFile(u".html"_s, Variant(m_dir.path()), Variant(u"page"_s));
    ASSERT_FALSE(named.IsEmpty()) << "the file is created when missing";
    CSourceDoc* document = ActiveDocument(named);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetPathName(), PathOf(u"page.html-template"_s));
    auto* kind = dynamic_cast<const CEditorMultiDocTemplate*>(document->GetDocTemplate());
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->FilterExtension(), u".html-template"_s);
    EXPECT_FALSE(kind->isPublic);
    EXPECT_EQ(kind->templateLanguageRules, u"#$\\"_s);
    EXPECT_NE(KindKeywords(kind->kindName)->Find(u"#foreach"), nullptr) << "the Generator words";
    const QString desktopEntry = PathOf(u"share/applications/tavelin-html-template.desktop"_s);
    EXPECT_TRUE(
        testsupport::ReadFile(desktopEntry).contains("MimeType=application/x-tavelin-html-template;"));

    // Without a folder the new template is untitled; its kind is not defined again.
    const Variant untitled = context->NewTemplateFile(u".html"_s, Variant(), Variant());
    CSourceDoc* second = ActiveDocument(untitled);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetDocTemplate(), kind);
    EXPECT_EQ(second->GetTitle(), u"html Template"_s);
    EXPECT_TRUE(second->GetPathName().isEmpty());

    EXPECT_TRUE(context->NewTemplateFile(u".no-such-kind"_s, Variant(), Variant()).IsEmpty());
}

// A "-template" file opened as any file is (File Open, the command line, the
// workspace all open through the document manager) is edited as its kind's
// CAL template kind, made the first time one is opened.
TEST_F(CalEditors, AnOpenedTemplateFileGetsItsKindsCalTemplateKind)
{
    CSourceDoc* document = OpenFile(u"site/page.html-template"_s, "<h1>$.title</h1>\n");
    ASSERT_NE(document, nullptr);
    auto* kind = dynamic_cast<const CEditorMultiDocTemplate*>(document->GetDocTemplate());
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->FilterExtension(), u".html-template"_s);
    EXPECT_EQ(kind->templateLanguageRules, u"#$\\"_s);
    EXPECT_NE(KindKeywords(kind->kindName)->Find(u"#foreach"), nullptr) << "the Generator words";

    CSourceDoc* second = OpenFile(u"site/other.html-template"_s, "text\n");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetDocTemplate(), kind) << "one kind for every such file";

    // A suffix on an extension no kind has defines nothing.
    OpenFile(u"site/notes.nokind-template"_s, "text\n");
    EXPECT_EQ(m_manager->TemplateForExtension(u".nokind-template"_s), nullptr);
}

TEST_F(CalEditors, PreviewGeneratorWritesThePageIntoTheOutputEditor)
{
    CopyShippedScripts(u"Library/CAL"_s);
    CSourceDoc* output = Preview(u"page"_s, "#set($.title = Hello)\n<h1>$.title</h1>\n");
    ASSERT_NE(output, nullptr);
    // The generator runs on a worker thread of its own site.
    EXPECT_TRUE(QTest::qWaitFor([&] { return DocumentText(*output).contains(u"<h1>Hello</h1>"_s); }, 20000))
        << DocumentText(*output).toStdString();
    EXPECT_TRUE(QFile::exists(PathOf(u"site/Scripts/page.html-template.script"_s)));
}

// A generator that throws a plain value names the template's line and the
// program's line, each report on a line of its own in the output panel; the
// template's comes first, so the next error leads into the template, not
// into the program made from it.
TEST_F(CalEditors, AThrowingGeneratorNamesTheTemplateLineFirstInTheOutputPanel)
{
    CopyShippedScripts(u"Library/CAL"_s);
    ASSERT_NE(Preview(u"throws"_s, "first\n#{ ${ throw \"stop\"; } }\n"), nullptr);
    const QString templateReport
        = u"throws.html-template\" Line 2: Error in the template: Exception thrown and not caught"_s;
    const QString programReport = u": Script Error: Exception thrown and not caught"_s;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return OutputPanelText().contains(templateReport) && OutputPanelText().contains(programReport);
        },
        20000))
        << OutputPanelText().toStdString();
    const QStringList lines = OutputPanelText().split(u'\n');
    const auto templateLine = std::find_if(lines.begin(), lines.end(),
        [&](const QString& line) { return line.startsWith(u"File \""_s) && line.endsWith(templateReport); });
    const auto programLine = std::find_if(lines.begin(), lines.end(), [&](const QString& line) {
        return line.startsWith(u"File \""_s) && line.contains(u"throws.html-template.script\" Line "_s)
            && line.endsWith(programReport);
    });
    ASSERT_NE(templateLine, lines.end()) << OutputPanelText().toStdString();
    ASSERT_NE(programLine, lines.end()) << OutputPanelText().toStdString();
    EXPECT_LT(templateLine - lines.begin(), programLine - lines.begin()) << OutputPanelText().toStdString();
}

// A program whose file is open in an editor is written into that editor,
// which saves it, so the editor and the file both hold the new program.
TEST_F(CalEditors, AProgramOpenInAnEditorIsWrittenThere)
{
    testsupport::WriteFile(PathOf(u"site/page.html-template"_s), "<h1>Hello</h1>\n");
    CSourceDoc* program = OpenFile(u"site/Scripts/page.html-template.script"_s, "stale program\n");
    ASSERT_NE(program, nullptr);

    DispatchRef<CXCALContext> context(new CXCALContext(QString()));
    ASSERT_EQ(context->EnsureCompiled(PathOf(u"site/page.html-template"_s), true),
        PathOf(u"site/Scripts/page.html-template.script"_s));
    const QString shown = DocumentText(*program);
    EXPECT_TRUE(shown.startsWith(u"!!Script"_s)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u"gContext.appendOutput(\"<h1>Hello</h1>\\n\", -3);"_s))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains(u"stale"_s));
    EXPECT_FALSE(program->IsModified());
    const QString saved
        = QString::fromUtf8(testsupport::ReadFile(PathOf(u"site/Scripts/page.html-template.script"_s)));
    EXPECT_EQ(saved.split(u"\r\n"_s).join(u'\n').trimmed(), shown.trimmed());
}

namespace {

// A template's window as a user has it: the shipped Generator menu and its
// commands over a template opened from its file.
class CalTemplateWindows : public CalEditors {
protected:
    CalTemplateWindows()
    {
        CopyShippedScripts(u"Library/CAL"_s);
        CopyShippedScripts(u"EventHandlers/CAL Template file"_s);
        // The commands build menus and ask for files as in the program.
        m_uiMembers = SetScriptUiMembers(nullptr);
        SetScriptUiMembers(m_uiMembers);
        RegisterScriptUi();
        // The desktop's icon themes as the program sees them on a desktop (the
        // offscreen platform knows none), with the fallback the program names.
        QIcon::setThemeSearchPaths({ u"/usr/share/icons"_s });
        QIcon::setThemeName(u"hicolor"_s);
        QIcon::setFallbackThemeName(u"Adwaita"_s);
    }
    ~CalTemplateWindows() override
    {
        SetScriptUiMembers(m_uiMembers);
        QIcon::setThemeSearchPaths(m_iconPaths);
        QIcon::setThemeName(m_iconTheme);
        QIcon::setFallbackThemeName(m_fallbackIcons);
    }

    // The template's window made active as a user makes it, with its kind's menus in the bar.
    CSourceDoc* OpenTemplate(const QString& name, const QByteArray& text)
    {
        CSourceDoc* document = OpenFile(name, text);
        if (document)
            ActivateWindowOf(*document);
        return document;
    }
    void ActivateWindowOf(CSourceDoc& document)
    {
        m_frame->DocumentArea()->setActiveSubWindow(dynamic_cast<QMdiSubWindow*>(document.FirstFrame()));
        QApplication::processEvents();
    }
    // The item of the Generator menu that the bar shows now; null when none.
    QAction* GeneratorItem(const QString& label) const
    {
        QMenu* generator = TopMenu(u"&Generator"_s);
        if (!generator)
            return nullptr;
        OpenMenu(generator);
        for (QAction* item : generator->actions()) {
            if (item->text() == label)
                return item;
        }
        return nullptr;
    }
    CSourceDoc* ActiveSourceDocument() const
    {
        auto* view = reinterpret_cast<CDocumentView*>(SendMainFrameMessage(WM_IDE_GET_ACTIVE_VIEW));
        auto* source = dynamic_cast<CSourceEdit*>(view);
        return source ? source->Document() : nullptr;
    }
    // The line of the output panel that holds the text, or -1.
    int OutputLineWith(const QString& text) const
    {
        const QStringList lines = OutputPanelText().split(u'\n');
        for (int line = 0; line < lines.size(); ++line) {
            if (lines[line].contains(text))
                return line;
        }
        return -1;
    }

    IScriptUiMembers* m_uiMembers = nullptr;
    const QStringList m_iconPaths = QIcon::themeSearchPaths();
    const QString m_iconTheme = QIcon::themeName();
    const QString m_fallbackIcons = QIcon::fallbackThemeName();
};

const char TableTemplate[] = "## A table of rows.\n"
                             "#set($.title = Prices)\n"
                             "#{ ${$.rows = [\"Tea\", \"Cake\"]} }\n"
                             "<h1>$.title</h1>\n"
                             "#foreach ($i in $.rows inc)\n"
                             "<p>${$.rows[i]}</p>\n"
                             "#end\n";
const char TablePage[] = "<h1>Prices</h1>\n<p>Tea</p>\n<p>Cake</p>\n";

} // namespace

// The menu bar of a template's window has the Generator menu; Generate saves
// the template and writes what it makes into the file its name gives, which
// then opens; Preview shows it in a new editor; Generate To... writes into
// the file the user chooses.
TEST_F(CalTemplateWindows, TheGeneratorMenuPreviewsAndGeneratesTheTemplate)
{
    CSourceDoc* source = OpenTemplate(u"site/page.html-template"_s, "old text\n");
    ASSERT_NE(source, nullptr);
    ASSERT_NE(GeneratorItem(u"&Preview"_s), nullptr);
    ASSERT_NE(GeneratorItem(u"Generate &To..."_s), nullptr);
    QAction* generate = GeneratorItem(u"&Generate"_s);
    ASSERT_NE(generate, nullptr);

    // What the editor holds is generated, not what the file held.
    // The editor's last line is the one after the text's last line break.
    CEditorRequests(*ViewOf(source))
        .AppendText(AppendMode::ReplaceAll, QString::fromUtf8(TableTemplate).chopped(1));
    ASSERT_TRUE(source->IsModified());
    generate->trigger();
    EXPECT_FALSE(source->IsModified()) << "the template was saved first";
    EXPECT_EQ(testsupport::ReadFile(PathOf(u"site/page.html"_s)).toStdString(), TablePage);
    CSourceDoc* page = ActiveSourceDocument();
    ASSERT_NE(page, nullptr) << "the generated file opens";
    EXPECT_EQ(page->GetPathName(), PathOf(u"site/page.html"_s));
    EXPECT_GE(OutputLineWith(u"Generated "_s + PathOf(u"site/page.html"_s)), 0);

    // Generated again, the open page shows its new text.
    ActivateWindowOf(*source);
    CEditorRequests(*ViewOf(source)).AppendText(AppendMode::ReplaceAll, u"new page"_s);
    GeneratorItem(u"&Generate"_s)->trigger();
    EXPECT_EQ(ActiveSourceDocument(), page);
    EXPECT_EQ(DocumentText(*page), u"new page"_s);
    EXPECT_FALSE(page->IsModified());
    CEditorRequests(*ViewOf(source))
        .AppendText(AppendMode::ReplaceAll, QString::fromUtf8(TableTemplate).chopped(1));

    ActivateWindowOf(*source);
    GeneratorItem(u"&Preview"_s)->trigger();
    CSourceDoc* preview = ActiveSourceDocument();
    ASSERT_NE(preview, nullptr);
    EXPECT_NE(preview, source);
    EXPECT_TRUE(preview->GetPathName().isEmpty()) << "the preview is a new editor";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return DocumentText(*preview) == u"<h1>Prices</h1>\n<p>Tea</p>\n<p>Cake</p>\n"_s; }, 20000))
        << DocumentText(*preview).toStdString();

    ActivateWindowOf(*source);
    const QString chosen = PathOf(u"site/chosen.html"_s);
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(chosen);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    GeneratorItem(u"Generate &To..."_s)->trigger();
    EXPECT_EQ(testsupport::ReadFile(chosen).toStdString(), TablePage);
}

// A mistake in a template is reported in the output panel with the
// template's file and line, and that line leads back into the template.
TEST_F(CalTemplateWindows, AnErrorLeadsFromTheOutputPanelToTheTemplateLine)
{
    CSourceDoc* source
        = OpenTemplate(u"site/wrong.html-template"_s, "first\nsecond\n#foreach ($i $.rows)\n#end\n");
    ASSERT_NE(source, nullptr);
    QAction* generate = GeneratorItem(u"&Generate"_s);
    ASSERT_NE(generate, nullptr);
    generate->trigger();
    const int reported
        = OutputLineWith(u"File \""_s + PathOf(u"site/wrong.html-template"_s) + u"\" Line 3: "_s);
    ASSERT_GE(reported, 0) << OutputPanelText().toStdString();

    m_frame->DocumentArea()->setActiveSubWindow(nullptr);
    ASSERT_TRUE(m_frame->OutputPanel()->Sink()->GetEdit()->ShowReferenceAt(reported));
    QApplication::processEvents();
    EXPECT_EQ(ActiveSourceDocument(), source);
    EXPECT_EQ(ViewOf(source)->SelStart().m_row, 2);
}

// The report of a mistake comes forward in the output panel, also when
// another output tab was in front; the next error from the top of the
// output leads to the template's line, also for a mistake that shows only
// when the program made from the template runs.
TEST_F(CalTemplateWindows, AnErrorComesForwardAndTheNextErrorLeadsIntoTheTemplate)
{
    const struct {
        const char* text;
        int row;
    } templates[] = {
        { "first\nsecond\n#foreach ($i $.rows)\n#end\n", 2 },
        { "first\n#{ ${ throw \"stop\"; } }\n", 1 },
    };
    COutputTabPanel* panel = m_frame->OutputPanel();
    COutputEdit* results = panel->Sink()->GetEdit();
    COutputEdit* build = panel->FindOrCreateTab(u"Build"_s);
    int n = 0;
    for (const auto& [text, row] : templates) {
        const QString name = u"site/wrong%1.html-template"_s.arg(++n);
        SCOPED_TRACE(name.toStdString());
        CSourceDoc* source = OpenTemplate(name, text);
        ASSERT_NE(source, nullptr);
        ClearOutputText();
        panel->ActivateOutputWindow(false, build);
        QAction* generate = GeneratorItem(u"&Generate"_s);
        ASSERT_NE(generate, nullptr);
        generate->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(panel->IsActiveTabWindow(results)) << OutputPanelText().toStdString();

        m_frame->DocumentArea()->setActiveSubWindow(nullptr);
        results->SetCaretLine(0, 0, CaretScroll::Keep);
        EXPECT_TRUE(results->GoToError(true)) << OutputPanelText().toStdString();
        QApplication::processEvents();
        EXPECT_EQ(ActiveSourceDocument(), source) << OutputPanelText().toStdString();
        EXPECT_EQ(ViewOf(source)->SelStart().m_row, row);
    }
}

// Generate on a template that fails, as it is compiled or as its program
// runs, says so instead of "Generated": the file its name gives keeps its
// text and does not open. Asked again with the template unchanged, it fails
// again with the same error.
TEST_F(CalTemplateWindows, GenerateLeavesTheFileAsItWasWhenTheTemplateFails)
{
    const struct {
        const char* name;
        const char* text;
        const char* error;
    } templates[] = {
        { "compile", "first\n#foreach ($i $.rows)\n#end\n", "\" Line 2: Missing 'in' keyword" },
        { "run", "first\n#{ ${ throw \"stop\"; } }\nlast\n", "\" Line 2: Error in the template" },
    };
    for (const auto& [name, text, error] : templates) {
        SCOPED_TRACE(name);
        const QString page = PathOf(u"site/"_s + QString::fromUtf8(name) + u".html"_s);
        testsupport::WriteFile(page, "kept page\n");
        CSourceDoc* source = OpenTemplate(u"site/"_s + QString::fromUtf8(name) + u".html-template"_s, text);
        ASSERT_NE(source, nullptr);
        for (int round = 0; round < 2; ++round) {
            ClearOutputText();
            ActivateWindowOf(*source);
            QAction* generate = GeneratorItem(u"&Generate"_s);
            ASSERT_NE(generate, nullptr);
            generate->trigger();
            QApplication::processEvents();
            EXPECT_GE(OutputLineWith(QString::fromUtf8(error)), 0)
                << round << OutputPanelText().toStdString();
            EXPECT_LT(OutputLineWith(u"Generated "_s), 0) << round << OutputPanelText().toStdString();
            EXPECT_GE(OutputLineWith(u"File "_s + page + u" was not written: the template failed"_s), 0)
                << round << OutputPanelText().toStdString();
            EXPECT_EQ(testsupport::ReadFile(page).toStdString(), "kept page\n") << round;
            EXPECT_EQ(ActiveSourceDocument(), source) << round << ": the page does not open";
        }
    }
}

// A preview whose template fails before it makes any text leaves no empty
// window behind; a preview that made text is not a change of the user's, so
// closing it asks nothing.
TEST_F(CalTemplateWindows, PreviewLeavesNoEmptyWindowAndClosesWithoutAsking)
{
    CSourceDoc* wrong = OpenTemplate(u"site/early.html-template"_s, "#foreach ($i $.rows)\n#end\n");
    ASSERT_NE(wrong, nullptr);
    const int windows = int(m_frame->DocumentArea()->subWindowList().size());
    GeneratorItem(u"&Preview"_s)->trigger();
    QApplication::processEvents();
    EXPECT_GE(OutputLineWith(u"early.html-template\" Line 1: "_s), 0) << OutputPanelText().toStdString();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return m_frame->DocumentArea()->subWindowList().size() == windows; }, 5000))
        << "no empty preview stays";
    EXPECT_EQ(ActiveSourceDocument(), wrong);
    EXPECT_GE(OutputLineWith(u"the template failed before it made any text"_s), 0)
        << OutputPanelText().toStdString();
    EXPECT_LT(OutputLineWith(u"the template made no text"_s), 0) << OutputPanelText().toStdString();

    CSourceDoc* source = OpenTemplate(u"site/table.html-template"_s, TableTemplate);
    ASSERT_NE(source, nullptr);
    GeneratorItem(u"&Preview"_s)->trigger();
    CSourceDoc* preview = ActiveSourceDocument();
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(preview, source);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return DocumentText(*preview) == QString::fromUtf8(TablePage); }, 20000))
        << DocumentText(*preview).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !preview->IsModified(); }, 5000));

    // A template that fails after some text shows that text, not modified either.
    CSourceDoc* late = OpenTemplate(u"site/late.html-template"_s, "first\n#foreach ($i $.rows)\n#end\n");
    ASSERT_NE(late, nullptr);
    GeneratorItem(u"&Preview"_s)->trigger();
    CSourceDoc* partial = ActiveSourceDocument();
    ASSERT_NE(partial, nullptr);
    ASSERT_NE(partial, late);
    ASSERT_TRUE(QTest::qWaitFor([&] { return DocumentText(*partial).startsWith(u"first"_s); }, 20000))
        << DocumentText(*partial).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !partial->IsModified(); }, 5000));
    auto* window = dynamic_cast<QWidget*>(partial->FirstFrame());
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->windowTitle().endsWith(u'*')) << window->windowTitle().toStdString();
    EXPECT_GE(OutputLineWith(u"Preview of late.html shows the text the template made before it failed"_s), 0)
        << OutputPanelText().toStdString();
}

// The windows of the CAL template kinds carry a template icon of their own.
TEST_F(CalTemplateWindows, TemplateWindowsHaveTheTemplateIcon)
{
    CSourceDoc* source = OpenTemplate(u"site/icon.html-template"_s, "text\n");
    ASSERT_NE(source, nullptr);
    auto* kind = dynamic_cast<CEditorMultiDocTemplate*>(source->GetDocTemplate());
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->GetDocumentIcon().name(), u"text-x-generic-template"_s);
    auto* window = dynamic_cast<QWidget*>(source->FirstFrame());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowIcon().name(), u"text-x-generic-template"_s);
}
