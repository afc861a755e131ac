/*
 * Pushes steps onto a CWebEditUndoList, undoes, redoes and repeats them, and checks both the
 * labels the list reports and the page functions it runs. The fixture's steps carry two logging
 * functions that append to one shared string list, so a test reads from that list which function
 * ran, in what order and with what argument.
 */
#include "browser/WebEditUndoRecord.h"

#include "platform/automation/Dispatch.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace platform;
using namespace Qt::StringLiterals;

namespace {

// A page function: each call writes its name and argument to the shared log.
class CLoggingFunction final : public Dispatch {
public:
    CLoggingFunction(QString name, QStringList& log)
        : m_name(std::move(name))
        , m_log(log)
    {
    }
    std::optional<DispId> GetIdOfName(QStringView) override { return std::nullopt; }
    // Answers just a plain call of the object itself, member 0 as a method with one argument. Any
    // other call gets an error and leaves the log as it was, so a matching log also shows that the
    // function was called in the right form.
    HResult Invoke(DispId id, InvokeFlags flags, DispParams& params, Variant*, ExcepInfo*) override
    {
        if (id != 0 || !(flags & DISPATCH_METHOD) || params.Count() != 1)
            return DISP_E_MEMBERNOTFOUND;
        m_log << m_name + u' ' + params.Argument(0).ToText().value;
        return S_OK;
    }

private:
    QString m_name;
    QStringList& m_log;
};

class CWebEditUndoListTest : public ::testing::Test {
protected:
    // The argument handed to both functions is the name in lower case: Step("A") reads "A" in the
    // labels and logs "do a" or "undo a".
    std::unique_ptr<CWebEditUndoRecord> Step(const QString& name, bool repeatable = true)
    {
        return std::make_unique<CWebEditUndoEntry>(name, repeatable, Variant(name.toLower()),
            Variant(DispatchPtr(new CLoggingFunction(u"do"_s, m_log))),
            Variant(DispatchPtr(new CLoggingFunction(u"undo"_s, m_log))));
    }

    // Declared before m_list and so destroyed after it: the functions held by the list's steps
    // keep a reference to this log.
    QStringList m_log;
    CWebEditUndoList m_list;
};

} // namespace

TEST_F(CWebEditUndoListTest, UndoCallsTheStepsUndoFunctionOnce)
{
    m_list.Push(Step(u"A"_s));
    EXPECT_EQ(m_list.UndoText(), u"&Undo A"_s);
    EXPECT_TRUE(m_list.Undo());
    EXPECT_FALSE(m_list.CanUndo());
    EXPECT_FALSE(m_list.Undo()) << "the second Undo has nothing to undo";
    EXPECT_EQ(m_log, QStringList { u"undo a"_s });
    EXPECT_EQ(m_list.RedoText(), u"&Redo A"_s);
    EXPECT_TRUE(m_list.Redo());
    EXPECT_EQ(m_log, (QStringList { u"undo a"_s, u"do a"_s }));
    EXPECT_EQ(m_list.UndoText(), u"&Undo A"_s);
}

TEST_F(CWebEditUndoListTest, RedoWithNothingToRedoRepeatsTheNewestStep)
{
    m_list.Push(Step(u"A"_s));
    EXPECT_EQ(m_list.RedoText(), u"&Repeat A"_s);
    EXPECT_EQ(m_list.RepeatText(), u"&Repeat A"_s);
    EXPECT_TRUE(m_list.Redo());
    EXPECT_EQ(m_log, QStringList { u"do a"_s });
    EXPECT_EQ(m_list.UndoText(), u"&Undo A"_s);
    // Both steps are on the undo stack now.
    EXPECT_TRUE(m_list.Undo());
    EXPECT_TRUE(m_list.Undo());
    EXPECT_FALSE(m_list.CanUndo());
}

// An item that cannot act reads as its plain command, never as an empty
// label beside its key.
TEST_F(CWebEditUndoListTest, AStepThatMayNotBeRepeatedIsNotRepeated)
{
    m_list.Push(Step(u"A"_s, false));
    EXPECT_FALSE(m_list.CanRepeat());
    EXPECT_EQ(m_list.RepeatText(), u"&Repeat"_s);
    EXPECT_EQ(m_list.RedoText(), u"&Redo"_s);
    EXPECT_FALSE(m_list.Redo());
    EXPECT_FALSE(m_list.Repeat());
    EXPECT_TRUE(m_log.isEmpty());
}

TEST_F(CWebEditUndoListTest, ANewStepForgetsWhatCouldBeRedone)
{
    m_list.Push(Step(u"A"_s));
    m_list.Push(Step(u"B"_s));
    EXPECT_TRUE(m_list.Undo());
    EXPECT_TRUE(m_list.CanRedo());
    // B is waiting to be redone and A is still below it on the undo stack. Pushing C drops B, and
    // the undo label names C, the newest step.
    m_list.Push(Step(u"C"_s));
    EXPECT_FALSE(m_list.CanRedo());
    EXPECT_EQ(m_list.UndoText(), u"&Undo C"_s);
    m_list.Clear();
    EXPECT_FALSE(m_list.CanUndo());
    EXPECT_FALSE(m_list.CanRedo());
}

TEST_F(CWebEditUndoListTest, ValuesThatAreNotFunctionsAreLeftAlone)
{
    // The number 1 is the argument, a text stands where the do function belongs and an empty value
    // where the undo function belongs. Undo and Redo still succeed, so the step moves between the
    // stacks though nothing is called.
    m_list.Push(std::make_unique<CWebEditUndoEntry>(u"A"_s, true, Variant(1), Variant(u"text"_s), Variant()));
    EXPECT_TRUE(m_list.Undo());
    EXPECT_TRUE(m_list.Redo());
    EXPECT_TRUE(m_log.isEmpty());
}

TEST_F(CWebEditUndoListTest, WithNoStepsTheItemsReadAsTheirPlainCommands)
{
    EXPECT_EQ(m_list.UndoText(), u"&Undo"_s);
    EXPECT_EQ(m_list.RedoText(), u"&Redo"_s);
    EXPECT_EQ(m_list.RepeatText(), u"&Repeat"_s);
    m_list.Push(Step(u"A"_s));
    EXPECT_TRUE(m_list.Undo());
    EXPECT_EQ(m_list.UndoText(), u"&Undo"_s) << "everything undone";
    // An undone step can be redone but is not offered for repeating, so this label falls back to
    // the plain command as well.
    EXPECT_EQ(m_list.RepeatText(), u"&Repeat"_s);
}
