#include "app/DocumentStartup.h"
#include "app/IdeSettings.h"
#include "app/ViewStartup.h"
#include "documents/DocumentSettings.h"
#include "documents/SourceDoc.h"
#include "mainframe/MainFrame.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct LoadedProfile {
    explicit LoadedProfile(const QByteArray& text)
    {
        profile.Parse(text);
        settings.Load(profile, false);
    }
    platform::Profile profile;
    CIdeSettings settings;
};

// Puts the document settings back as they were for the tests that follow.
class StartupDocumentSettings : public ::testing::Test {
protected:
    ~StartupDocumentSettings() override { DocumentSettings() = m_kept; }
    CDocumentSettings m_kept = DocumentSettings();
};

} // namespace

// The Window menu lists documents by title up to 8 and by shortened paths
// from 9: the length it uses is the profile's, not the built-in 32.
TEST(StartupSettings, TheWindowMenuNameLengthComesFromTheProfile)
{
    for (const int length : { 8, 9, 60 }) {
        const LoadedProfile loaded("[Workspace]\nMaxWindowMenuAbbreviatedNameLength="
            + QByteArray::number(length) + "\n[Preferences]\nShowOutputPanel=0\n");
        CFramePreferences preferences;
        ApplyFramePreferences(loaded.settings, preferences);
        EXPECT_EQ(preferences.maxWindowMenuNameLength, length);
        EXPECT_FALSE(preferences.showOutputPanel);
    }
    const LoadedProfile empty("");
    CFramePreferences preferences;
    ApplyFramePreferences(empty.settings, preferences);
    EXPECT_EQ(preferences.maxWindowMenuNameLength, 32);
}

// A new document takes the line ends the profile names (0 CR LF, 1 LF, 2
// CR); without the key, or with a value that names no line end, it takes
// LF, this system's own.
TEST_F(StartupDocumentSettings, NewDocumentsTakeTheirLineEndsFromTheProfile)
{
    const struct {
        QByteArray profile;
        int mode;
    } cases[] = {
        { "[Preferences]\nInitialOSFileType=0\n", 0 },
        { "[Preferences]\nInitialOSFileType=1\n", 1 },
        { "[Preferences]\nInitialOSFileType=2\n", 2 },
        { "[Preferences]\nCodeFolding=1\n", 1 },
        { "[Preferences]\nInitialOSFileType=7\n", 1 },
        { "[Preferences]\nInitialOSFileType=-1\n", 1 },
    };
    for (const auto& each : cases) {
        DocumentSettings().defaultLineEndMode = 99;
        const LoadedProfile loaded(each.profile);
        ApplyDocumentSettings(loaded.settings, loaded.profile);
        EXPECT_EQ(DocumentSettings().defaultLineEndMode, each.mode) << each.profile.constData();
        const CSourceDoc document;
        EXPECT_EQ(document.GetLineEndMode(), each.mode) << each.profile.constData();
    }
}
