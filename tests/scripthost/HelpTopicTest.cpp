#include "scripthost/EventScripts.h"
#include "support/HelpTopicWatch.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The main window of the help watch: a window of its own.
class CHelpWithMainWindow final : public CHelpTopicWatch {
public:
    QWidget* FramePartWidget(FramePart part) override { return part == FramePart::Main ? &main : nullptr; }
    QWidget main;
};

} // namespace

// A help topic goes to the help hook, and the main window comes to the top
// over whatever window was active.
TEST(ShowHelpTopic, ShowsThePageAndBringsTheMainWindowToTheTop)
{
    CHelpWithMainWindow help;
    help.main.show();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ShowHelpTopic(u"contents.html"_s);
    EXPECT_EQ(help.Topics(), QStringList { u"contents.html"_s });
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &help.main; }));
}
