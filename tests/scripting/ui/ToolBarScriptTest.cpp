// Toolbars built by real .script files, then used as a user would: clicking
// their buttons, typing into their edit boxes, dropping down their combo box
// and menu button.

#include "ScriptUiTestSupport.h"
#include "base/ScriptArguments.h"
#include "mainframe/CommandRouter.h"
#include "platform/MessageHub.h"
#include "scripting/objects/values/ScriptGlobals.h"
#include "scripting/ui/ToolBar.h"
#include "support/QtPrinters.h"
#include "tools/OutputEdit.h"
#include "tools/OutputSink.h"
#include "tools/OutputTabPanel.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;
using platform::Variant;

namespace {

// Runs scripts that build toolbars in the real main window, then works the resulting Qt widgets as
// a user would. Control goes from a click or key press through the program to the script's
// handlers, which write to the "log" global that each check takes and empties. Button ids travel
// from the scripts to the tests in other globals, and FindToolBarButton turns them into actions.
// The class adds a picture for the buttons and lookups for bars, ids and output text.
class ScriptToolBars : public ScriptUiFixture {
protected:
    ScriptToolBars()
    {
        // The base constructor has already run, so the scratch folder exists and the picture's
        // path can be handed to scripts in a global before any of them starts.
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::magenta);
        m_picture = m_dir.filePath(u"run.bmp"_s);
        picture.save(m_picture, "BMP");
        SetScriptGlobal(u"picture"_s, Variant(m_picture));
    }
    QString Output() const
    {
        // Output may still be waiting as a message, so the queue is emptied before the text is
        // read.
        platform::MessageHub::PumpPending();
        return m_frame->OutputPanel()->Sink()->GetEdit()->Text();
    }
    QToolBar* Bar(const QString& name) const { return m_frame->findChild<QToolBar*>(name); }
    static void Click(QToolBar* bar, QAction* action)
    {
        // The toolbar makes the button for an action itself, so the widget to click has to be
        // asked for.
        QWidget* button = bar->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        const QString text = VariantToString(GetScriptGlobal(u"ids"_s).value_or(Variant()));
        // The script joins its ids with commas: "31,32" gives 31 and 32, and a piece that is no
        // number gives 0.
        for (const QString& id : text.split(u','))
            ids.push_back(id.toInt());
        return ids;
    }

    QString m_picture;
};

} // namespace

