/*
 * Drives the editors' file dialogs without a user at the screen. Most tests that run a command
 * install a callback with SetFileDialogAnswerer; it receives the dialog, reads or sets its
 * controls and returns true to accept or false to cancel. OnFileOpen or Save then raises the
 * dialog, and the test checks what the callback captured by reference along with the documents
 * that are live. The callback must be set before the command, and it also answers later commands
 * of the same test. Other tests build a dialog themselves and call its methods or emit its
 * signals.
 */
#include "documents/FileDialogs.h"

#include "base/NamedFolders.h"
#include "documents/DocumentTestSupport.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/SourceDoc.h"
#include "support/FileListColumns.h"
#include "support/WaitAssertions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

class FileDialogsTest : public DocumentTest {
protected:
    void TearDown() override
    {
        // QuickAddFolder in the named folder test adds the alias @site; clearing the aliases here
        // keeps it out of the tests that follow.
        ClearFolderAliases();
        DocumentTest::TearDown();
    }
    // Chooses files in the dialog as a user would: the folder, the names, the type.
    static void Choose(
        QFileDialog& dialog, const QString& folder, const QStringList& names, const QString& filter = {})
    {
        // The folder comes first because the names are given relative to it.
        dialog.setDirectory(folder);
        // An empty filter leaves the type that the dialog preselected.
        if (!filter.isEmpty())
            dialog.selectNameFilter(filter);
        // Several names go into one text, each in quotes: a.txt and b.txt become "a.txt" "b.txt".
        // A single name is passed bare.
        QStringList quoted;
        for (const QString& name : names)
            quoted << u'"' + name + u'"';
        dialog.selectFile(names.size() == 1 ? names.first() : quoted.join(u' '));
    }
};

// One callback answers both open commands: the first run records the initial preselection and then
// picks Text Files, the second records what was remembered from that pick.
TEST_F(FileDialogsTest, TheOpenDialogListsTheKindsByNameAndRemembersTheLastOne)
{
    Write(u"a.txt"_s, "a\n");
    Write(u"b.txt"_s, "b\n");
    QStringList filters;
    QString selected;
    CLanternDocManager::SetFileDialogAnswerer([&](CEditorFileDialog& dialog) {
        filters = dialog.nameFilters();
        // Read before Choose, which switches the type and would hide the preselection.
        selected = dialog.selectedNameFilter();
        // value(0) gives an empty string when no filter matches, and Choose then keeps the current
        // type.
        Choose(dialog, m_layout.Root(), { u"a.txt"_s, u"b.txt"_s }, filters.filter(u"Text Files"_s).value(0));
        return true;
    });
    m_manager->OnFileOpen();
    // Stops the test here on a short list, since last() below needs at least one entry.
    ASSERT_GE(filters.size(), 10);
    EXPECT_EQ(filters.last(), u"All Files (*)"_s);
    EXPECT_EQ(selected, u"All Files"_s) << "a first run preselects All Files";
    // All Files is pinned to the end whatever its name, so it is left out of the order check,
    // which ignores case.
    QStringList names = filters.mid(0, filters.size() - 1);
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(names, sorted);
    EXPECT_TRUE(filters.contains(u"HTML files (.html) (*.html)"_s));
    EXPECT_EQ(CEditorsDoc::LiveDocuments().size(), 2u) << "both chosen files opened";
    EXPECT_EQ(m_manager->LastFilterExtension(), u".txt"_s);
    // The same two files are chosen again; only the preselection recorded on the way matters now.
    m_manager->OnFileOpen();
    EXPECT_TRUE(selected.startsWith(u"Text Files"_s)) << selected.toStdString();
}

TEST_F(FileDialogsTest, OpenReadOnlyOpensEveryChosenFileForReading)
{
    Write(u"one.txt"_s, "1\n");
    Write(u"two.js"_s, "2\n");
    CLanternDocManager::SetFileDialogAnswerer([&](CEditorFileDialog& dialog) {
        // The dialog's extra controls are found by object name, and the box has to be ticked
        // before the callback accepts.
        dialog.findChild<QCheckBox*>(u"1361"_s)->setChecked(true);
        Choose(dialog, m_layout.Root(), { u"one.txt"_s, u"two.js"_s });
        return true;
    });
    m_manager->OnFileOpen();
    ASSERT_EQ(CEditorsDoc::LiveDocuments().size(), 2u);
    for (CEditorsDoc* document : CEditorsDoc::LiveDocuments())
        EXPECT_TRUE(document->IsEditingDisabled()) << document->GetPathName().toStdString();
    // The last live document is two.js, the second name chosen, so each file still gets its own
    // type when opened for reading.
    EXPECT_EQ(CEditorsDoc::LiveDocuments().back()->TypeTag(), u"[js]"_s);
}

