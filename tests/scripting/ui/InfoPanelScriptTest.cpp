// Info panels with tree and list forms, filled by scripts of both engines
// and checked through the panel's widgets.

#include "ScriptUiTestSupport.h"
#include "controls/InfoPanelBar.h"
#include "controls/InfoPanelForms.h"
#include "controls/TreeTable.h"
#include "controls/TreeTableView.h"
#include "platform/MessageHub.h"
#include "tools/OutputEdit.h"
#include "tools/OutputSink.h"
#include "tools/OutputTabPanel.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

// Scripts build info panels in the frame, and the tests compare what the scripts logged with what
// the panel's widgets and models hold. A panel keeps forms as tabs, and a form shows its rows
// through a tree table whose model is read here. The script hears of a tab change through a posted
// call, so pending messages must be pumped before that part of the log is taken. The focus test
// drives the panel directly from C++.
class ScriptInfoPanel : public ScriptUiFixture {
protected:
    CInfoPanelBar* Panel(const QString& name) const { return m_frame->FindInfoPanel(name); }
    static QStringList TabTitles(CInfoPanelBar& panel)
    {
        QStringList titles;
        // The panel must already hold its tab widget, as the result of the search is used
        // unchecked.
        const QTabBar* bar = panel.findChild<QTabWidget*>()->tabBar();
        for (int i = 0; i < bar->count(); ++i)
            titles << bar->tabText(i);
        return titles;
    }
    // Reads one column of the rows directly under a parent and does not go deeper. An invalid
    // parent index stands for the top level.
    static QStringList Texts(const QAbstractItemModel& model, const QModelIndex& parent, int column)
    {
        QStringList texts;
        for (int row = 0; row < model.rowCount(parent); ++row)
            texts << model.index(row, column, parent).data().toString();
        return texts;
    }
};

} // namespace

TEST_F(ScriptInfoPanel, AScriptFillsTreeAndListFormsAsTabsOfItsPanel)
{
    auto site = Run(u"InfoPanel.script"_s);
    EXPECT_EQ(TakeLog(),
        u"InfoPanel true true\n"
        "true\n"
        "TreeForm TreeTable 1 2\n"
        "true true true true\n"
        "TreeForm TreeForm TreeForm true true\n"
        "1 2\n"
        "true false true\n"
        "false\n"
        "true\n"_s);
    // The script's panel is titled "Results View"; it is found although the case differs.
    CInfoPanelBar* panel = Panel(u"RESULTS view"_s);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->objectName(), u"InfoPanel:Results View"_s);
    EXPECT_EQ(panel->windowTitle(), u"Results View"_s);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(TabTitles(*panel), (QStringList { u"Calls"_s, u"Files"_s })) << "the tab named 1 was removed";
    EXPECT_EQ(panel->ActiveForm()->TabName(), u"Files"_s);
    // The control ids 1 and 2 are one ahead of the positions 0 and 1.
    EXPECT_EQ(panel->Tab(0, QString())->ControlId(), 1);
    EXPECT_EQ(panel->Tab(1, QString())->ControlId(), 2);

    // What the user sees in the tree form: its columns, rows and a row's children.
    CTreeTableView* tree = panel->Tab(0, QString())->Table().View();
    ASSERT_NE(tree, nullptr);
    const QAbstractItemModel& model = *tree->model();
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), u"Value"_s);
    EXPECT_EQ(Texts(model, {}, 0), (QStringList { u"main"_s, u"other"_s }));
    // "other" was given no value, so its second cell is empty.
    EXPECT_EQ(Texts(model, {}, 1), (QStringList { u"12"_s, QString() }));
    EXPECT_EQ(Texts(model, model.index(0, 0), 0), QStringList { u"helper"_s });
    CTreeTableView* list = panel->Tab(1, QString())->Table().View();
    EXPECT_EQ(Texts(*list->model(), {}, 0), (QStringList { u"a.txt"_s, u"b.txt"_s }));
    // isVisibleTo() tells whether the form would show if the panel did, so the check does not
    // depend on the panel being on the screen.
    EXPECT_TRUE(list->isVisibleTo(panel));
    EXPECT_FALSE(tree->isVisibleTo(panel)) << "only the active tab's form shows";

    // The tab-change function runs later with the newly active form: the
    // first tab added, then "Files" made active.
    platform::MessageHub::PumpPending();
    // Neither line was in the log taken right after Run, because the calls were still waiting.
    EXPECT_EQ(TakeLog(), u"now TreeForm\nnow ListForm\n"_s);
    // The user's click on a tab tells the script too.
    panel->findChild<QTabWidget*>()->tabBar()->setCurrentIndex(0);
    platform::MessageHub::PumpPending();
    EXPECT_EQ(TakeLog(), u"now TreeForm\n"_s);
}