TEST_F(ScriptToolBars, AScriptBuildsABarWhoseButtonsBoxesAndMenusRunItsScripts)
{
    auto site = Run(u"ToolBars.script"_s);
    EXPECT_EQ(TakeLog(),
        u"ToolBar Script Bar 0 false\n"
        "ToolBarIconButton 0 true\n"
        "ToolBarIconRadioButton ToolBarIconRadioButton true true\n"
        "0\n"
        "ToolBarLabelButton true\n"
        "ToolBarComboBoxButton false\n"
        "ToolBarMenuButton true\n"
        "8 Go true true\n"
        "true\n"
        "1 0\n"
        "Main true Main\n"
        "true true -1\n"
        "Button index is out of range in call to setButton()\n"
        "true\n"_s);
    const std::vector<int> ids = Ids();
    // The order is the script's: icon, radio, text and run button. The indexing below needs all
    // four.
    ASSERT_EQ(ids.size(), 4U);
    const int iconId = ids[0];
    const int radioId = ids[1];
    const int textId = ids[2];
    const int runId = ids[3];
    // The script's handler knows the icon button by this global, so its command is logged as
    // "run", while the other buttons are logged by their number.
    SetScriptGlobal(u"runId"_s, Variant(iconId));

    QToolBar* bar = Bar(u"Script Bar"_s);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(m_frame->toolBarBreak(bar)) << "a bar docked beside no other starts a row of its own";
    QAction* icon = FindToolBarButton(bar, iconId);
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->icon().isNull()) << "the picture shows on the button";
    EXPECT_EQ(icon->toolTip(), u"Run me"_s);

    // The icon button runs its command.
    Click(bar, icon);
    EXPECT_EQ(TakeLog(), u"DoCommand run undefined\n"_s);

    // The radio button the script pressed stays pressed through the idle
    // update, and a click releases it; the text button the script disabled
    // stays disabled.
    QAction* radio = FindToolBarButton(bar, radioId);
    QAction* text = FindToolBarButton(bar, textId);
    ASSERT_NE(radio, nullptr);
    ASSERT_NE(text, nullptr);
    m_frame->UpdateToolBarStates();
    EXPECT_TRUE(radio->isChecked());
    EXPECT_FALSE(text->isEnabled());
    EXPECT_EQ(text->text(), u"Go"_s);
    Click(bar, radio);
    EXPECT_FALSE(radio->isChecked());
    EXPECT_EQ(TakeLog(), u"DoCommand %1 undefined\n"_s.arg(radioId));

    // Typing into the edit box runs its handler with the text.
    QLineEdit* edit = nullptr;
    QComboBox* combo = bar->findChild<QComboBox*>();
    for (QLineEdit* candidate : bar->findChildren<QLineEdit*>()) {
        // An editable combo box owns a line edit too, and the recursive search finds both. The one
        // whose parent is the combo box is passed over.
        if (!combo || candidate->parent() != combo)
            edit = candidate;
    }
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(edit->text(), u"start"_s);
    edit->setFocus();
    edit->selectAll();
    // The handler runs once for each key, so two keys give two log lines; the first key replaces
    // the selected "start".
    QTest::keyClicks(edit, u"ab"_s);
    EXPECT_EQ(TakeLog(), u"edit a\nedit ab\n"_s);

    // Dropping the combo box down fills it from its handler, the item it
    // chose selected; choosing an item and typing report text and index, and
    // Return runs its handler once.
    combo->showPopup();
    EXPECT_EQ(TakeLog(), u"dropdown\n"_s);
    ASSERT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->itemText(0), u"alpha"_s);
    EXPECT_EQ(combo->itemText(2), u"gamma"_s);
    // The last entry is an empty text, and it counts as an item like the others.
    EXPECT_EQ(combo->itemText(3), QString());
    EXPECT_EQ(combo->currentText(), u"beta"_s);
    QAbstractItemView* list = combo->view();
    // The selection starts on beta, index 1; one step down reaches gamma, index 2, which is the
    // "item 2" in the log.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(TakeLog(), u"text gamma\nitem 2\n"_s);
    QTest::keyClick(combo->lineEdit(), Qt::Key_X);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    // The typed x is added to "gamma". The text no longer matches an entry, yet the index reported
    // is still 2, and Return adds one line of its own.
    EXPECT_EQ(TakeLog(), u"text gammax\nitem 2\nreturn\n"_s);

    // The menu button's script fills its drop-down; choosing the item runs it.
    QAction* menuButton = nullptr;
    for (QAction* action : bar->actions()) {
        // A menu button is told from the others by the "dropDown" property on its action.
        if (action->property("dropDown").toBool())
            menuButton = action;
    }
    ASSERT_NE(menuButton, nullptr);
    QStringList shown;
    // The timer is set before the click, since an open menu holds the click until it closes. It
    // then reads the entries, runs the first and closes the menu from within.
    QTimer::singleShot(50, [&shown] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Without a popup the list stays empty, and the comparison after the click fails.
        if (!popup)
            return;
        for (QAction* item : popup->actions())
            shown << item->text();
        if (!popup->actions().isEmpty())
            popup->actions().front()->trigger();
        popup->close();
    });
    Click(bar, menuButton);
    EXPECT_EQ(shown, QStringList { u"From the drop-down"_s })
        << MessageBoxes().join(u"|"_s).toStdString() << Output().toStdString();
    // Only the first line of the log is compared; whatever follows it is left open.
    EXPECT_EQ(TakeLog().section(u'\n', 0, 0), u"OnEvent Menu .main"_s);

    // The main toolbar's Run button now runs the script's command.
    QAction* run = FindToolBarButton(m_frame->findChild<QToolBar*>(u"Main"_s), runId);
    // The button need not sit on the bar named "Main", so the other bars are searched for its id
    // as well.
    if (!run) {
        for (QToolBar* candidate : m_frame->findChildren<QToolBar*>()) {
            if (!run)
                run = FindToolBarButton(candidate, runId);
        }
    }
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->toolTip(), u"New tip"_s);
    // Triggering the action needs no visible button, unlike a mouse click.
    run->trigger();
    EXPECT_EQ(TakeLog(), u"DoCommand %1 undefined\n"_s.arg(runId));
}

