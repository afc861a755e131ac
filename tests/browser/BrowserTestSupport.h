#pragma once

#include "base/HelperTestFolders.h"
#include "browser/BrowserControlSite.h"
#include "browser/BrowserView.h"
#include "documents/DocManager.h"
#include "documents/DocumentTestSupport.h"
#include "documents/EditorMultiDocTemplate.h"
#include "platform/automation/Variant.h"
#include "support/MainFrameStandIn.h"

#include <QMenu>
#include <QPoint>
#include <QString>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

// The browser tests run the real engine (offscreen). Each test gets a
// throw-away program layout: pages under its Documents folder are the
// program's own (trusted), pages under "Elsewhere" are not.
class BrowserTest : public ::testing::Test {
public:
    static void SetUpTestSuite();
    // Loads the address and waits until the page has finished loading.
    static bool Load(CBrowserView& view, const QUrl& address);
    // The value of the script in the page, or an invalid QVariant when the
    // call failed.
    static QVariant Evaluate(CBrowserView& view, const QString& code);
    // Waits (pumping) until the script in the page gives true.
    static bool WaitFor(CBrowserView& view, const QString& condition, int milliseconds = 10000);
    // Right-clicks the page at the point, as a user does, and hands the menu
    // that opens to the function; the menu is closed after it. False when no
    // menu opened.
    static bool UseContextMenu(CBrowserView& view, QPoint point, const std::function<void(QMenu&)>& use);

protected:
    QString ProgramPage(const QString& name, const QByteArray& html) const;
    QString ElsewherePage(const QString& name, const QByteArray& html) const;
    QString Elsewhere() const { return m_layout.Root() + QStringLiteral("/Elsewhere"); }

    // A shown view of the family; the test owns it.
    std::unique_ptr<CBrowserView> MakeView(BrowserVariant variant = BrowserVariant::Viewer);
    CTestFolderLayout m_layout;
};

class CLumenViewFrameWindow;

// The shown viewer window (a script's pop-up or HTML window) with the title,
// or null.
CLumenViewFrameWindow* ViewerFrameTitled(const QString& title);
// A rectangle object as scripts pass it for a window's place.
platform::Variant ScriptRect(int left, int top, int right, int bottom);

// A main window whose alerts stay open while the test does what a user
// does meanwhile, as a modal dialog's loop lets them.
class CLingeringAlerts : public CMainFrameStandIn {
public:
    void Alert(const QString&) override
    {
        if (whileOpen)
            whileOpen();
    }
    std::function<void()> whileOpen;
};

// HTML documents whose editor frame has one more tab beside the source (a
// preview page, the visual editor), in a main window's document area, as a
// user has them.
class HtmlTabAreaTest : public DocumentAreaTest {
protected:
    HtmlTabAreaTest(QString title, QString kind)
        : m_tabTitle(std::move(title))
        , m_tabKind(std::move(kind))
    {
    }
    static void SetUpTestSuite() { BrowserTest::SetUpTestSuite(); }
    void SetUp() override
    {
        DocumentAreaTest::SetUp();
        auto* html
            = dynamic_cast<CEditorMultiDocTemplate*>(m_manager->FindDocTemplate(QStringLiteral(".html")));
        ASSERT_NE(html, nullptr);
        ASSERT_TRUE(html->AddTabView({ m_tabTitle, m_tabKind, QString(), QString(), QString() }));
    }

private:
    QString m_tabTitle;
    QString m_tabKind;
};
