/*
 * Matches a command line against fixed prefixes and queues the command object for the first that
 * fits. True means that the text was recognised, not that the command has run.
 */
#include "debuggers/jdwp/JdbCommandText.h"

#include "debuggers/jdwp/JPDAConnection.h"
#include "debuggers/jdwp/JPDAEventRequests.h"
#include "debuggers/jdwp/JPDALaunchOptions.h"
#include "debuggers/jdwp/JPDASessionCommands.h"
#include "scripthost/ScriptCache.h"

using namespace Qt::StringLiterals;

namespace {

// Holds a reference of its own during the call, so the command stays alive until AddQueued
// returns. The result is true whatever the queue does with the command.
bool Queue(CJPDAConnection& connection, CJPDACommand* command, DuplicateTest test)
{
    const platform::CountedRef<CJPDACommand> held(command);
    connection.AddQueued(command, test);
    return true;
}

// "Class:line" after the prefix; false without a ':'.
bool SplitClassAndLine(const QString& rest, QString& className, int& line)
{
    // Splits at the first colon: "Cls:12" gives "Cls" and the number read from "12". Without a
    // colon both outputs stay as they were.
    const qsizetype colon = rest.indexOf(u':');
    if (colon < 0)
        return false;
    className = rest.left(colon).trimmed();
    line = LeadingNumber(rest.mid(colon + 1));
    return true;
}

// The trace text is written only while script tracing is on; the step is queued either way.
bool QueueStep(CJPDAConnection& connection, const QString& trace, int depth)
{
    if (IsTraceScripts())
        connection.WriteMessage(trace);
    return Queue(connection, new CJPDAStepCommand(nullptr, depth), DuplicateTest::Check);
}

} // namespace

bool QueueJdbCommand(CJPDAConnection& connection, const QString& text)
{
    QString className;
    int line = 0;
    if (text.startsWith(u"run"_s))
        return Queue(connection, new CJPDAResumeVMCommand(false), DuplicateTest::Check);
    // The 8 is the length of the prefix. Without a colon the text matches no later test and ends
    // in false.
    if (text.startsWith(u"stop at "_s) && SplitClassAndLine(text.mid(8), className, line))
        return Queue(connection, new CJPDABreakpointCommand(className, line), DuplicateTest::Skip);
    if (text.startsWith(u"stop in "_s)) {
        const QString rest = text.mid(8);
        // The last dot parts class from method: "java.util.List.add" gives "java.util.List" and
        // "add". Without a dot nothing is queued.
        const qsizetype dot = rest.lastIndexOf(u'.');
        if (dot >= 0)
            return Queue(connection,
                new CJPDABreakpointCommand(rest.left(dot).trimmed(), rest.mid(dot + 1).trimmed()),
                DuplicateTest::Skip);
    }
    if (text.startsWith(u"step up"_s))
        return QueueStep(connection, u"\r\nStep out command\r\n"_s, CJPDAStepCommand::Out);
    if (text.startsWith(u"step"_s))
        return QueueStep(connection, u"\r\nStep into command\r\n"_s, CJPDAStepCommand::Into);
    if (text.startsWith(u"next"_s))
        return QueueStep(connection, u"\r\nStep command\r\n"_s, CJPDAStepCommand::Over);
    // Tested by its start, so "continue" works too; it queues the same command as "run".
    if (text.startsWith(u"cont"_s))
        return Queue(connection, new CJPDAResumeVMCommand(false), DuplicateTest::Check);
    // Clears of different lines queued together are all wanted: no
    // duplicate test, a second clear of one line finds nothing to clear.
    if (text.startsWith(u"clear "_s) && SplitClassAndLine(text.mid(6), className, line))
        return Queue(connection, new CJPDAClearBreakpointCommand(className, line), DuplicateTest::Skip);
    return false;
}