TEST_F(ScriptToolBars, APictureThatIsMissingHugeOrNoPictureLeavesTheButtonWithoutOneAndSaysSo)
{
    const QString huge = m_dir.filePath(u"huge.png"_s);
    // This is a well-formed PNG, 5000 pixels wide and 20 high, so only its size can be the reason
    // for turning it down.
    QImage(5000, 20, QImage::Format_RGB32).save(huge, "PNG");
    const QString text = m_dir.filePath(u"text.bmp"_s);
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The name ends in .bmp, but the content is plain text, so the extension alone must not be
    // enough.
    file.write("no picture here");
    file.close();
    const QString missing = m_dir.filePath(u"missing.bmp"_s);
    for (const QString& path : { missing, huge, text }) {
        SetScriptGlobal(u"picture"_s, Variant(path));
        auto site = Run(u"ToolBarPicture.script"_s);
        // The script goes on to its last line with each bad picture: the trouble is a warning in
        // the output, not a script error.
        EXPECT_EQ(TakeLog(), u"placed\n"_s) << path.toStdString();
    }
    const QString output = Output();
    // A missing file is reported as a bad path; the two files that exist share the other wording,
    // "was not loaded".
    EXPECT_TRUE(output.contains(u"Warning: Bitmap path, \"%1\" is not a valid path"_s.arg(missing)))
        << output.toStdString();
    EXPECT_TRUE(output.contains(u"Warning: Bitmap at, \"%1\" was not loaded"_s.arg(huge)))
        << output.toStdString();
    EXPECT_TRUE(output.contains(u"Warning: Bitmap at, \"%1\" was not loaded"_s.arg(text)))
        << output.toStdString();
    QToolBar* bar = Bar(u"Picture Bar"_s);
    ASSERT_NE(bar, nullptr);
    // Separators are exempt, since only buttons could carry a picture.
    for (QAction* action : bar->actions())
        EXPECT_TRUE(action->icon().isNull() || action->isSeparator());
}

TEST_F(ScriptToolBars, VbScriptMakesAFloatingBarThatKeepsItsObjectAsAGlobal)
{
    auto site = Run(u"ToolBarsVb.script"_s);
    EXPECT_EQ(TakeLog(),
        u"1 Hello True True\n"
        "False False True\n"
        "False False\n"_s);
    // The script site is let go before the bar is looked up, so that nothing but the script global
    // can be keeping the bar.
    site.Reset();
    QToolBar* bar = Bar(u"VB Bar"_s);
    ASSERT_NE(bar, nullptr) << "the global keeps the bar";
    EXPECT_TRUE(bar->isVisible());
    // A docked bar would have the main window as its window.
    EXPECT_NE(bar->window(), m_frame.get()) << "it floats in a window of its own";
    const int id = VariantToInt(GetScriptGlobal(u"vbId"_s).value_or(Variant()), 0);
    QAction* hello = FindToolBarButton(bar, id);
    ASSERT_NE(hello, nullptr);
    EXPECT_EQ(hello->toolTip(), u"Hello tip"_s);
    Click(bar, hello);
    EXPECT_EQ(TakeLog(), u"DoCommand %1 vb\n"_s.arg(id));
}

namespace {

TEST_F(ScriptToolBars, ARightClickOnABarOrTheMenuBarAsksForTheToolbarPreferences)
{
    // The returned site is dropped at once, and the bar is still there for the clicks below.
    Run(u"ToolBars.script"_s);
    TakeLog();
    for (QWidget* target : std::initializer_list<QWidget*> { Bar(u"Script Bar"_s), m_frame->menuBar() }) {
        ASSERT_NE(target, nullptr);
        const QPoint point(target->width() - 3, target->height() / 2);
        // The event is sent straight to the bar, so no button or menu entry on it gets the click
        // first. It carries both the local and the screen position.
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, target->mapToGlobal(point));
        QApplication::sendEvent(target, &event);
        EXPECT_EQ(TakeLog(), u"toolbar preferences\n"_s) << target->objectName().toStdString();
    }
}

} // namespace

// Application.getWindowRect("toolbar.<name>") measures the bar of the
// toolbar object that the script global of that name holds, or else the bar
// the program keeps under "ToolBar.<name>"; anything else measures nothing.
TEST_F(ScriptToolBars, AToolbarGlobalGivesItsBarsRectangle)
{
    auto site = Run(u"ToolBarRect.script"_s);
    QToolBar* bar = Bar(u"Rect Bar"_s);
    ASSERT_NE(bar, nullptr);
    const QRect rect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    // QRect::right() is the last pixel inside, one less than the edge the script reports: a bar at
    // left 10 with width 100 has right() 109 and is expected as 110. The same goes for the bottom.
    const QString expected
        = u"%1 %2 %3 %4"_s.arg(rect.left()).arg(rect.top()).arg(rect.right() + 1).arg(rect.bottom() + 1);
    // An empty rectangle could not be told from the zeros that stand for "nothing measured".
    EXPECT_FALSE(rect.isEmpty());
    // The log ends in a newline, so splitting it leaves an empty last piece.
    EXPECT_EQ(TakeLog().split(u'\n'),
        QStringList({ expected, expected, u"0 0 0 0"_s, u"0 0 0 0"_s, u"0 0 0 0"_s, QString() }));
}
