#include "checker/EvaluationBudget.h"

#include "CheckerTestSupport.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Functions f1 to fN, each calling the one below it twice: 2^N calls if run in full.
QString DoublingCalls(int depth)
{
    QString script = u"function f0() { x = 1 }\n"_s;
    for (int i = 1; i <= depth; ++i)
        script += u"function f%1() { f%2(); f%2() }\n"_s.arg(i).arg(i - 1);
    return script + u"f%1()\n"_s.arg(depth);
}

// One function with a long body, called from many places.
QString LongBodyManyCalls(int statements, int calls)
{
    QString script = u"function big() {\n"_s;
    for (int i = 0; i < statements; ++i)
        script += u"  v%1 = %1\n"_s.arg(i);
    script += u"}\n"_s;
    for (int i = 0; i < calls; ++i)
        script += u"big()\n"_s;
    return script;
}

QString Page(const QString& script)
{
    return u"<SCRIPT LANGUAGE=\"JavaScript\">\n"_s + script + u"</SCRIPT>\n<BODY onLoad=\"f1()\">\n"_s;
}

} // namespace

// Whatever a page's functions do, the check ends, and each limit that
// stopped something says so in one line.
TEST(EvaluationBudget, NoPageRunsForEverAndEachLimitWritesOneLine)
{
    CSyntaxCheckOptions quiet;
    quiet.functionCalls = false;
    quiet.implicitVariableCreation = false;
    const struct {
        const char* name;
        QString page;
        int callLimitLines;
        int stopLines;
    } cases[] = {
        { "doubling calls", Page(DoublingCalls(40)), 1, 0 },
        { "a long body called often", Page(LongBodyManyCalls(3000, MaxCallsPerFunction)), 0, 1 },
        { "mutual recursion", Page(u"function f1() { g() }\nfunction g() { f1() }\nf1()\n"_s), 0, 0 },
    };
    for (const auto& c : cases) {
        const QString output = CheckPage(c.page, u"page.html"_s, quiet);
        EXPECT_EQ(output.count(u"is called more than"_s), c.callLimitLines) << c.name;
        EXPECT_EQ(output.count(u"Warning: evaluation stopped"_s), c.stopLines) << c.name;
        EXPECT_TRUE(output.endsWith(u"## End Syntax Check\n"_s)) << c.name;
    }
}

TEST(EvaluationBudget, AnOrdinaryPageIsEvaluatedInFull)
{
    // Every function runs once per call, however many calls: far below both limits.
    QString script;
    for (int i = 0; i < 200; ++i)
        script += u"function f%1() { document.write(\"x\") }\nf%1()\nf%1()\n"_s.arg(i);
    const QString output = CheckPage(Page(script));
    // Two calls of each function, and one more of f1 from the onLoad event.
    EXPECT_EQ(output.count(u"Calling function \"write\""_s), 401);
    EXPECT_FALSE(output.contains(u"Warning"_s));
}
