/*
 * Checks the list of open windows against a frame with documents opened in it: what the rows say,
 * which buttons a selection enables, and what Activate, Save and Close do to windows and files. A
 * test first opens and edits its documents, calls Settle, and only then builds the dialog. Rows
 * are read and picked by the text of column 0, which includes the `*` of a modified document, so a
 * name handed to Select must carry that mark. The dialog is shown without a modal loop, except in
 * the last test, which goes through the frame's command.
 */
#include "mainframe/WindowListDialog.h"

#include "FrameDocumentsFixture.h"
#include "base/SettingsProfile.h"
#include "controls/TypeAheadListCtrl.h"
#include "documents/DocManager.h"
#include "documents/DynamicSplitter.h"
#include "documents/SlateFrame.h"
#include "editor/EditorCommandIds.h"
#include "editor/SourceEdit.h"
#include "mainframe/CommandIds.h"
#include "platform/MessageBox.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

class WindowListDialogTest : public FrameDocumentsFixture {
protected:
    // The caller owns the dialog. It is shown rather than run modally, so the test goes on and can
    // click its buttons.
    std::unique_ptr<CWindowListDialog> Dialog()
    {
        auto dialog = std::make_unique<CWindowListDialog>(m_frame.get(), &CurrentWindowList);
        dialog->show();
        Settle();
        return dialog;
    }
    static QStringList Rows(const CWindowListDialog& dialog, int column = 0)
    {
        QStringList rows;
        for (int row = 0; row < dialog.List()->topLevelItemCount(); ++row)
            rows << dialog.List()->topLevelItem(row)->text(column);
        return rows;
    }
    // The rows come in the order selectedItems() gives, which need not be the order on screen; the
    // tests compare single selections only.
    static QStringList Selected(const CWindowListDialog& dialog)
    {
        QStringList rows;
        for (QTreeWidgetItem* item : dialog.List()->selectedItems())
            rows << item->text(0);
        return rows;
    }
    // Sets the state of every row, so rows not named are deselected and an empty list clears the
    // selection. A name that matches no row is passed over silently: "a.txt" does not find
    // "a.txt*".
    static void Select(CWindowListDialog& dialog, const QStringList& names)
    {
        for (int row = 0; row < dialog.List()->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = dialog.List()->topLevelItem(row);
            item->setSelected(names.contains(item->text(0)));
        }
    }
    // Looks the button up by object name, not by its caption; an unknown name gives null, which
    // the callers do not test for.
    static QPushButton* Button(const CWindowListDialog& dialog, const QString& name)
    {
        return dialog.findChild<QPushButton*>(name);
    }
    // A file that cannot be opened gives the same empty result as an empty file, so compare with
    // text that is not empty.
    static QByteArray FileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(WindowListDialogTest, ListsEveryWindowByNameWithItsNumberAndMarkAndSelectsTheActiveOne)
{
    CSourceDoc* a = OpenFile(u"a.txt"_s);
    CSourceDoc* b = OpenFile(u"b.txt"_s);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(dynamic_cast<CSourceEdit*>(a->Views().front()));
    dynamic_cast<CSourceEdit*>(a->Views().front())->OnCommand(editorcmd::NewWindow);
    Settle();
    CSourceDoc* c = OpenFile(u"c.txt"_s);
    ASSERT_TRUE(c);
    b->SetModifiedFlag(true);
    Settle();

    auto dialog = Dialog();
    // The second window of a.txt was opened after b.txt and still stands beside the first, so the
    // rows do not follow the order of opening.
    EXPECT_EQ(Rows(*dialog), QStringList({ u"a.txt"_s, u"a.txt(2)"_s, u"b.txt*"_s, u"c.txt"_s }));
    EXPECT_EQ(Rows(*dialog, 1)[3], c->GetPathName());
    EXPECT_EQ(Selected(*dialog), QStringList { u"c.txt"_s });
    EXPECT_TRUE(Button(*dialog, u"Activate"_s)->isEnabled());

    // Two rows: Save and Close act on both, Activate on none.
    Select(*dialog, { u"a.txt"_s, u"c.txt"_s });
    EXPECT_FALSE(Button(*dialog, u"Activate"_s)->isEnabled());
    EXPECT_TRUE(Button(*dialog, u"Save"_s)->isEnabled());
    EXPECT_TRUE(Button(*dialog, u"Close"_s)->isEnabled());
    Select(*dialog, {});
    EXPECT_FALSE(Button(*dialog, u"Save"_s)->isEnabled());
    EXPECT_FALSE(Button(*dialog, u"Close"_s)->isEnabled());

    // Letters typed while a button has the focus still pick a row.
    Button(*dialog, u"Save"_s)->setFocus();
    // The key goes to the button, yet the row is found by its first letter; the mark at the end of
    // "b.txt*" does not matter.
    QTest::keyClick(Button(*dialog, u"Save"_s), Qt::Key_B);
    Settle();
    EXPECT_EQ(Selected(*dialog), QStringList { u"b.txt*"_s });
    b->SetModifiedFlag(false);
}

// A row carries the number its window's title shows: the panes of one split
// window share their window's number, and a window's number counts windows.
TEST_F(WindowListDialogTest, RowsNumberWindowsAsTheirTitlesDo)
{
    CSourceDoc* a = OpenFile(u"a.txt"_s);
    ASSERT_TRUE(a);
    auto* first = dynamic_cast<CSlateFrame*>(a->FirstFrame());
    ASSERT_TRUE(first && first->Splitter());
    ASSERT_TRUE(first->Splitter()->SplitRow(-1));
    Settle();
    // One frame now holds two views, which gives two rows with the same text.
    ASSERT_EQ(a->Views().size(), 2u);
    {
        // The block ends this dialog before the second window is made; the next one is built from
        // the new state.
        auto dialog = Dialog();
        EXPECT_EQ(Rows(*dialog), QStringList({ u"a.txt"_s, u"a.txt"_s }));
        EXPECT_EQ(first->WindowNumber(), 0);
    }
    dynamic_cast<CSourceEdit*>(a->Views().front())->OnCommand(editorcmd::NewWindow);
    Settle();
    ASSERT_EQ(a->Frames().size(), 2u);
    auto dialog = Dialog();
    // Three rows for two windows: two panes of the first, then the second window with number 2.
    // Counting views would have made it 3.
    EXPECT_EQ(Rows(*dialog), QStringList({ u"a.txt"_s, u"a.txt"_s, u"a.txt(2)"_s }));
    EXPECT_EQ(a->Frames().back()->WindowNumber(), 2);
}

TEST_F(WindowListDialogTest, ActivateBringsTheChosenWindowForwardAfterTheDialogHasGone)
{
    CSourceDoc* a = OpenFile(u"a.txt"_s);
    // b.txt is opened last and so is in front; a.txt can become active only through the button.
    ASSERT_TRUE(a && OpenFile(u"b.txt"_s));
    auto dialog = Dialog();
    Select(*dialog, { u"a.txt"_s });
    QTest::mouseClick(Button(*dialog, u"Activate"_s), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    Settle();
    EXPECT_EQ(m_frame->DocumentArea()->activeSubWindow(), WindowOf(a));
}

TEST_F(WindowListDialogTest, SaveWritesTheChosenDocumentsAndDropsTheirMarks)
{
    CSourceDoc* a = OpenFile(u"a.txt"_s);
    ASSERT_TRUE(a && OpenFile(u"b.txt"_s));
    a->TextModel().InsertText(u"new "_s, { 0, 0 });
    Settle();
    auto dialog = Dialog();
    EXPECT_EQ(Rows(*dialog)[0], u"a.txt*"_s);
    Select(*dialog, { u"a.txt*"_s });
    QTest::mouseClick(Button(*dialog, u"Save"_s), Qt::LeftButton);
    // Read from the same dialog, so Save has to refresh the rows itself.
    EXPECT_EQ(Rows(*dialog), QStringList({ u"a.txt"_s, u"b.txt"_s }));
    EXPECT_EQ(FileBytes(a->GetPathName()), "new text of a.txt\n");
    EXPECT_FALSE(dialog->isHidden());
}

TEST_F(WindowListDialogTest, CloseSavesAndClosesTheChosenWindowsAndStopsAtOneThatStays)
{
    CSourceDoc* a = OpenFile(u"a.txt"_s);
    CSourceDoc* c = OpenFile(u"c.txt"_s);
    ASSERT_TRUE(a && OpenFile(u"b.txt"_s) && c && OpenFile(u"d.txt"_s));
    // Copied now, since the document may go together with its last window.
    const QString aPath = a->GetPathName();
    a->TextModel().InsertText(u"saved "_s, { 0, 0 });
    Settle();
    auto dialog = Dialog();
    Select(*dialog, { u"a.txt*"_s, u"b.txt"_s });
    QTest::mouseClick(Button(*dialog, u"Close"_s), Qt::LeftButton);
    Settle();
    EXPECT_EQ(Rows(*dialog), QStringList({ u"c.txt"_s, u"d.txt"_s }));
    EXPECT_EQ(Selected(*dialog), QStringList { u"c.txt"_s });
    EXPECT_EQ(FileBytes(aPath), "saved text of a.txt\n");
    EXPECT_EQ(m_frame->DocumentArea()->subWindowList().size(), 2);

    // A document whose save fails keeps its window and stops the walk there.
    const QString gone = m_dir.filePath(u"gone"_s);
    ASSERT_TRUE(QDir().mkdir(gone));
    // The folder must exist while the path is set and the text edited; removing it afterwards
    // leaves the save nowhere to write.
    c->SetPathName(gone + u"/c.txt"_s, false);
    c->TextModel().InsertText(u"x"_s, { 0, 0 });
    ASSERT_TRUE(QDir(gone).removeRecursively());
    Settle();
    dialog = Dialog();
    // The save offers another name, which the user cancels.
    bool offered = false;
    // The answerer is static and holds a reference to the local `offered`, so it must be reset
    // before this test returns.
    CLanternDocManager::SetFileDialogAnswerer([&offered](CEditorFileDialog&) {
        offered = true;
        return false;
    });
    platform::ScopedMessageBoxAnswerer answerer(
        [](const QString&, unsigned, const QString&) { return platform::IDOK; });
    Select(*dialog, { u"c.txt*"_s, u"d.txt"_s });
    QTest::mouseClick(Button(*dialog, u"Close"_s), Qt::LeftButton);
    Settle();
    CLanternDocManager::SetFileDialogAnswerer({});
    EXPECT_TRUE(offered);
    // d.txt was selected too, but comes after c.txt; it stays open because the walk ended at the
    // failed save.
    EXPECT_EQ(Rows(*dialog), QStringList({ u"c.txt*"_s, u"d.txt"_s }));
    EXPECT_EQ(m_frame->DocumentArea()->subWindowList().size(), 2);
    c->SetModifiedFlag(false);
}

TEST_F(WindowListDialogTest, TheWindowsCommandShowsTheDialogAndCancelKeepsItsPlacement)
{
    ASSERT_TRUE(OpenFile(u"a.txt"_s));
    SetSettingsProfile(m_profile.get());
    QStringList seen;
    // Queued before the command runs, because Execute returns only when the modal dialog has
    // closed; the timer fires inside that dialog's loop.
    QTimer::singleShot(0, [&seen] {
        auto* dialog = dynamic_cast<CWindowListDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = Rows(*dialog);
        dialog->reject();
    });
    EXPECT_TRUE(m_frame->Router().Execute(cmd::Windows));
    EXPECT_EQ(seen, QStringList { u"a.txt"_s });
    SetSettingsProfile(nullptr);
    EXPECT_TRUE(m_profile->GetBinary(u"Dialog:WindowList"_s, u"WindowPlacement"_s).has_value());
}

} // namespace
