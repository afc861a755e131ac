// The dialog layout helper on a real dialog: controls follow their anchors
// by exactly the change of size, never drift, and the placement goes through
// the settings profile.

#include "controls/DialogResizer.h"

#include "base/SettingsProfile.h"
#include "platform/Profile.h"

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QSizeGrip>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A dialog of 300 x 200 with a list (0,0,1,1), a button (1,0,1,0), an
// OK button (1,1,1,1) and a centred control (0.5,0,0.5,0).
class ResizedDialog : public ::testing::Test {
protected:
    // The children get their names and rectangles before AddControl runs, and the dialog already
    // has its 300 x 200 size. Those are the values that later changes of size are measured from.
    ResizedDialog()
    {
        dialog.resize(300, 200);
        list = Child<QListWidget>(1023, QRect(10, 10, 200, 150));
        button = Child<QPushButton>(1024, QRect(220, 10, 70, 25));
        ok = Child<QPushButton>(1, QRect(220, 165, 70, 25));
        centred = Child<QPushButton>(1422, QRect(120, 170, 60, 20));
        resizer = new CDialogResizer(dialog);
        resizer->Initialize();
        // The factors give the share of the size change that the left, top, right and bottom edges
        // take. With (0, 0, 1, 1) the top left corner stays and the bottom right one moves by the
        // whole change.
        resizer->AddControl(1023, 0, 0, 1, 1);
        resizer->AddControl(1024, 1, 0, 1, 0);
        resizer->AddControl(1, 1, 1, 1, 1);
        resizer->AddControl(1422, 0.5f, 0, 0.5f, 0);
        // A hidden window gets its resize events only when shown.
        dialog.show();
    }

    template <class T> T* Child(int id, const QRect& rect)
    {
        auto* child = new T(&dialog);
        // The object name is the only link between this widget and the number given to AddControl,
        // which receives no pointer.
        child->setObjectName(QString::number(id));
        child->setGeometry(rect);
        return child;
    }

    QDialog dialog;
    QListWidget* list;
    QPushButton* button;
    QPushButton* ok;
    QPushButton* centred;
    CDialogResizer* resizer;
};

} // namespace

TEST_F(ResizedDialog, ControlsFollowTheirAnchorsByTheChangeOfSize)
{
    // The change is 100 x 60, so the list becomes 200 + 100 by 150 + 60, the OK button moves from
    // (220, 165) to (320, 225), and the centred one moves right by 0.5 * 100.
    dialog.resize(400, 260);
    EXPECT_EQ(list->geometry(), QRect(10, 10, 300, 210)) << "the list grows by the whole change";
    EXPECT_EQ(button->geometry(), QRect(320, 10, 70, 25))
        << "the button keeps its distance to the right edge";
    EXPECT_EQ(ok->geometry(), QRect(320, 225, 70, 25));
    EXPECT_EQ(centred->geometry(), QRect(170, 170, 60, 20)) << "half the width change";
    EXPECT_EQ(dialog.minimumSize(), QSize(300, 200)) << "the designed size is the smallest";
    auto* gripper = dialog.findChild<QSizeGrip*>(u"32767"_s);
    ASSERT_NE(gripper, nullptr);
    // QRect's bottom right is the last pixel inside, hence 399 and 259 for a dialog of 400 x 260.
    EXPECT_EQ(gripper->geometry().bottomRight(), QPoint(399, 259)) << "the gripper stays in the corner";
}

TEST_F(ResizedDialog, FractionalFactorsNeverDriftOverManyResizes)
{
    // Odd widths leave the centred control on half pixels, for example 1.5 at 303. Were each
    // truncated position the start of the next step, the losses would add up and the return to 300
    // would miss 120.
    for (int width : { 301, 303, 317, 450, 302, 999, 301 })
        dialog.resize(width, 200);
    dialog.resize(300, 200);
    EXPECT_EQ(centred->geometry(), QRect(120, 170, 60, 20));
    EXPECT_EQ(list->geometry(), QRect(10, 10, 200, 150));
    dialog.resize(301, 200);
    EXPECT_EQ(centred->geometry().left(), 120) << "half a pixel is truncated, not accumulated";
    // The record keeps the exact 120 + 0.5 while the widget gets whole pixels.
    EXPECT_EQ(resizer->AnchorRect(1422)->left(), 120.5);
}

TEST_F(ResizedDialog, RegisteringAnIdAgainAddsItsFactorsAndUnknownIdsAreIgnored)
{
    // The sum is (1, 1, 1, 1), so growing by 10 x 20 shifts the button from (220, 10) to (230, 30)
    // and leaves its size alone.
    resizer->AddControl(1024, 0, 1, 0, 1); // (1,0,1,0) + (0,1,0,1)
    resizer->AddControl(4711, 1, 1, 1, 1);
    EXPECT_FALSE(resizer->AnchorRect(4711));
    dialog.resize(310, 220);
    EXPECT_EQ(button->geometry(), QRect(230, 30, 70, 25));
}

TEST_F(ResizedDialog, ADestroyedControlIsSkippedButItsRecordStillFollows)
{
    delete list;
    dialog.resize(320, 200);
    // The record goes on without its widget: 200 + 20 is 220. The button, registered after the
    // list, still moves, so the missing widget doesn't end the layout pass.
    EXPECT_EQ(resizer->AnchorRect(1023)->width(), 220.0);
    EXPECT_EQ(button->geometry().left(), 240);
}

TEST_F(ResizedDialog, PlacementIsKeptInTheProfileAndOnlyAWholeRecordIsApplied)
{
    QTemporaryDir dir;
    platform::Profile profile(dir.filePath(u"settings.ini"_s));
    SetSettingsProfile(&profile);
    dialog.move(40, 50);
    dialog.resize(360, 240);
    resizer->SavePlacement(u"Dialog:ChooseListPick"_s);
    const std::optional<QByteArray> stored
        = profile.GetBinary(u"Dialog:ChooseListPick"_s, u"WindowPlacement"_s);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 44);
    EXPECT_EQ(DecodeWindowPlacement(*stored), dialog.geometry()) << "the client area on the screen";
    EXPECT_EQ(dialog.geometry().size(), QSize(360, 240));

    QDialog other;
    other.resize(300, 200);
    auto* otherList = new QListWidget(&other);
    otherList->setObjectName(u"1023"_s);
    otherList->setGeometry(10, 10, 200, 150);
    CDialogResizer otherResizer(other);
    otherResizer.Initialize();
    otherResizer.AddControl(1023, 0, 0, 1, 1);
    // The controls are registered before loading, so the restored size has anchors to work on. The
    // list gains 60 x 40 and ends at 260 x 190.
    otherResizer.LoadPlacement(u"Dialog:ChooseListPick"_s);
    other.show();
    EXPECT_EQ(other.geometry(), dialog.geometry()) << "a restored size lays the controls out at once";
    EXPECT_EQ(otherList->geometry(), QRect(10, 10, 260, 190));

    // This is one byte short of the 44 that SavePlacement stores. Neither it nor the missing entry
    // may change the 360 x 240 already applied.
    profile.WriteBinary(u"Dialog:Damaged"_s, u"WindowPlacement"_s, QByteArray(43, 'x'));
    otherResizer.LoadPlacement(u"Dialog:Damaged"_s);
    otherResizer.LoadPlacement(u"Dialog:Missing"_s);
    EXPECT_EQ(other.size(), QSize(360, 240));
    SetSettingsProfile(nullptr);
}
