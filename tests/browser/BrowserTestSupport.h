#pragma once

#include "base/HelperTestFolders.h"
#include "browser/BrowserControlSite.h"
#include "browser/BrowserView.h"

#include <QString>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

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

protected:
    QString ProgramPage(const QString& name, const QByteArray& html) const;
    QString ElsewherePage(const QString& name, const QByteArray& html) const;
    QString Elsewhere() const { return m_layout.Root() + QStringLiteral("/Elsewhere"); }

    // A shown view of the family; the test owns it.
    std::unique_ptr<CBrowserView> MakeView(BrowserVariant variant = BrowserVariant::Viewer);
    CTestFolderLayout m_layout;
};
