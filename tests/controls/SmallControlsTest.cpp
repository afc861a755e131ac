// The shared small controls and the property-list controls through their
// widgets: what each tells its owner, and when it keeps quiet.

#include "controls/SmallControls.h"

#include "ControlsTestSupport.h"
#include "controls/PropertyControls.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The check box of a row, where a click toggles it.
QPoint CheckBoxPoint(QListWidget& list, int row)
{
    // initFrom sets the rectangle to that of the whole widget, so the row's own rectangle has to
    // be put in after it. The style lays out a check box only when the option has
    // HasCheckIndicator; without the flag the returned point would not lie on a box.
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.rect = list.visualItemRect(list.item(row));
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    return list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list).center();
}

} // namespace

TEST(CNotifyCheckListBox, OnlyAClickThatChangesTheCheckIsReported)
{
    CNotifyCheckListBox list;
    list.resize(200, 120);
    list.AddRow(u"one"_s);
    list.AddRow(u"two"_s, true);
    list.show();
    QSignalSpy changes(&list, &CNotifyCheckListBox::checkChanged);
    // Row 1 was added checked, so this click clears it and the signal carries the row number, 1.
    // takeFirst then empties the spy, which is why the later checks expect a count of 0.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CheckBoxPoint(list, 1));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.takeFirst().at(0).toInt(), 1);
    EXPECT_FALSE(list.IsChecked(1));
    const QRect text = list.visualItemRect(list.item(0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(text.right() - 5, text.center().y()));
    EXPECT_EQ(changes.count(), 0) << "a click on the text leaves the check";
    list.SetChecked(0, true);
    EXPECT_EQ(changes.count(), 0) << "the program's own change is not reported";
}

TEST(CPropertyListCtrl, APressOnARowIsPostedAndAnythingElseReportsNoRow)
{
    CPropertyListCtrl list;
    list.setColumnCount(2);
    list.resize(300, 200);
    for (const QString& name : { u"a"_s, u"b"_s })
        list.addTopLevelItem(new QTreeWidgetItem({ name, u"value"_s }));
    list.show();
    QSignalSpy hover(&list, &CPropertyListCtrl::hover);
    QSignalSpy nothing(&list, &CPropertyListCtrl::hoverNothing);
    const QRect row = list.visualItemRect(list.topLevelItem(1));
    // Only a press is sent, with no release. The signal must not have arrived when the press
    // returns: the owner hears of it once the event loop runs, and gets the same viewport position
    // that was pressed.
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, QPoint(150, row.center().y()));
    EXPECT_EQ(hover.count(), 0) << "posted: the owner learns of it after the click";
    EXPECT_TRUE(list.selectedItems().isEmpty()) << "the press does not select the row";
    QApplication::processEvents();
    ASSERT_EQ(hover.count(), 1);
    EXPECT_EQ(hover.at(0).at(1).toPoint(), QPoint(150, row.center().y()));
    // The two rows end well above y = 190 in a list 200 high, so this press hits no row.
    // hoverNothing is counted before any events are processed, so unlike hover it is sent
    // directly. The processing afterwards shows that no late hover follows.
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, QPoint(150, 190));
    EXPECT_EQ(nothing.count(), 1);
    QApplication::processEvents();
    EXPECT_EQ(hover.count(), 1);
}

TEST(CPropertyDropList, AReleaseInsideHidesItAndReportsThePick)
{
    QWidget owner;
    owner.resize(200, 200);
    CPropertyDropList drop(&owner);
    drop.addItems({ u"one"_s, u"two"_s });
    drop.setGeometry(10, 10, 100, 80);
    owner.show();
    QSignalSpy picked(&drop, &CPropertyDropList::picked);
    const QRect row = drop.visualItemRect(drop.item(1));
    // The click is a press and a release inside the list. No events are processed before the
    // checks, so the report and the hiding must both happen during the release, with the current
    // row already moved to the pick.
    QTest::mouseClick(drop.viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(picked.count(), 1);
    EXPECT_FALSE(drop.isVisible());
    EXPECT_EQ(drop.currentRow(), 1);
}

TEST(COwnerDrawComboBox, EnterGoesToTheOwnerAndASelectionIsReportedWithTheControlId)
{
    QWidget owner;
    COwnerDrawComboBox combo(&owner);
    // The object name carries the control id as digits, and both signals hand it over as a number:
    // "1416" arrives as 1416.
    combo.setObjectName(u"1416"_s);
    combo.addItems({ u"one"_s, u"two"_s });
    owner.show();
    QSignalSpy enter(&combo, &COwnerDrawComboBox::enterPressed);
    QSignalSpy selected(&combo, &COwnerDrawComboBox::selectionChanged);
    ASSERT_NE(combo.Edit(), nullptr);
    combo.Edit()->setFocus();
    QTest::keyClick(combo.Edit(), Qt::Key_Return);
    ASSERT_EQ(enter.count(), 1);
    EXPECT_EQ(enter.at(0).at(0).toInt(), 1416);
    QTest::keyClick(combo.Edit(), Qt::Key_Down);
    // Down may be reported more than once, so the check asks for at least one report and looks at
    // the first.
    ASSERT_GE(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 1416);
    COwnerDrawComboBox list(&owner, false);
    EXPECT_EQ(list.Edit(), nullptr) << "a drop-down list has no edit part";
}

TEST(CPanelItemDelegate, AnEmptyItemMeasuresAsABlank)
{
    QListWidget list;
    CPanelItemDelegate delegate(&list);
    list.addItems({ QString(), u"text"_s });
    QStyleOptionViewItem option;
    option.initFrom(&list);
    // Row 0 has no text, which by itself would measure no width. The delegate must still give one
    // line of the font and some width, so that an empty row keeps its place in the list.
    const QSize empty = delegate.sizeHint(option, list.model()->index(0, 0));
    EXPECT_EQ(empty.height(), list.fontMetrics().height());
    EXPECT_GT(empty.width(), 0);
}

TEST(CColorEdit, EnterRunsTheReturnHandlerOncePerPress)
{
    ControlsScriptScope scope;
    const QString script = scope.WriteScript(
        u"combo.script"_s, "!!script\nfunction OnReturn() { output(\"ran\"); }\n!!/script\n");
    CColorEdit edit;
    edit.show();
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_TRUE(ControlsScriptScope::TakeOutputs().isEmpty()) << "no handler set";
    edit.SetScriptFile(script);
    edit.SetReturnHandler(u"OnReturn"_s);
    QTest::keyPress(&edit, Qt::Key_Return);
    // The last argument marks this event as an auto-repeat, as sent while a key is held down.
    // Three presses thus reach the edit, but only two outputs are expected: one for the held press
    // with its repeat and one for the separate click after the release.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&edit, &repeat);
    QTest::keyRelease(&edit, Qt::Key_Return);
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(ControlsScriptScope::TakeOutputs(), (QStringList { u"ran"_s, u"ran"_s }));
}
