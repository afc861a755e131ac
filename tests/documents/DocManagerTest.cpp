/*
 * Drives the document manager against real files in a temporary folder and checks which document
 * comes back, which kind holds it and which questions were asked. Message boxes never appear on
 * screen: m_boxes takes answers from its queue and says No once the queue is empty, so a test
 * fills the queue before the call that asks. Choosers, the New Project command and file dialogs
 * are likewise replaced by callbacks. Counts of live documents rely on the fixture destroying the
 * manager after every test.
 */
#include "documents/DocumentTestSupport.h"
#include "documents/DocumentTexts.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/ScriptDoc.h"
#include "documents/SourceDoc.h"
#include "documents/TemplateKinds.h"
#include "platform/Profile.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptingStartup.h"
#include "text/TextLine.h"

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class DocManagerTest : public DocumentTest {
protected:
    // Gives a null string for a missing document or one without a template, so a comparison with a
    // kind name fails instead of crashing.
    QString KindOf(CDocument* document) const
    {
        return document && document->GetDocTemplate() ? document->GetDocTemplate()->KindName() : QString();
    }
};

// Each case opens a small file by its path alone. LOUD.TXT shows that the case of the extension
// does not matter, Makefile covers a name with no extension, and archive.zzz an extension that
// ends up in the text kind.
TEST_F(DocManagerTest, FilesOpenThroughTheTemplateOfTheirKind)
{
    const struct {
        const char16_t* name;
        const char16_t* kind;
        const char* documentClass;
    } cases[] = {
        { u"notes.txt", u"Text file", "CSourceDoc" },
        { u"LOUD.TXT", u"Text file", "CSourceDoc" },
        { u"Main.java", u"Java file", "CSourceDoc" },
        { u"page.html", u"HTML file", "CHtmlDoc" },
        // ".htm" is only a weak match of the HTML kind: the first kind with no opinion wins.
        { u"page.htm", u"Text file", "CSourceDoc" },
        { u"world.wrl", u"VRML file", "CSourceDoc" },
        { u"Program.cs", u"CSharp file", "CCSharpDoc" },
        { u"app.js", u"JavaScript file", "CSourceDoc" },
        { u"macro.vbs", u"VBScript file", "CSourceDoc" },
        { u"onOpen.script", u"Script file", "CScriptDoc" },
        { u"Makefile", u"No type file", "CSourceDoc" },
        { u"archive.zzz", u"Text file", "CSourceDoc" },
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        CDocument* document = m_manager->OpenDocumentFileEx(Write(name, "x\n"));
        // A null document must end the test here, because the class check below dereferences it.
        ASSERT_NE(document, nullptr) << name.toStdString();
        EXPECT_EQ(KindOf(document), QString::fromUtf16(c.kind)) << name.toStdString();
        EXPECT_STREQ(document->GetRuntimeClass().className, c.documentClass) << name.toStdString();
    }
    // Even archive.zzz opens without a question under the default settings; askForeignTypes, used
    // in a later test, changes that.
    EXPECT_TRUE(m_boxes.asked.isEmpty()) << m_boxes.asked.join(u'\n').toStdString();
}

TEST_F(DocManagerTest, TwoNamesOfOneFileAreOneDocument)
{
    const QString path = Write(u"real.txt"_s, "x\n");
    const QString hard = PathOf(u"hard.txt"_s);
    const QString soft = PathOf(u"soft.txt"_s);
    // A hard link is a second directory entry for the same file, so no path comparison can tell
    // that the two names belong together. The symbolic link made next does carry its target's
    // path.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(hard).constData()), 0);
    ASSERT_TRUE(QFile::link(path, soft));
    CDocument* first = m_manager->OpenDocumentFileEx(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_manager->OpenDocumentFileEx(hard), first);
    EXPECT_EQ(m_manager->OpenDocumentFileEx(soft), first);
    // Nothing here creates the folder sub, so letting the system walk this path would fail;
    // finding the document depends on folding the dots in the path's text.
    EXPECT_EQ(m_manager->OpenDocumentFileEx(PathOf(u"./sub/../real.txt"_s)), first);
    // The lookup accepts a path wrapped in double quotes, and a name other than the one the
    // document was opened by.
    EXPECT_EQ(m_manager->FindOpenDocument(u"\""_s + hard + u"\""_s), first);
    // Names that differ only in letter case are different files here.
    const QString upper = Write(u"REAL.txt"_s, "y\n");
    CDocument* other = m_manager->OpenDocumentFileEx(upper);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
}

