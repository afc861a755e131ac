// The "Breakpoint" dialog through its widgets: it shows a breakpoint of an
// editor, stores what the user changed on OK, tells a running debugger of an
// activation change and of a removal through the debugger's handler scripts,
// and removes the breakpoint with its marker.

#include "scripting/ui/BreakpointDialog.h"

#include "EditorObjectsFixture.h"
#include "scripthost/BreakpointTable.h"
#include "scripting/objects/markers/Breakpoint.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class BreakpointDialogTest : public EditorObjects {
protected:
    void SetUp() override
    {
        m_document = OpenFile(u"Work.java"_s, "class Work {\n    int a;\n    int b;\n}\n");
        ASSERT_NE(ViewOf(m_document), nullptr);
        // The debugger's handler scripts log which function ran, with the line.
        for (const QString& function : { u"UpdateBreakpoint"_s, u"ClearBreakpoint"_s })
            testsupport::WriteFile(PathOf(u"Tools/"_s + function + u".script"_s),
                (u"!!script\n"_s
                    + JScript(
                        u"function %1(b) { log(\"%1 \" + b.getLineIndex() + \" \" + b.active); }\n"_s.arg(
                            function))
                    + u"!!/script\n"_s)
                    .toUtf8());
        Run(u"JScript"_s, JScript(uR"js(
var b = getActiveEditor().setBreakpoint(2);
b.count = 3;
setGlobal("b", b);
var d = createObject("CXJDKDebugger");
d.updateBreakpointHandler = "UpdateBreakpoint.script";
d.clearBreakpointHandler = "ClearBreakpoint.script";
setGlobal("Debugger", d);
)js"_s));
        // The temporary Variant is gone after this statement, so the raw pointer owns nothing and
        // relies on the global "b" to keep the breakpoint alive.
        m_breakpoint = VariantToObjectOf<CXBreakpoint>(
            GetScriptGlobal(u"b"_s).value_or(Variant()), CXBreakpoint::classCXBreakpoint);
        ASSERT_NE(m_breakpoint, nullptr);
    }
    void TearDown() override
    {
        // Script globals outlive the Run that set them, so without this a later test could find
        // this debugger and breakpoint.
        Run(u"JScript"_s, JScript(u"removeGlobal(\"Debugger\"); removeGlobal(\"b\");"_s));
    }

    template <typename T> static T* Child(QDialog& dialog, const QString& name)
    {
        // A wrong name or widget type gives null, which is reported with the name. ASSERT_NE
        // cannot be used here because it needs a function returning void.
        T* child = dialog.findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name.toStdString();
        return child;
    }
    static void Click(QDialog& dialog, const QString& name) { Child<QPushButton>(dialog, name)->click(); }
    // Counts markers of every kind on all lines, so 0 means that nothing at all is left in the
    // margin.
    int BreakpointMarkers() const
    {
        int count = 0;
        for (int line = 0; line < m_document->TextModel().LineCount(); ++line)
            count += int(m_document->TextModel().GetLine(line)->Markers().size());
        return count;
    }

    CSourceDoc* m_document = nullptr;
    CXBreakpoint* m_breakpoint = nullptr;
};

} // namespace

TEST_F(BreakpointDialogTest, TheHandlerTextDecidesWhetherItCanBeUsedOrEdited)
{
    CBreakpointDialog dialog(nullptr, *m_breakpoint);
    auto* handler = Child<QLineEdit>(dialog, u"Handler"_s);
    auto* useHandler = Child<QCheckBox>(dialog, u"UseHandler"_s);
    auto* editHandler = Child<QCheckBox>(dialog, u"EditHandler"_s);
    EXPECT_EQ(Child<QLineEdit>(dialog, u"Count"_s)->text(), u"3"_s);
    EXPECT_TRUE(Child<QCheckBox>(dialog, u"Active"_s)->isChecked());
    // SetUp gave the breakpoint no handler, so both boxes start disabled. Typing a name enables
    // them but must not tick them.
    EXPECT_FALSE(useHandler->isEnabled());
    EXPECT_FALSE(editHandler->isEnabled());
    handler->setText(u"onHit.script"_s);
    EXPECT_TRUE(useHandler->isEnabled());
    EXPECT_TRUE(editHandler->isEnabled());
    EXPECT_FALSE(useHandler->isChecked());
    EXPECT_FALSE(editHandler->isChecked());
    handler->clear();
    EXPECT_FALSE(useHandler->isEnabled());
}

