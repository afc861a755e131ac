// The "MSJ Debugger" window through its widgets, on sessions of the
// in-memory server.

#include "MsjTestSupport.h"
#include "debuggers/msj/MSJDebug.h"
#include "debuggers/msj/MSJDebugProcess.h"
#include "debuggers/msj/MSJDebuggerDialog.h"
#include "support/QtPrinters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace fakevm;
using namespace msjtest;
using platform::DispatchRef;

namespace {

QStringList Entries(QComboBox* list)
{
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries.append(list->itemText(i));
    return entries;
}

class MsjWindow : public ::testing::Test {
protected:
    MsjWindow()
    {
        debugger->AddSourceDirectory(program.SourceFolder());
        process = program.Process(1);
        session = CXMSJDebugProcess::Start(process, program.manager, nullptr, debugger);
    }
    ~MsjWindow() override
    {
        if (process->callback)
            process->callback->ProcessDestroy(nullptr);
    }
    CMSJDebuggerDialog& Window() { return *frame.Window(); }
    template <class T> T* Control(const QString& id) { return Window().findChild<T*>(id); }
    QComboBox* List(const QString& id) { return Control<QComboBox>(id); }
    void Click(const QString& id) { Control<QAbstractButton>(id)->click(); }
    QString Value() { return Control<QPlainTextEdit>(u"1202"_s)->toPlainText(); }
    QTreeWidget* Tree() { return Control<QTreeWidget>(u"1042"_s); }
    QTreeWidgetItem* Entry(const QString& startOfText)
    {
        for (QTreeWidgetItemIterator it(Tree()); *it; ++it) {
            if ((*it)->text(0).startsWith(startOfText))
                return *it;
        }
        return nullptr;
    }
    void Select(const QString& startOfText)
    {
        QTreeWidgetItem* entry = Entry(startOfText);
        ASSERT_NE(entry, nullptr) << startOfText.toStdString();
        Tree()->setCurrentItem(entry);
    }
    void DropDown(const QString& id)
    {
        List(id)->showPopup();
        List(id)->hidePopup();
    }
    // A variable of main's frame with its value.
    void AddVariable(const QString& name, unsigned kind, VmFieldPtr type, VmObjectPtr value)
    {
        auto variable = std::make_shared<CField>(name, kind | VmFieldKind::Local, std::move(type));
        program.main->variables.push_back(variable);
        MainFrameObject().values[variable.get()] = std::move(value);
    }
    CInstance& MainFrameObject()
    {
        return *std::static_pointer_cast<CFrame>(program.thread->frame)->methodObject;
    }
    void Stop() { process->callback->CodeBreakpoint(program.thread); }

    CDebugFrame frame;
    CServedProgram program;
    DispatchRef<CXMSJDebug> debugger { new CXMSJDebug };
    std::shared_ptr<CProcess> process;
    std::shared_ptr<CXMSJDebugProcess> session;
};

} // namespace

TEST_F(MsjWindow, ShowsTheEventThreadItsGroupAndItsStack)
{
    auto caller = std::make_shared<CFrame>(std::make_shared<CInstance>(program.helper), 0, nullptr);
    std::static_pointer_cast<CFrame>(program.thread->frame)->caller = caller;
    Stop();
    EXPECT_EQ(Entries(List(u"1212"_s)), QStringList({ u"main"_s }));
    EXPECT_EQ(Entries(List(u"1214"_s)), QStringList({ u"main"_s }));
    EXPECT_EQ(Entries(List(u"1211"_s)), QStringList({ u"pkg.Hello.main"_s, u"pkg.Hello.helper"_s }));
    EXPECT_FALSE(Control<QPushButton>(u"1207"_s)->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(u"1201"_s)->isEnabled());

    program.thread->name.clear();
    program.thread->group = nullptr;
    Stop();
    EXPECT_EQ(Entries(List(u"1212"_s)), QStringList({ u"Current"_s }));
    EXPECT_EQ(Entries(List(u"1214"_s)), QStringList({ u"No groups defined"_s }));
}

TEST_F(MsjWindow, DropDownsListThreadsAndGroupsDepthFirst)
{
    auto worker = std::make_shared<CThread>(QString(), program.log);
    program.group->threads.push_back(worker);
    auto child = std::make_shared<CGroup>(u"A1"_s);
    program.group->name = u"A"_s;
    program.group->children.push_back(child);
    process->groups.push_back(std::make_shared<CGroup>(u"B"_s));
    Stop();

    DropDown(u"1214"_s);
    EXPECT_EQ(
        Entries(List(u"1214"_s)), QStringList({ u"Group 1 - A"_s, u"-Group 2 - A1"_s, u"Group 3 - B"_s }));
    DropDown(u"1212"_s);
    DropDown(u"1212"_s);
    EXPECT_EQ(Entries(List(u"1212"_s)), QStringList({ u"main"_s, u"Thread 1 - main"_s, u"Thread 2"_s }));

    process->groups.clear();
    DropDown(u"1214"_s);
    EXPECT_EQ(Entries(List(u"1214"_s)), QStringList({ u"No groups defined"_s }));
}

