#pragma once

#include "app/ProgramLinks.h"
#include "documents/DocumentTestSupport.h"
#include "documents/SourceDoc.h"
#include "documents/ViewSettings.h"
#include "mainframe/MainFrame.h"
#include "platform/Profile.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// A shown main window with the document manager, its built-in templates and
// the program's links: real files open into real document windows, and keys
// and clicks reach them as the user's would.
class FrameDocumentsFixture : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        ViewSettings() = CViewSettings();
        m_profile = std::make_unique<platform::Profile>(m_dir.filePath(QStringLiteral("Tavelin Prime.ini")));
        m_frame = std::make_unique<CMainFrame>(
            *m_profile, m_preferences, m_dir.filePath(QStringLiteral("Output")));
        WireProgramLinks();
        WireMainFrameLinks(*m_frame);
        m_frame->resize(1000, 700);
        m_frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.get()));
    }
    void TearDown() override
    {
        m_frame.reset();
        Settle();
        // A test that ended the session leaves the next one a live program.
        SetMainFrameShuttingDown(false);
        DocumentTest::TearDown();
    }
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    CSourceDoc* OpenFile(const QString& name)
    {
        CSourceDoc* document = Open(Write(name, "text of " + name.toUtf8() + "\n"));
        Settle();
        return document;
    }
    QMdiSubWindow* WindowOf(CDocument* document) const
    {
        return dynamic_cast<QMdiSubWindow*>(document->FirstFrame());
    }

    QTemporaryDir m_dir;
    std::unique_ptr<platform::Profile> m_profile;
    CFramePreferences m_preferences;
    std::unique_ptr<CMainFrame> m_frame;
};
