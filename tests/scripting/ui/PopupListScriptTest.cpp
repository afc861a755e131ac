// Popup choice lists: where the popup opens, how the list answers keys and
// clicks, and Host.showPopupList from both engines over a real editor, the
// user's choice reaching the script's OnNotify.

#include "ScriptUiTestSupport.h"
#include "controls/Popup.h"
#include "controls/PopupListCtrl.h"
#include "documents/BuiltInTemplates.h"
#include "documents/DocManager.h"
#include "platform/MessageHub.h"
#include "scripting/objects/values/ScriptGlobals.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;
using platform::Variant;

namespace {

TEST(PopupPosition, OpensAtTheRectangleAndKeepsOnTheScreen)
{
    const QRect screen(0, 0, 1000, 800);
    struct Case {
        QRect requested;
        QSize size;
        QPoint expected;
    };
    const Case cases[] = {
        { { 100, 100, 20, 16 }, { 200, 150 }, { 100, 100 } },
        // Near the bottom it opens above the rectangle's top.
        { { 100, 700, 20, 16 }, { 200, 150 }, { 100, 550 } },
        // Near the right edge its right side lines up with the rectangle's.
        { { 900, 100, 50, 16 }, { 200, 150 }, { 750, 100 } },
        // Larger than the room on either side: pushed against the edges.
        { { 50, 100, 10, 16 }, { 1200, 900 }, { 0, 0 } },
        { { 990, 790, 5, 5 }, { 300, 200 }, { 695, 590 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PopupPosition(c.requested, c.size, screen), c.expected)
            << c.requested.x() << "," << c.requested.y();
    EXPECT_EQ(PopupPosition({ 10, 10, 5, 5 }, { 50, 50 }, QRect(100, 50, 800, 600)), QPoint(100, 50))
        << "never left of or above the screen";
}

class PopupListTest : public ::testing::Test {
protected:
    CPopupListCtrl* Show(const QStringList& rows, QWidget* focusWindow = nullptr)
    {
        m_chosen = -1;
        auto* list = new CPopupListCtrl(u"test"_s, [this](int row) { m_chosen = row; });
        list->addItems(rows);
        list->setCurrentRow(0);
        list->resize(120, 100);
        EXPECT_NE(CPopup::CreatePopup(list, list, focusWindow, QRect(10, 10, 1, 1)), nullptr);
        return list;
    }
    static void Settle()
    {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    int m_chosen = -1;
};

TEST_F(PopupListTest, TypingPicksTheFirstMatchingRowAndParenthesisChoosesIt)
{
    CPopupListCtrl* list = Show({ u"alpha"_s, u"Beta"_s, u"bend"_s, u"gamma"_s });
    QTest::keyClicks(list, u"be"_s);
    EXPECT_EQ(list->currentRow(), 1);
    QTest::keyClicks(list, u"n"_s);
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(list->TypedPrefix(), u"ben"_s);
    QTest::keyClick(list, Qt::Key_Backspace);
    QTest::keyClick(list, Qt::Key_Backspace);
    EXPECT_EQ(list->currentRow(), 1);
    QTest::keyClicks(list, u"("_s);
    EXPECT_EQ(m_chosen, 1) << "'(' chooses the selected row";
    EXPECT_EQ(CPopup::LastResult(), 0);
    Settle();
    EXPECT_EQ(CPopupListCtrl::TopList(), nullptr) << "the list went with its popup";
}

// Nothing typed while a list is open is lost: a character that no row starts
// with ends the list, and what was typed into the list goes on to the window
// that had the keys, followed by that character; after a chosen row, the "("
// that chose it follows too.
TEST_F(PopupListTest, ACharacterNoRowStartsWithEndsTheListAndGoesOnWithWhatWasTyped)
{
    QLineEdit editor;
    editor.show();
    CPopupListCtrl* list = Show({ u"alpha"_s, u"Beta"_s, u"bend"_s }, &editor);
    QTest::keyClicks(list, u"benx"_s);
    EXPECT_EQ(CPopup::LastResult(), 1) << "cancelled";
    EXPECT_EQ(m_chosen, -1);
    EXPECT_EQ(editor.text(), u"benx"_s);
    Settle();
    EXPECT_EQ(CPopupListCtrl::TopList(), nullptr);

    editor.clear();
    list = Show({ u"alpha"_s, u"Beta"_s }, &editor);
    QTest::keyClicks(list, u"al("_s);
    EXPECT_EQ(m_chosen, 0);
    EXPECT_EQ(CPopup::LastResult(), 0);
    EXPECT_EQ(editor.text(), u"("_s) << "the chosen name is its owner's to put in";
    Settle();
}

// Escape ends the list as a character that matches nothing does, without
// that character: what was typed into the list stays typed.
TEST_F(PopupListTest, EscapeHandsWhatWasTypedIntoTheListOnToTheWindowThatHadTheKeys)
{
    QLineEdit editor;
    editor.show();
    for (const QString& typed : { u"be"_s, QString() }) {
        editor.setText(u"x."_s);
        CPopupListCtrl* list = Show({ u"alpha"_s, u"Beta"_s }, &editor);
        QTest::keyClicks(list, typed);
        QTest::keyClick(list, Qt::Key_Escape);
        EXPECT_EQ(CPopup::LastResult(), 1);
        EXPECT_EQ(m_chosen, -1);
        EXPECT_EQ(editor.text(), u"x."_s + typed);
        EXPECT_EQ(editor.cursorPosition(), editor.text().size());
        Settle();
        EXPECT_EQ(CPopupListCtrl::TopList(), nullptr);
    }
}

// A list opened on a name typed in part counts that part as its prefix's
// start: letters typed into the list go on from it, and only they are handed
// back, on Escape or with a letter that matches nothing, since the part
// stands in the text already; Backspace never drops it. A part that no row
// begins with is no start of an entry and counts as nothing typed.
TEST_F(PopupListTest, ThePartTypedBeforeTheListOpenedStartsItsPrefixAndStaysInTheText)
{
    QLineEdit editor;
    editor.show();
    const struct {
        QString before;
        QString keys;
        int backspaces;
        Qt::Key last; // none when the keys end the list
        QString prefix; // before the last key
        int chosen;
        QString text;
    } cases[] = {
        { u"be"_s, u"n"_s, 0, Qt::Key_Escape, u"ben"_s, -1, u"x.ben"_s },
        { u"be"_s, u"n"_s, 0, Qt::Key_Tab, u"ben"_s, 2, u"x.be"_s },
        { u"be"_s, u"nx"_s, 0, Qt::Key_unknown, u"ben"_s, -1, u"x.benx"_s },
        { u"be"_s, u"n"_s, 3, Qt::Key_Escape, u"be"_s, -1, u"x.be"_s },
        { u"."_s, u"al"_s, 0, Qt::Key_Escape, u"al"_s, -1, u"x..al"_s },
    };
    for (const auto& c : cases) {
        const std::string name = (c.before + u'|' + c.keys).toStdString();
        editor.setText(u"x."_s + c.before);
        CPopupListCtrl* list = Show({ u"alpha"_s, u"Beta"_s, u"bend"_s }, &editor);
        list->StartPrefix(c.before);
        QTest::keyClicks(list, c.keys);
        for (int i = 0; i < c.backspaces; ++i)
            QTest::keyClick(list, Qt::Key_Backspace);
        if (c.last != Qt::Key_unknown) {
            EXPECT_EQ(list->TypedPrefix(), c.prefix) << name;
            QTest::keyClick(list, c.last);
        }
        EXPECT_EQ(m_chosen, c.chosen) << name;
        EXPECT_EQ(editor.text(), c.text) << name;
        Settle();
        EXPECT_EQ(CPopupListCtrl::TopList(), nullptr) << name;
    }
}

TEST_F(PopupListTest, NavigationKeysMoveByRowsAndPages)
{
    QStringList rows;
    for (int i = 0; i < 12; ++i)
        rows << u"row %1"_s.arg(i);
    CPopupListCtrl* list = Show(rows);
    struct Step {
        Qt::Key key;
        int row;
    };
    for (const Step& step : { Step { Qt::Key_Down, 1 }, Step { Qt::Key_Down, 2 }, Step { Qt::Key_Down, 3 },
             Step { Qt::Key_PageUp, 0 }, Step { Qt::Key_PageDown, 5 }, Step { Qt::Key_PageDown, 10 },
             Step { Qt::Key_PageDown, 11 }, Step { Qt::Key_Down, 11 }, Step { Qt::Key_Home, 0 },
             Step { Qt::Key_Up, 0 }, Step { Qt::Key_End, 11 } }) {
        QTest::keyClick(list, step.key);
        EXPECT_EQ(list->currentRow(), step.row) << "after key " << step.key;
    }
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(m_chosen, 11);
    Settle();
}

TEST_F(PopupListTest, EscapeAClickElsewhereOrAClickOnARowEndTheList)
{
    CPopupListCtrl* list = Show({ u"one"_s, u"two"_s });
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_EQ(CPopup::LastResult(), 1);
    EXPECT_EQ(m_chosen, -1);
    Settle();

    list = Show({ u"one"_s, u"two"_s });
    list->window()->close();
    EXPECT_EQ(CPopup::LastResult(), 1) << "a click outside cancels";
    EXPECT_EQ(m_chosen, -1);
    Settle();

    list = Show({ u"one"_s, u"two"_s });
    const QPoint second = list->visualItemRect(list->item(1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(m_chosen, 1);
    Settle();
}

TEST_F(PopupListTest, ANewListHidesTheOneBeforeItUntilItGoes)
{
    CPopupListCtrl* outer = Show({ u"outer"_s });
    CPopupListCtrl* inner = Show({ u"inner"_s });
    EXPECT_FALSE(outer->window()->isVisible());
    EXPECT_EQ(CPopupListCtrl::TopList(), inner);
    QTest::keyClick(inner, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(CPopupListCtrl::TopList(), outer);
    EXPECT_TRUE(outer->window()->isVisible());
    QTest::keyClick(outer, Qt::Key_Escape);
    Settle();
}

class ScriptPopupList : public ScriptUiFixture {
protected:
    ScriptPopupList()
    {
        const QString target = m_dir.filePath(u"target.txt"_s);
        testsupport::WriteFile(target, "first line\nsecond line\n");
        SetScriptGlobal(u"target"_s, Variant(target));
        CreateBuiltInTemplates(*m_manager);
    }
    ~ScriptPopupList() override { m_manager->CloseDocuments(true); }
    static QStringList Rows(const CPopupListCtrl& list)
    {
        QStringList rows;
        for (int row = 0; row < list.count(); ++row)
            rows << list.item(row)->text();
        return rows;
    }
    static void Settle()
    {
        for (int i = 0; i < 3; ++i) {
            platform::MessageHub::PumpPending();
            QApplication::processEvents();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<CLanternDocManager> m_manager = std::make_unique<CLanternDocManager>();
};

TEST_F(ScriptPopupList, JScriptShowsTokensByKindAndHearsOfTheChosenOne)
{
    auto site = Run(u"PopupChoices.script"_s);
    EXPECT_EQ(TakeLog().toStdString(),
        "true\n"
        "Invalid parameter 4 in call to showPopupList(). Expected List object.\n");
    CPopupListCtrl* list = CPopupListCtrl::TopList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Rows(*list),
        QStringList({ u"length"_s, u"count"_s, u"charAt"_s, u"String"_s, u"concat"_s, u"indexOf"_s }));
    for (int row = 0; row < list->count(); ++row)
        EXPECT_EQ(list->item(row)->icon().isNull(), row >= 4) << "only tokens have pictures: row " << row;
    EXPECT_EQ(list->height(), 60) << "the negative size is the largest height";
    EXPECT_TRUE(list->hasFocus());
    QTest::keyClicks(list, u"cha"_s);
    QTest::keyClick(list, Qt::Key_Tab);
    Settle();
    EXPECT_EQ(TakeLog(), u"chose Token charAt in Editor\n"_s);
    EXPECT_EQ(CPopupListCtrl::TopList(), nullptr);
}

TEST_F(ScriptPopupList, VbScriptGivesAnExactSizeAndACancelTellsNothing)
{
    auto site = Run(u"PopupChoicesVb.script"_s);
    EXPECT_EQ(TakeLog(), u"300 100\n"_s) << "an exact size leaves the point alone";
    CPopupListCtrl* list = CPopupListCtrl::TopList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->size(), QSize(300, 100));
    EXPECT_EQ(Rows(*list), QStringList({ u"alpha"_s, u"beta"_s, u"gamma"_s }));
    QTest::keyClick(list, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(TakeLog(), QString()) << "a cancelled list tells nothing";
    EXPECT_EQ(CPopupListCtrl::TopList(), nullptr);
}

} // namespace
