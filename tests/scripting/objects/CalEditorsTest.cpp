// CAL templates in their editors, against a real main window: a context
// opens a new companion template (defined once, with the "Generator" words,
// made known to the desktop), and previewGenerator runs the shipped
// generator library on a template editor into an output editor.

#include "EditorObjectsFixture.h"
#include "languages/KeywordMap.h"
#include "languages/TemplateLanguage.h"
#include "scripting/objects/application/Application.h"
#include "scripting/objects/cal/CalContext.h"
#include "tools/OutputEdit.h"
#include "tools/OutputSink.h"
#include "tools/OutputTabPanel.h"

#include <QDirIterator>
#include <QTest>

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

    void CopyGeneratorLibrary()
    {
        const QString library = QStringLiteral(TAVELIN_SOURCE_DIR "/data/Tools/Library/CAL");
        QDirIterator files(library, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            const QString target = PathOf(u"Tools/Library/CAL"_s + file.mid(library.size()));
            QDir().mkpath(QFileInfo(target).path());
            ASSERT_TRUE(QFile::copy(file, target));
        }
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

TEST_F(CalEditors, PreviewGeneratorWritesThePageIntoTheOutputEditor)
{
    CopyGeneratorLibrary();
    CSourceDoc* output = Preview(u"page"_s, "#set($.title = Hello)\n<h1>$.title</h1>\n");
    ASSERT_NE(output, nullptr);
    // The generator runs on a worker thread of its own site.
    EXPECT_TRUE(QTest::qWaitFor([&] { return DocumentText(*output).contains(u"<h1>Hello</h1>"_s); }, 20000))
        << DocumentText(*output).toStdString();
    EXPECT_TRUE(QFile::exists(PathOf(u"site/Scripts/page.html-template.script"_s)));
}

// A generator that throws a plain value names the program's line and the
// template's line, each report on a line of its own in the output panel.
TEST_F(CalEditors, AThrowingGeneratorNamesTheTemplateLineInTheOutputPanel)
{
    CopyGeneratorLibrary();
    ASSERT_NE(Preview(u"throws"_s, "first\n#{ ${ throw \"stop\"; } }\n"), nullptr);
    const auto panelLines = [&] { return OutputPanelText().split(u'\n'); };
    const QString templateReport
        = u"throws.html-template\" Line 2: Error in the template: Exception thrown and not caught"_s;
    ASSERT_TRUE(QTest::qWaitFor([&] { return OutputPanelText().contains(templateReport); }, 20000))
        << OutputPanelText().toStdString();
    const QStringList lines = panelLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
        return line.startsWith(u"File \""_s) && line.endsWith(templateReport);
    })) << OutputPanelText().toStdString();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
        return line.startsWith(u"File \""_s) && line.contains(u"throws.html-template.script\" Line "_s)
            && line.endsWith(u": Script Error: Exception thrown and not caught"_s);
    })) << OutputPanelText().toStdString();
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