TEST_F(DocManagerTest, AFileOpenInOneKindIsNotOpenedAgainInAnother)
{
    // A hard link whose name belongs to another kind is still the same file.
    const QString path = Write(u"notes.txt"_s, "x\n");
    const QString page = PathOf(u"notes.html"_s);
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(page).constData()), 0);
    CDocument* first = m_manager->OpenDocumentFileEx(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_manager->OpenDocumentFileEx(page), first);
    // A file opened as another type is found when it is opened by its name.
    const QString script = Write(u"tool.js"_s, "go();\n");
    // The name alone would choose the JavaScript kind; the .txt argument puts the document in the
    // text kind instead.
    CDocument* asText = m_manager->OpenFileAs(script, u".txt"_s, false);
    ASSERT_NE(asText, nullptr);
    EXPECT_EQ(m_manager->OpenDocumentFileEx(script), asText);
    // The two are notes.txt and tool.js: neither the hard link nor the second open of the script
    // added one.
    EXPECT_EQ(CEditorsDoc::LiveDocuments().size(), 2u);
}

// Failing cases must yield no document and exactly one message; the others must open, show their
// text and survive a save under the same unusual name.
TEST_F(DocManagerTest, BadPathsGiveAClearMessageAndNoDocument)
{
    const QString longName = QString(200, u'n') + u".txt"_s;
    // Each part of the name stays below the usual limit of 255 bytes, while the part below the
    // root is already 150 + 1 + 150 + 1 + 204 = 506 characters long. The case therefore tests the
    // length of the whole path and not of one name.
    const QString deep = PathOf(QString(150, u'd') + u'/' + QString(150, u'e') + u'/' + longName);
    // A pipe would block the open until some other program writes to it.
    const QString pipe = PathOf(u"pipe.txt"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The message is a fragment looked for in the box text, and is null for the cases that open
    // because they never read it.
    const struct {
        QString path;
        QByteArray bytes;
        bool opens;
        const char16_t* message;
    } cases[] = {
        { PathOf(u"missing.txt"_s), {}, false, u"Cannot open the file" },
        { m_layout.Root(), {}, false, u"is a folder" },
        { pipe, {}, false, u"not a regular file" },
        { PathOf(u"with spaces and \"quotes\".txt"_s), "a\n", true, nullptr },
        { PathOf(u"new\nline.txt"_s), "b\n", true, nullptr },
        { PathOf(QString::fromLocal8Bit("bytes-\xff\xfe.txt")), "c\n", true, nullptr },
        { deep, "d\n", true, nullptr },
    };
    for (const auto& c : cases) {
        // Files are created just for the cases that should open, so missing.txt stays missing and
        // the folder and the pipe are left as they are.
        if (c.opens)
            testsupport::WriteFile(c.path, c.bytes);
        // Without this the count of messages below would include those of earlier cases.
        m_boxes.asked.clear();
        CDocument* document = m_manager->OpenDocumentFileEx(c.path);
        if (c.opens) {
            ASSERT_NE(document, nullptr) << c.path.toStdString();
            auto* source = dynamic_cast<CSourceDoc*>(document);
            ASSERT_NE(source, nullptr);
            // The line's text excludes its line break, so the last byte is cut off: "a\n" is
            // compared as "a".
            EXPECT_EQ(source->TextModel().GetLine(0)->Text(), QString::fromLatin1(c.bytes.chopped(1)));
            // The text has not changed, so the flag has to be set by hand to give the save
            // something to do.
            source->SetModifiedFlag(true);
            EXPECT_TRUE(source->Save(SaveKind::User)) << c.path.toStdString();
            EXPECT_EQ(Read(c.path), c.bytes);
        } else {
            EXPECT_EQ(document, nullptr) << c.path.toStdString();
            // Asserted, not just expected, since first() on an empty list is invalid.
            ASSERT_EQ(m_boxes.asked.size(), 1) << c.path.toStdString();
            EXPECT_TRUE(m_boxes.asked.first().contains(QString::fromUtf16(c.message)))
                << m_boxes.asked.first().toStdString();
        }
    }
    // Guards the test itself: the deep case proves nothing if the path becomes short.
    EXPECT_GT(deep.size(), 500);
}

TEST_F(DocManagerTest, ABinaryFileOpensWithEditingOffAndLosesNothing)
{
    QByteArray bytes;
    // 7 and 256 share no factor, so each run of 256 bytes holds every value once, starting 0, 7,
    // 14 and wrapping at i = 37 to 3. The 4096 bytes are 16 such runs, with zero bytes and
    // sequences that are not valid text among them.
    for (int i = 0; i < 4096; ++i)
        bytes += char(i * 7 % 256);
    const QString path = Write(u"blob.bin"_s, bytes);
    auto* document = dynamic_cast<CSourceDoc*>(m_manager->OpenDocumentFileEx(path));
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->IsEditingDisabled());
    // The save reports success although it has nothing to write; a true result does not mean that
    // the file was touched.
    EXPECT_TRUE(document->Save(SaveKind::User));
    EXPECT_EQ(Read(path), bytes) << "nothing written";
}