TEST_F(FileDialogsTest, TheLineEndChoiceTakesEffectOnlyWhenTheSaveIsAccepted)
{
    auto* text = dynamic_cast<CEditorMultiDocTemplate*>(m_manager->FindDocTemplate(u".txt"_s));
    // An empty path gives a document without a file, so the saves below have to ask for a name.
    auto* document = dynamic_cast<CSourceDoc*>(text->OpenDocumentFileEx(QString(), {}));
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->GetLineEndMode(), 1);
    QStringList filters;
    CLanternDocManager::SetFileDialogAnswerer([&](CEditorFileDialog& dialog) {
        filters = dialog.nameFilters();
        // The box's index equals the document's line end mode: both start at 1, and choosing index
        // 0 gives mode 0 after an accepted save.
        EXPECT_EQ(dialog.findChild<QComboBox*>(u"1155"_s)->currentIndex(), 1);
        dialog.findChild<QComboBox*>(u"1155"_s)->setCurrentIndex(0);
        return false;
    });
    EXPECT_FALSE(document->Save(SaveKind::User));
    EXPECT_EQ(document->GetLineEndMode(), 1) << "a cancelled dialog changes nothing";
    // The stored default must stay as it was too, not just the document's own mode.
    EXPECT_EQ(DocumentSettings().lineEndFormat, 1);
    EXPECT_FALSE(filters.filter(u"Text Files"_s).isEmpty());
    EXPECT_TRUE(filters.filter(u"HTML files"_s).size() == 1);

    CLanternDocManager::SetFileDialogAnswerer([&](CEditorFileDialog& dialog) {
        EXPECT_TRUE(dialog.selectedNameFilter().startsWith(u"Text Files"_s));
        dialog.findChild<QComboBox*>(u"1155"_s)->setCurrentIndex(0);
        // The name has no extension; the preselected Text Files type turns report into report.txt.
        Choose(dialog, m_layout.Root(), { u"report"_s });
        return true;
    });
    ASSERT_TRUE(document->Save(SaveKind::User));
    EXPECT_EQ(document->GetPathName(), PathOf(u"report.txt"_s)) << "the kind's extension is added";
    EXPECT_EQ(document->GetLineEndMode(), 0);
    // An empty document is saved as an empty file, with no line end added.
    EXPECT_EQ(Read(PathOf(u"report.txt"_s)), "");
}

TEST_F(FileDialogsTest, TheTypedNameFollowsTheChosenType)
{
    // The extension comes from the first pattern in the last parentheses: "(*.html *.htm)" gives
    // html, and the "(.html)" in the name before it does not count. The patterns * and *.* give an
    // empty extension.
    const struct {
        const char16_t* filter;
        const char16_t* extension;
    } patterns[] = {
        { u"HTML files (.html) (*.html *.htm)", u"html" },
        { u"Text Files (*.txt)", u"txt" },
        { u"All Files (*)", u"" },
        { u"Anything (*.*)", u"" },
    };
    for (const auto& p : patterns)
        EXPECT_EQ(CEditorFileDialog::PatternExtension(QString::fromUtf16(p.filter)),
            QString::fromUtf16(p.extension));
    EXPECT_EQ(CEditorFileDialog::ReplaceFileNameExtension(u"page.htm"_s, u"txt"_s), u"page.txt"_s);
    EXPECT_EQ(CEditorFileDialog::ReplaceFileNameExtension(u"page"_s, u"html"_s), u"page.html"_s);
    // An empty extension removes the old one, while a lone dot, as in the next check, leaves the
    // name alone.
    EXPECT_EQ(CEditorFileDialog::ReplaceFileNameExtension(u"page.html"_s, QString()), u"page"_s);
    EXPECT_EQ(CEditorFileDialog::ReplaceFileNameExtension(u"page.html"_s, u"."_s), u"page.html"_s);
    // The dot in dir.d belongs to the folder, so name counts as having no extension and gets one
    // added.
    EXPECT_EQ(CEditorFileDialog::ReplaceFileNameExtension(u"dir.d/name"_s, u"txt"_s), u"dir.d/name.txt"_s);

    CEditorFileDialog dialog(false, u".html"_s, QString(), nullptr);
    dialog.setNameFilters({ u"HTML files (*.html)"_s, u"All Files (*)"_s });
    dialog.FileNameEdit()->setText(u"index.html"_s);
    // Emitting the signal stands in for a pick in the type box. The name goes from index.html to
    // index and back, so the base name must survive both changes.
    emit dialog.filterSelected(u"All Files (*)"_s);
    EXPECT_EQ(dialog.FileNameEdit()->text(), u"index"_s);
    emit dialog.filterSelected(u"HTML files (*.html)"_s);
    EXPECT_EQ(dialog.FileNameEdit()->text(), u"index.html"_s);
}