// Each row: what the user changes; what the breakpoint then holds; whether
// the debugger heard of it.
TEST_F(BreakpointDialogTest, OkStoresTheFieldsAndTellsTheDebuggerOnlyOfAnActivationChange)
{
    struct Case {
        const char16_t* count;
        bool toggleActive;
        int storedCount;
        bool active;
        const char16_t* log;
    };
    // The rows share one breakpoint, so their order matters: the third toggles active from true to
    // false, the fourth back to true. The first two change the count and handler but expect an
    // empty log, and text that is no number is stored as 0.
    const Case cases[] = {
        { u"7", false, 7, true, u"" },
        { u"not a number", false, 0, true, u"" },
        { u"5", true, 5, false, u"UpdateBreakpoint 2 false\n" },
        { u"5", true, 5, true, u"UpdateBreakpoint 2 true\n" },
    };
    for (const Case& row : cases) {
        CBreakpointDialog dialog(nullptr, *m_breakpoint);
        Child<QLineEdit>(dialog, u"Count"_s)->setText(QString::fromUtf16(row.count));
        Child<QLineEdit>(dialog, u"Handler"_s)->setText(u"onHit.script"_s);
        Child<QCheckBox>(dialog, u"UseHandler"_s)->setChecked(true);
        if (row.toggleActive)
            Child<QCheckBox>(dialog, u"Active"_s)->toggle();
        Click(dialog, u"OK"_s);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(m_breakpoint->GetCount(), row.storedCount) << QString::fromUtf16(row.count).toStdString();
        EXPECT_EQ(m_breakpoint->GetActive(), row.active);
        EXPECT_EQ(m_breakpoint->GetScriptHandler(), u"onHit.script"_s);
        EXPECT_TRUE(m_breakpoint->GetUseHandler());
        // Each row expects just its own line, so the log has to be taken in every round, even
        // where it should be empty.
        EXPECT_EQ(TakeLog(), QString::fromUtf16(row.log)) << QString::fromUtf16(row.count).toStdString();
    }
    // Cancel keeps everything.
    CBreakpointDialog dialog(nullptr, *m_breakpoint);
    Child<QLineEdit>(dialog, u"Count"_s)->setText(u"99"_s);
    Child<QCheckBox>(dialog, u"Active"_s)->toggle();
    Click(dialog, u"Cancel"_s);
    // 5 and active are what the last row stored; 99 and the toggle must have stayed in the
    // widgets.
    EXPECT_EQ(m_breakpoint->GetCount(), 5);
    EXPECT_TRUE(m_breakpoint->GetActive());
    EXPECT_EQ(TakeLog(), QString());
}

TEST_F(BreakpointDialogTest, RemoveTakesTheBreakpointOutOnlyWhileItsMarkerExists)
{
    {
        CBreakpointDialog dialog(nullptr, *m_breakpoint);
        Click(dialog, u"Remove"_s);
        EXPECT_EQ(dialog.result(), CBreakpointDialog::Removed);
    }
    EXPECT_EQ(TakeLog(), u"ClearBreakpoint 2 true\n"_s);
    // A file without a map counts as an empty one, so either form of "no breakpoints left" passes.
    EXPECT_FALSE(GetBreakpointMap(PathOf(u"Work.java"_s)).value_or(BreakpointMap()).size());
    EXPECT_EQ(BreakpointMarkers(), 0);

    // A breakpoint whose marker has gone stays in the table, and the dialog stays open.
    Run(u"JScript"_s, JScript(u"setGlobal(\"b\", getActiveEditor().setBreakpoint(1));"_s));
    // The global now holds a new breakpoint, so the pointer from SetUp must be replaced before it
    // is used again.
    m_breakpoint = VariantToObjectOf<CXBreakpoint>(
        GetScriptGlobal(u"b"_s).value_or(Variant()), CXBreakpoint::classCXBreakpoint);
    ASSERT_NE(m_breakpoint, nullptr);
    m_document->TextModel().RemoveLineMarker(m_breakpoint->Key(), true);
    CBreakpointDialog dialog(nullptr, *m_breakpoint);
    // A new dialog's result is 0, the same as Rejected. Presetting -1 shows that the click did not
    // finish the dialog with any result.
    dialog.setResult(-1);
    Click(dialog, u"Remove"_s);
    EXPECT_EQ(dialog.result(), -1);
    EXPECT_EQ(GetBreakpointMap(PathOf(u"Work.java"_s)).value_or(BreakpointMap()).size(), 1);
    EXPECT_EQ(TakeLog(), QString());
}