TEST_F(ScriptInfoPanel, VbScriptFindsTabsByItsSmallNumbers)
{
    auto site = Run(u"InfoPanelVb.script"_s);
    // On a mismatch the text of the output panel is printed as well.
    EXPECT_EQ(TakeLog(), u"ListForm TreeForm ListForm True 1"_s)
        << m_frame->OutputPanel()->Sink()->GetEdit()->Text().toStdString();
    EXPECT_EQ(TabTitles(*Panel(u"Vb Panel"_s)), (QStringList { u"One"_s, u"Two"_s }));
}

TEST_F(ScriptInfoPanel, ActivatingAnotherTabLeavesTheFocusWhereItWas)
{
    CInfoPanelBar* panel = m_frame->NewInfoPanel(u"Focus"_s);
    // Asking for a panel again under the same name in another case gives back the existing one,
    // not a second.
    EXPECT_EQ(m_frame->NewInfoPanel(u"FOCUS"_s), panel);
    // The test keeps its own references to both forms, which matters once a tab is deleted below.
    auto first = panel->NewForm(u"First"_s, u"ListForm");
    auto second = panel->NewForm(u"Second"_s, u"TreeForm");
    EXPECT_EQ(panel->NewForm(u"Third"_s, u"listform"), nullptr) << "kinds are compared exactly";
    EXPECT_TRUE(first->Window()->isHidden()) << "not shown until it is a tab";
    panel->AddTab(*first);
    panel->AddTab(*second);
    // The frame is the parent and deletes the field, so the test does not.
    auto* elsewhere = new QLineEdit(m_frame.get());
    elsewhere->show();
    m_frame->activateWindow();
    elsewhere->setFocus();
    // A widget gets the focus only in an active window; without this starting point the checks
    // below would prove nothing.
    ASSERT_EQ(QApplication::focusWidget(), elsewhere);

    panel->SetActive(true, second.get());
    EXPECT_EQ(panel->ActiveForm(), second.get());
    EXPECT_EQ(QApplication::focusWidget(), elsewhere);
    // The same call again, now that the tab is already active, does move the focus into the form.
    panel->SetActive(true, second.get());
    // The focus may land on the form's window or on a widget inside it; both count.
    EXPECT_TRUE(second->Window()->isAncestorOf(QApplication::focusWidget())
        || QApplication::focusWidget() == second->Window())
        << "the active tab takes the focus";

    // Removing a tab gives up only the panel's reference.
    panel->DeleteTab(*first);
    EXPECT_EQ(panel->TabCount(), 1);
    // The form and its window live on through the reference held in "first".
    ASSERT_NE(first->Window(), nullptr);
    // Deleting a tab that is no longer in the panel must do no harm to the form.
    panel->DeleteTab(*first);
    EXPECT_NE(first->Window(), nullptr);
}

TEST_F(ScriptInfoPanel, ComboFormsShowTheirLabelComboBoxAndTable)
{
    auto site = Run(u"ComboForms.script"_s);
    EXPECT_EQ(TakeLog().toStdString(),
        "ComboListForm ToolBarComboBoxButton ListTable ComboTreeForm TreeTable true\n")
        << m_frame->OutputPanel()->Sink()->GetEdit()->Text().toStdString();
    CInfoPanelBar* panel = Panel(u"Context Panel"_s);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(TabTitles(*panel), (QStringList { u"Files"_s, u"Calls"_s }));
    QWidget* files = panel->Tab(0, QString())->Window();
    auto* label = files->findChild<QLabel*>(u"1302"_s);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), u"Project files:"_s) << "an empty label text changes nothing";
    // The label is fitted to its text: the text's width in its own font plus 5 pixels.
    EXPECT_EQ(label->width(), label->fontMetrics().horizontalAdvance(label->text()) + 5);
    auto* combo = files->findChild<QComboBox*>(u"1416"_s);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(Texts(*panel->Tab(0, QString())->Table().View()->model(), {}, 0),
        (QStringList { u"a.txt"_s, u"b.txt"_s }));

    // The combo box fills from its script as it drops down; a choice reaches
    // the script.
    combo->showPopup();
    // The drop-down may close again at once, since the four entries filled in on opening stay in
    // the box.
    combo->hidePopup();
    EXPECT_EQ(combo->count(), 4);
    combo->setCurrentIndex(2);
    // Qt sends activated() only for a user's choice, not for setCurrentIndex(), so the signal is
    // sent by hand. The script then logs the index as "item 2".
    emit combo->activated(2);
    EXPECT_EQ(TakeLog(), u"dropdown\nitem 2\n"_s);
}