TEST_F(FileDialogsTest, NamedFoldersAreOneClickAway)
{
    const QString site = PathOf(u"web/site"_s);
    // The folder has to exist before the dialog can be sent to it.
    QDir().mkpath(site);
    CEditorFileDialog dialog(false, QString(), QString(), nullptr);
    QToolButton* button = dialog.NamedFolderButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->objectName(), u"25000"_s);
    EXPECT_EQ(button->toolTip(), u"Named Directories"_s);
    dialog.setDirectory(site);
    // Names the dialog's current folder after its last part, so web/site becomes @site.
    dialog.QuickAddFolder();
    EXPECT_EQ(ExpandFolderAlias(u"@site"_s, false), site);
    // Emitted by hand, so that the entries are brought up to date without a menu on the screen.
    emit button->menu()->aboutToShow();
    QStringList entries;
    for (QAction* action : button->menu()->actions())
        entries << action->text();
    EXPECT_TRUE(entries.contains(u"@site"_s));
    EXPECT_EQ(entries.last(), u"<Quick Add>"_s);
    // Entering a folder keeps the name typed in a Save dialog.
    dialog.setDirectory(m_layout.Root());
    dialog.FileNameEdit()->setText(u"draft.txt"_s);
    dialog.GoToFolder(site);
    EXPECT_EQ(dialog.directory().absolutePath(), site);
    EXPECT_EQ(dialog.FileNameEdit()->text(), u"draft.txt"_s);
}

TEST_F(FileDialogsTest, StoredFiltersBecomeDialogFilters)
{
    CXFileDialog dialog(true, QString(), nullptr);
    // Descriptions and patterns alternate between bars, and a double bar ends the list. The
    // semicolon in *.txt;*.text becomes the space that Qt puts between patterns.
    dialog.SetStoredFilter(u"Text Files|*.txt;*.text|All|*.*||"_s);
    EXPECT_EQ(dialog.nameFilters(), (QStringList { u"Text Files (*.txt *.text)"_s, u"All (*.*)"_s }));
}

TEST_F(FileDialogsTest, TheFolderChooserChoosesFolders)
{
    CFolderDialog dialog(QString(), m_layout.Root(), nullptr);
    EXPECT_EQ(dialog.windowTitle(), u"Select Folder"_s);
    EXPECT_EQ(dialog.labelText(QFileDialog::Accept), u"Select"_s);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
    // With nothing selected, the folder the chooser starts in is the answer.
    EXPECT_EQ(dialog.ChosenFolder(), m_layout.Root());
}

// The editors' Open dialog and the folder chooser fit their file list's Name
// column to the names of the folder they show.
TEST_F(FileDialogsTest, TheFileListFitsItsNameColumnToTheNames)
{
    const QString name = LongFileListName();
    const QString folder = PathOf(u"reports"_s);
    // The long name goes to a folder as well as to a file, so that the chooser, which picks
    // folders, has a row with it too.
    ASSERT_TRUE(QDir().mkpath(folder + u'/' + name));
    Write(u"reports/"_s + name + u".txt"_s, "report\n");
    // A negative room means the name does not fit, so the check below also fails if the callback
    // never runs.
    int room = -1;
    CLanternDocManager::SetFileDialogAnswerer([&](CEditorFileDialog& dialog) {
        dialog.setDirectory(folder);
        (void)QTest::qWaitFor([&] { return NameColumnRoom(dialog, name) >= 0; }, 10000);
        // Measured again because the result of the wait is dropped: after a timeout the room is
        // still negative and the check outside reports it.
        room = NameColumnRoom(dialog, name);
        return false;
    });
    m_manager->OnFileOpen();
    EXPECT_GE(room, 0);

    CFolderDialog chooser(QString(), folder, nullptr);
    ASSERT_TRUE_WITHIN(NameColumnRoom(chooser, name) >= 0, 10000);
}

// At the size the Open dialog first opens with, the file list shows each
// file's date whole beside its name (column 3, "Date Modified").
TEST_F(FileDialogsTest, TheFileListShowsWholeDatesAtTheDialogsFirstSize)
{
    Write(u"index.html"_s, "<p>\n");
    Write(u"notes.txt"_s, "notes\n");
    // A remembered size or column layout would replace the first size that this test is about.
    ForgetFileDialogState();
    std::optional<int> room;
    // OnFileOpen does not return while its modal dialog is up, so the timer is set beforehand and
    // fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->setDirectory(m_layout.Root());
        (void)QTest::qWaitFor([&] { return ColumnTextRoom(*dialog, 3).value_or(-1) >= 0; }, 10000);
        room = ColumnTextRoom(*dialog, 3);
        // Ends the modal loop, which lets OnFileOpen return with nothing opened.
        dialog->reject();
    });
    m_manager->OnFileOpen();
    // An empty value means the timer's function never got as far as measuring, which is different
    // from a date that is cut off.
    ASSERT_TRUE(room.has_value());
    EXPECT_GE(*room, 0);
}