TEST_F(DocManagerTest, ForeignKindsAskWhenThePreferenceSaysSo)
{
    // The settings are shared by the whole process. SetUp puts the defaults back, so this change
    // does not reach the next test.
    DocumentSettings().askForeignTypes = true;
    m_boxes.answers = { platform::IDNO };
    // Declining the question gives a null document, the same result as a failed open.
    EXPECT_EQ(m_manager->OpenDocumentFileEx(Write(u"x.zzz"_s, "x")), nullptr);
    EXPECT_TRUE(m_boxes.asked.last().startsWith(u"Open file \""_s));
    m_boxes.asked.clear();
    // No answer is queued any more, so a question here would be answered No and return null; both
    // this check and the next would notice it.
    EXPECT_NE(m_manager->OpenDocumentFileEx(Write(u"keywords.data"_s, "x")), nullptr);
    EXPECT_TRUE(m_boxes.asked.isEmpty());
}

TEST_F(DocManagerTest, OpenAsATypeTakesThatKindAndCanBeReadOnly)
{
    const QString path = Write(u"page.inc"_s, "<p>\n");
    // The second argument chooses the kind in place of the file's own .inc, and the third opens
    // the document with editing off.
    auto* document = dynamic_cast<CEditorsDoc*>(m_manager->OpenFileAs(path, u".txt"_s, true));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(KindOf(document), u"Text file"_s);
    EXPECT_EQ(document->TypeTag(), u"[txt]"_s);
    EXPECT_TRUE(document->IsEditingDisabled());
}

TEST_F(DocManagerTest, FileNewCreatesAnUntitledDocumentOfTheChosenKind)
{
    std::vector<CMultiDocTemplate*> offered;
    // The chooser stands in for the New File dialog. It copies the list of kinds it was offered,
    // which the test uses further down, and picks the first.
    m_manager->SetNewFileChooser([&offered](const std::vector<CMultiDocTemplate*>& kinds) {
        offered = kinds;
        // A choice is a template plus the text of the chosen entry. The bare kind name asks for an
        // empty document, with no file template.
        return std::optional<CNewFileChoice>({ kinds.front(), kinds.front()->KindName() });
    });
    m_manager->OnFileNew();
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.front()->KindName(), u"Text file"_s);
    auto* document = dynamic_cast<CSourceDoc*>(offered.front()->DocumentList().back());
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->GetPathName().isEmpty());
    EXPECT_EQ(document->GetTitle(), u"Text1"_s);
    EXPECT_EQ(document->TextModel().LineCount(), 1);

    // With one kind left the chooser is not asked.
    for (CMultiDocTemplate* kind : offered) {
        // The loop runs over the test's own copy of the list, so switching kinds off cannot
        // disturb the iteration.
        if (kind->KindName() != u"Java file")
            m_manager->SetKindEnabled(kind->KindName(), false);
    }
    // Emptied so that a call of the chooser would show: it would fill the list again.
    offered.clear();
    m_manager->OnFileNew();
    EXPECT_TRUE(offered.empty());
    EXPECT_EQ(m_manager->FindDocTemplate(u".java"_s)->DocumentList().size(), 1u);
}

// The New File dialog's project entry runs the New Project command and makes no document.
TEST_F(DocManagerTest, FileNewOfAProjectFileRunsTheNewProjectCommand)
{
    // The template is found by its class and not by its kind name.
    CMultiDocTemplate* project = nullptr;
    for (CMultiDocTemplate* docTemplate : m_manager->Templates())
        if (dynamic_cast<CWorkspaceTemplate*>(docTemplate))
            project = docTemplate;
    ASSERT_NE(project, nullptr);
    m_manager->SetNewFileChooser([project](const std::vector<CMultiDocTemplate*>& kinds) {
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), project), kinds.end()) << "offered";
        return std::optional<CNewFileChoice>({ project, project->KindName() });
    });
    int newProjects = 0;
    m_manager->SetNewProjectCommand([&newProjects] { ++newProjects; });
    // Counts over every template, so a document created under any kind would change the sum.
    const auto documents = [this] {
        std::size_t count = 0;
        for (CMultiDocTemplate* docTemplate : m_manager->Templates())
            count += docTemplate->DocumentList().size();
        return count;
    };
    const std::size_t before = documents();
    m_manager->OnFileNew();
    EXPECT_EQ(newProjects, 1);
    EXPECT_EQ(documents(), before);
}

