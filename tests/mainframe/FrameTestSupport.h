#pragma once

#include "base/MainFrameLink.h"
#include "mainframe/MainFrame.h"
#include "platform/Profile.h"
#include "scripthost/ScriptHostLinks.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class QAction;
class QMenu;

// A real main window over a scratch profile and output folder, registered as
// the program's main window for the test's duration, with the program's links.
class MainFrameFixture : public ::testing::Test {
protected:
    MainFrameFixture();
    ~MainFrameFixture() override;

    // The item of a command id in the menu bar (null when none).
    QAction* Item(int id) const;
    // Updates a pop-up as opening it does.
    void OpenMenu(QMenu* menu) const;
    // The bar's top-level pop-up of that label ("&Window").
    QMenu* TopMenu(const QString& label) const;

    QTemporaryDir m_dir;
    platform::Profile m_profile;
    CFramePreferences m_preferences;
    std::unique_ptr<CMainFrame> m_frame;
};

// The Host object that test scripts get: `output(text)` records the text,
// `newList()` makes a list.
// Installed for the fixture's lifetime, with the Tools folder set to `tools`.
class ScriptHostScope {
public:
    explicit ScriptHostScope(const QString& tools);
    ~ScriptHostScope();
    static QStringList Outputs();

private:
    QString m_previousTools;
    const CScriptHostLinks m_previousLinks = ScriptHostLinks();
};