TEST_F(MsjWindow, StepsRunOverTheLineAndOnlyBeepWhileRunning)
{
    Stop();
    Click(u"1201"_s);
    Click(u"1201"_s);
    Click(u"1203"_s);
    EXPECT_EQ(*program.log, QStringList({ u"rangeStep main 4-8"_s }));
    EXPECT_EQ(Control<QLabel>(u"1105"_s)->text(), u"Step"_s);

    Stop();
    Click(u"1203"_s);
    Stop();
    Click(u"1204"_s);
    Stop();
    Click(u"1205"_s);
    EXPECT_EQ(
        program.log->mid(1), QStringList({ u"rangeStepIn main 4-8"_s, u"stepOut main"_s, u"go main"_s }));
    EXPECT_TRUE(Control<QPushButton>(u"1207"_s)->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(u"1201"_s)->isEnabled());

    program.log->clear();
    Click(u"1207"_s);
    EXPECT_EQ(*program.log, QStringList({ u"break"_s }));
    EXPECT_EQ(Control<QLabel>(u"1105"_s)->text(), u"Stopping all threads"_s);
}

TEST_F(MsjWindow, AVariableShowsInTheChosenModeAndIsRefreshedInPlace)
{
    Stop();
    QTreeWidgetItem* count = Entry(u"count"_s);
    ASSERT_NE(count, nullptr);
    Select(u"count"_s);
    EXPECT_EQ(Value(), u"7"_s);
    EXPECT_FALSE(Control<QRadioButton>(u"1220"_s)->isEnabled());
    Click(u"1218"_s);
    EXPECT_EQ(Value(), u"0x00000007"_s);
    EXPECT_TRUE(Control<QRadioButton>(u"1218"_s)->isChecked());

    const VmFieldPtr variable = program.main->variables.front();
    MainFrameObject().values[variable.get()]
        = std::make_shared<CValue>(PrimitiveType(u"int"_s), std::int32_t(8));
    Stop();
    EXPECT_EQ(Entry(u"count"_s), count);
    EXPECT_EQ(Value(), u"0x00000008"_s);

    // Another frame: the tree starts again.
    program.thread->frame = std::make_shared<CFrame>(std::make_shared<CInstance>(program.helper), 0, nullptr);
    Stop();
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);
    EXPECT_EQ(Value(), u"<no item selected>"_s);
}

TEST_F(MsjWindow, ATypeNamedLikeACachedOneIsNotThatType)
{
    AddVariable(u"real"_s, VmFieldKind::Primitive, PrimitiveType(u"int"_s),
        std::make_shared<CValue>(PrimitiveType(u"int"_s), std::int32_t(1)));
    auto impostor = std::make_shared<CField>(u"int"_s, VmFieldKind::Primitive);
    AddVariable(
        u"other"_s, VmFieldKind::Primitive, impostor, std::make_shared<CValue>(impostor, std::int32_t(2)));
    Stop();
    Select(u"real"_s);
    EXPECT_EQ(Value(), u"1"_s);
    Select(u"other"_s);
    EXPECT_EQ(Value(), u"1"_s); // nothing was written for it
}

TEST_F(MsjWindow, ATwoDimensionalArrayMovesLikeAnOdometer)
{
    const auto intType = PrimitiveType(u"int"_s);
    const auto rowType = std::make_shared<CArrayType>(intType);
    auto grid = std::make_shared<CArray>(std::make_shared<CArrayType>(rowType));
    grid->elements = { PrimitiveArray(u"int"_s, { 1, 2, 3 }), PrimitiveArray(u"int"_s, { 4, 5, 6 }) };
    AddVariable(u"grid"_s, VmFieldKind::Array, grid->type, grid);
    Stop();
    Select(u"grid"_s);
    EXPECT_EQ(Entry(u"grid"_s)->text(0), u"grid @0,0"_s);
    EXPECT_EQ(Value(), u"1"_s);
    QSpinBox* spin = Control<QSpinBox>(u"1216"_s);
    struct Step {
        QString label;
        QString value;
    };
    const Step steps[] = { { u"grid @0,1"_s, u"2"_s }, { u"grid @0,2"_s, u"3"_s }, { u"grid @1,0"_s, u"4"_s },
        { u"grid @1,1"_s, u"5"_s }, { u"grid @1,2"_s, u"6"_s }, { u"grid @1,2"_s, u"6"_s } };
    for (const Step& step : steps) {
        spin->stepUp();
        EXPECT_EQ(Entry(u"grid"_s)->text(0), step.label);
        EXPECT_EQ(Value(), step.value) << step.label.toStdString();
        EXPECT_EQ(Control<QLineEdit>(u"1217"_s)->text(), step.label.section(u'@', 1));
    }
    spin->stepDown();
    EXPECT_EQ(Entry(u"grid"_s)->text(0), u"grid @1,1"_s);
}