TEST_F(DocManagerTest, FileNewRunsTheFileTemplateInTheFolderItsEntryNames)
{
    // File templates belong to CEditorMultiDocTemplate, and its folder is needed below, hence the
    // cast.
    auto* text = dynamic_cast<CEditorMultiDocTemplate*>(m_manager->FindDocTemplate(u".txt"_s));
    ASSERT_NE(text, nullptr);
    // The template scripts below are really run, so the engines must be registered before the
    // first OnFileNew.
    RegisterScriptEngines();
    const QString kind = text->KindName();
    // A template script that answers true has made the document itself.
    const QByteArray script
        = "!!script\nfunction OnEvent(extension, subType) { return subType == \"Login\"; }\n!!/script\n";
    // The entry's text is the kind name, an optional folder path, then " - " and the script's
    // name. "Text file/Forms - Login" thus leads to Templates/Forms/Login.script, and "Text file -
    // Login" to Templates/Login.script.
    struct Case {
        const char* entry; // after the kind's name
        const char* file; // below the file-templates folder
    };
    const Case cases[] = {
        { "/Forms - Login", "Templates/Forms/Login.script" },
        { "/Forms/Deeper - Login", "Templates/Forms/Deeper/Login.script" },
        { " - Login", "Templates/Login.script" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const QString path = text->GetFileTemplatesFolder() + u'/' + QString::fromLatin1(c.file);
        ASSERT_TRUE(testsupport::WriteFile(path, script));
        // The callback refers to this round's case by reference; it is replaced in the next round,
        // or after the loop, before OnFileNew runs again.
        m_manager->SetNewFileChooser([&](const std::vector<CMultiDocTemplate*>&) {
            return std::optional<CNewFileChoice>({ text, kind + QString::fromLatin1(c.entry) });
        });
        // The script returns true for the subtype Login alone, so an unchanged count also shows
        // that the name after the dash reached it.
        const std::size_t before = text->DocumentList().size();
        m_manager->OnFileNew();
        EXPECT_EQ(text->DocumentList().size(), before) << "the template script made the file";
        // Removed so that a later case cannot pass by finding an earlier case's script.
        QFile::remove(path);
    }
    // An entry whose script is not in that folder makes an empty document.
    ASSERT_TRUE(
        testsupport::WriteFile(text->GetFileTemplatesFolder() + u"/Templates/Login.script"_s, script));
    // Login.script exists directly in Templates but not in Templates/Elsewhere, so this also shows
    // that the search does not fall back to the parent folder.
    m_manager->SetNewFileChooser([&](const std::vector<CMultiDocTemplate*>&) {
        return std::optional<CNewFileChoice>({ text, kind + u"/Elsewhere - Login"_s });
    });
    const std::size_t before = text->DocumentList().size();
    m_manager->OnFileNew();
    EXPECT_EQ(text->DocumentList().size(), before + 1);
    // The script cache is not part of the fixture, so its entries have to be dropped here or they
    // would outlast the test.
    DeleteAllScriptCacheEntries();
}

TEST_F(DocManagerTest, CloseAllAsksAndKeepsWhatCouldNotBeSaved)
{
    auto* saved = Open(Write(u"one.txt"_s, "1\n"));
    // Empty arguments create a document without a path.
    auto* untitled = dynamic_cast<CSourceDoc*>(
        dynamic_cast<CEditorMultiDocTemplate*>(m_manager->FindDocTemplate(u".txt"_s))
            ->OpenDocumentFileEx({}, {}));
    ASSERT_NE(saved, nullptr);
    ASSERT_NE(untitled, nullptr);
    saved->SetModifiedFlag(true);
    untitled->SetModifiedFlag(true);

    // No, then No: everything stays.
    m_boxes.answers = { platform::IDNO, platform::IDNO };
    m_manager->OnCloseAll();
    EXPECT_EQ(m_boxes.asked.size(), 2);
    EXPECT_EQ(m_boxes.asked.last(),
        u"Warning: If you continue you will lose your\nchanges. Do you want to continue?"_s);
    EXPECT_EQ(CEditorsDoc::LiveDocuments().size(), 2u);

    // Yes: the titled document is saved and closes; the untitled one's name
    // dialog is cancelled, so it stays open with its text.
    CLanternDocManager::SetFileDialogAnswerer([](CEditorFileDialog&) { return false; });
    m_boxes.answers = { platform::IDYES };
    m_manager->OnCloseAll();
    ASSERT_EQ(CEditorsDoc::LiveDocuments().size(), 1u);
    EXPECT_EQ(CEditorsDoc::LiveDocuments().front(), untitled);
    EXPECT_TRUE(untitled->IsModified());

    // No, then Yes: closed without saving.
    m_boxes.answers = { platform::IDNO, platform::IDYES };
    // The second answer accepts the loss, so the untitled document closes too and the pointer to
    // it must not be used any more.
    m_manager->OnCloseAll();
    EXPECT_TRUE(CEditorsDoc::LiveDocuments().empty());
}

TEST_F(DocManagerTest, CloseAllClosesNothingWhenAQuestionIsPushedAway)
{
    const QString path = Write(u"kept.txt"_s, "1\n");
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    // A real edit, so that an unwanted save would change the file and be caught by the comparison
    // with "1\n".
    SetLine(*document, 0, u"typed"_s);
    // Escape or the close button on "Save all files?", or on the warning
    // that follows No, answer Cancel: the command ends there.
    const std::deque<int> pushedAway[] = { { platform::IDCANCEL }, { platform::IDNO, platform::IDCANCEL } };
    for (const std::deque<int>& answers : pushedAway) {
        m_boxes.asked.clear();
        m_boxes.answers = answers;
        m_manager->OnCloseAll();
        // A question too many would be answered with the default No and raise this count, so
        // equality shows that Cancel ended the command at once.
        EXPECT_EQ(m_boxes.asked.size(), qsizetype(answers.size())) << m_boxes.asked.join(u'\n').toStdString();
        EXPECT_EQ(CEditorsDoc::LiveDocuments().size(), 1u);
        EXPECT_TRUE(document->IsModified());
        EXPECT_EQ(Read(path), "1\n");
    }
    // A reflexive Enter on the warning keeps the changes: No is its default.
    ASSERT_EQ(m_boxes.asked.last(), doctext::LoseChanges.toString());
    // The mask isolates the bits that name the default button; the second button is No.
    EXPECT_EQ(m_boxes.types.last() & platform::MB_DEFMASK, platform::MB_DEFBUTTON2);
}

TEST_F(DocManagerTest, SaveAllSavesEveryModifiedDocument)
{
    const QString first = Write(u"a.txt"_s, "a\n");
    const QString second = Write(u"b.txt"_s, "b\n");
    auto* a = Open(first);
    auto* b = Open(second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->SetModifiedFlag(true);
    b->SetModifiedFlag(true);
    // A copy taken before the save, because the document's own stamp may be replaced by it.
    const CFileStamp before = a->RecordedStamp();
    m_manager->OnSaveAll();
    EXPECT_FALSE(a->IsModified());
    EXPECT_FALSE(b->IsModified());
    // Asks across the whole manager, not just the two documents held here.
    EXPECT_TRUE(m_manager->HasNoModifiedDocuments());
    EXPECT_TRUE(a->RecordedStamp().IsKnown());
    EXPECT_TRUE(before.IsKnown());
}

TEST_F(DocManagerTest, TheLastFilterExtensionIsKeptInTheProfile)
{
    platform::Profile profile;
    // The extension is stored in the section DefaultTemplate under the key Count, and is accepted
    // when it begins with a dot.
    profile.WriteString(u"DefaultTemplate", u"Count", u"html"_s);
    m_manager->LoadLastFilterExtension(profile);
    EXPECT_EQ(m_manager->LastFilterExtension(), u".*"_s) << "a value without its dot is not used";
    profile.WriteString(u"DefaultTemplate", u"Count", u".java"_s);
    m_manager->LoadLastFilterExtension(profile);
    EXPECT_EQ(m_manager->LastFilterExtension(), u".java"_s);
    // Setting changes the manager alone; the profile keeps .java until the save that follows.
    m_manager->SetLastFilterExtension(u".txt"_s);
    m_manager->SaveLastFilterExtension(profile);
    EXPECT_EQ(profile.GetString(u"DefaultTemplate", u"Count"), u".txt"_s);
}