// A click in the margin right of the fold column, on a breakpoint's row,
// opens the breakpoint's dialog; what the user changes there takes effect.
TEST_F(BreakpointDialogTest, AMarginClickOnABreakpointOpensItsDialog)
{
    CSourceEdit* view = ViewOf(m_document);
    ASSERT_NE(view, nullptr);
    // The point lies 4 pixels right of the fold column and half a line below the row's top, so it
    // hits the middle of the row.
    const auto marginPoint = [view](int row) {
        return QPoint(
            CViewGeometry::FoldColumnRight + 4, view->RowOrigin(row).y() + view->Geometry().lineHeight / 2);
    };
    // Looks the marker up by the breakpoint's key, as a line can carry several markers; -1 means
    // that none on the line has that name.
    const auto markerKind = [this] {
        const int line = m_document->TextModel().GetMarkerLine(m_breakpoint->Key());
        for (const CLineMarker* marker : m_document->TextModel().GetLine(line)->Markers())
            if (marker->m_name == m_breakpoint->Key())
                return marker->m_kind;
        return -1;
    };
    ASSERT_EQ(markerKind(), CXBreakpoint::ActiveKind);
    int opened = 0;
    // Must be queued before the click: the modal dialog runs its own event loop inside the click
    // handler, and this timer fires in that loop to fill in and close the dialog. Queued
    // afterwards, it would never be reached.
    QTimer::singleShot(0, view, [&] {
        auto* dialog = dynamic_cast<CBreakpointDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Counted only once the dialog is found, so a click that opens nothing fails the check on
        // opened below.
        ++opened;
        Child<QLineEdit>(*dialog, u"Count"_s)->setText(u"12"_s);
        Child<QCheckBox>(*dialog, u"Active"_s)->toggle();
        Click(*dialog, u"OK"_s);
    });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, marginPoint(2));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(m_breakpoint->GetCount(), 12);
    EXPECT_FALSE(m_breakpoint->GetActive());
    EXPECT_EQ(markerKind(), CXBreakpoint::InactiveKind) << "the marker shows it inactive";
    EXPECT_EQ(TakeLog(), u"UpdateBreakpoint 2 false\n"_s);

    // An inactive breakpoint opens too; a row without one opens nothing.
    QTimer::singleShot(0, view, [&] {
        if (auto* dialog = dynamic_cast<CBreakpointDialog*>(QApplication::activeModalWidget())) {
            ++opened;
            // Cancel leaves the breakpoint inactive and ends the modal loop, so that mouseClick
            // can return.
            Click(*dialog, u"Cancel"_s);
        }
    });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, marginPoint(2));
    EXPECT_EQ(opened, 2);
    QTimer::singleShot(0, view, [&] {
        // Accepts any modal widget, not just the breakpoint dialog, so an unexpected one is
        // counted and closed instead of blocking the test.
        if (auto* dialog = QApplication::activeModalWidget()) {
            ++opened;
            dialog->close();
        }
    });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, marginPoint(1));
    // No modal loop is expected here, so the timer may still be pending. Running it now makes the
    // count meaningful and uses up the callback while the locals it refers to still exist.
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, 2);
}