TEST_F(MsjWindow, ArrayValuesFromTheIndexOnWithMul)
{
    const auto word = PrimitiveArray(u"char"_s, { char16_t(u'h'), char16_t(u'i'), char16_t(u'!') });
    const auto flags = PrimitiveArray(u"boolean"_s, { true, false });
    AddVariable(u"word"_s, VmFieldKind::Array, word->type, word);
    AddVariable(u"flags"_s, VmFieldKind::Array, flags->type, flags);
    Stop();
    Select(u"word"_s);
    EXPECT_EQ(Value(), u"\"h\""_s);
    Click(u"1221"_s);
    EXPECT_EQ(Value(), u"\"hi!\""_s);
    Control<QSpinBox>(u"1216"_s)->stepUp();
    EXPECT_EQ(Value(), u"\"i!\""_s);
    Click(u"1219"_s);
    EXPECT_EQ(Value(), u"105, 33"_s);

    Select(u"flags"_s);
    Click(u"1221"_s);
    EXPECT_EQ(Value(), u"true, false"_s);
}

TEST_F(MsjWindow, ExpandingAnObjectArrayListsTheFieldsOfTheElementAtTheIndex)
{
    auto point = std::make_shared<CClass>(u"Point"_s);
    auto x = point->Add(std::make_shared<CField>(u"x"_s, VmFieldKind::Primitive, PrimitiveType(u"int"_s)));
    auto points = std::make_shared<CArray>(std::make_shared<CArrayType>(point));
    for (int i : { 10, 20 }) {
        auto element = std::make_shared<CInstance>(point);
        element->values[x.get()] = std::make_shared<CValue>(PrimitiveType(u"int"_s), std::int32_t(i));
        points->elements.push_back(element);
    }
    AddVariable(u"points"_s, VmFieldKind::Array, points->type, points);
    auto empty = std::make_shared<CClass>(u"Empty"_s);
    auto nothing = std::make_shared<CInstance>(empty);
    AddVariable(u"nothing"_s, VmFieldKind::Object, empty, nothing);
    Stop();
    Select(u"points"_s);
    EXPECT_EQ(Value(), u"Point array"_s);
    Entry(u"points"_s)->setExpanded(true);
    Select(u"x"_s);
    EXPECT_EQ(Value(), u"10"_s);
    Select(u"points"_s);
    Control<QSpinBox>(u"1216"_s)->stepUp();
    Select(u"x"_s);
    EXPECT_EQ(Value(), u"20"_s);

    Select(u"nothing"_s);
    EXPECT_EQ(Value(), u"Empty object"_s);
    Entry(u"nothing"_s)->setExpanded(true);
    EXPECT_EQ(Control<QLabel>(u"1105"_s)->text(), u"No values are available to expand this item."_s);
}

TEST_F(MsjWindow, KillWhileRunningBreaksAndTheSecondPressOnlySaysSo)
{
    Stop();
    Click(u"1205"_s);
    program.log->clear();
    Click(u"2"_s);
    Click(u"2"_s);
    EXPECT_EQ(*program.log, QStringList({ u"break"_s }));
    EXPECT_TRUE(session->KillRequested());
    EXPECT_EQ(process->callback->Break(program.thread), VmEventAnswer::RunOn);
    EXPECT_TRUE(PumpUntil([&] { return frame.window.isNull(); }));
}

TEST_F(MsjWindow, AnObjectWithTenThousandFieldsListsThemAll)
{
    auto big = std::make_shared<CClass>(u"Big"_s);
    auto object = std::make_shared<CInstance>(big);
    for (int i = 0; i < 10000; ++i) {
        auto field = big->Add(
            std::make_shared<CField>(u"f%1"_s.arg(i), VmFieldKind::Primitive, PrimitiveType(u"int"_s)));
        object->values[field.get()] = std::make_shared<CValue>(PrimitiveType(u"int"_s), std::int32_t(i));
    }
    AddVariable(u"big"_s, VmFieldKind::Object, big, object);
    Stop();
    Entry(u"big"_s)->setExpanded(true);
    EXPECT_EQ(Entry(u"big"_s)->childCount(), 10000);
    Select(u"f9999"_s);
    EXPECT_EQ(Value(), u"9999"_s);
    Stop(); // the next event refreshes them in place
    EXPECT_EQ(Entry(u"big"_s)->childCount(), 10000);
}
