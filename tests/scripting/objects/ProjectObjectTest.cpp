// The Project and Package script objects driven by a real script: a project
// is made, filled, saved by switching to another and read back.

#include "ObjectsTestSupport.h"
#include "scripting/objects/values/ScriptGlobals.h"
#include "support/TestSupport.h"
#include "workspace/project/ProjectHolder.h"
#include "workspace/project/WorkspaceDoc.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ProjectObject, ScriptKeepsAProjectThroughASwitch)
{
    ObjectsTestEnvironment environment;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SetScriptGlobal(u"folder"_s, platform::Variant(folder.path()));
    auto site = RunScript(ObjectsTestEnvironment::Fixture(u"Projects.script"_s));
    const QString log = TakeLog();
    const QString expectedPath = ObjectsTestEnvironment::Fixture(u"Projects.expected"_s);
    if (qEnvironmentVariableIsSet("TAVELIN_WRITE_EXPECTED"))
        testsupport::WriteFile(expectedPath, log.toUtf8());
    EXPECT_FALSE(log.isEmpty()) << environment.OutputText().toStdString();
    EXPECT_EQ(log, QString::fromUtf8(testsupport::ReadFile(expectedPath)))
        << environment.OutputText().toStdString();
    EXPECT_TRUE(CProjectHolder::Instance().SaveAndCloseProject());
    EXPECT_EQ(g_currentProject, nullptr);
}
