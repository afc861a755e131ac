// The notices: an alert the user hides for good (and shows again with
// Ctrl), and File Changed, whose Escape leaves the file alone.

#include "base/SettingsProfile.h"
#include "documents/FileChangedDialog.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "settings/AlertDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class Notices : public ::testing::Test {
protected:
    Notices() { SetSettingsProfile(&m_profile); }
    ~Notices() override { SetSettingsProfile(nullptr); }

    platform::Profile m_profile;
};

} // namespace

TEST_F(Notices, AnAlertHiddenOnOkStaysHiddenUntilShownAgain)
{
    {
        CAlert alert(u"NotifyNotFound"_s, u"Item x not found"_s);
        EXPECT_TRUE(alert.ShouldShow()) << "a missing entry shows";
        auto* hide = alert.findChild<QCheckBox*>(u"1459"_s);
        EXPECT_FALSE(hide->isChecked());
        hide->setChecked(true);
        alert.accept();
    }
    EXPECT_EQ(m_profile.GetInt(u"Alerts", u"NotifyNotFound", -1), 0);
    {
        CAlert alert(u"NotifyNotFound"_s, u"Item x not found"_s);
        EXPECT_FALSE(alert.ShouldShow());
        auto* hide = alert.findChild<QCheckBox*>(u"1459"_s);
        EXPECT_TRUE(hide->isChecked());
        hide->setChecked(false);
        alert.reject(); // Escape stores nothing
    }
    EXPECT_EQ(m_profile.GetInt(u"Alerts", u"NotifyNotFound", -1), 0);
    {
        CAlert alert(u"NotifyNotFound"_s, u"Item x not found"_s);
        alert.findChild<QCheckBox*>(u"1459"_s)->setChecked(false);
        alert.accept();
    }
    EXPECT_EQ(m_profile.GetInt(u"Alerts", u"NotifyNotFound", -1), 1);
}

TEST_F(Notices, EscapeInFileChangedLeavesTheFileAloneAndRemembersTheClick)
{
    CFileChangedDialog::SetAnswerer({});
    // Once the question is up, the user clicks "Set the modified flag" and presses Escape.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        dialog->findChildren<QRadioButton*>().at(1)->click();
        static_cast<QDialog*>(dialog)->reject();
    });
    EXPECT_EQ(CFileChangedDialog::Ask(u"changed"_s), CFileChangedDialog::NoChanges);
    EXPECT_EQ(CFileChangedDialog::LastChoice(), CFileChangedDialog::SetModified);
    // The next question opens on the remembered choice.
    CFileChangedDialog next(u"changed again"_s);
    EXPECT_EQ(next.Choice(), CFileChangedDialog::SetModified);
}

TEST_F(Notices, AHiddenAlertStaysSilentUnlessForcedAndAnsweredBoxesTakeTheRest)
{
    QStringList shown;
    const platform::ScopedMessageBoxAnswerer answerer([&](const QString& text, unsigned, const QString&) {
        shown << text;
        return platform::IDOK;
    });
    CAlert::Show(u"ReplaceAllCount0"_s, u"No items replaced"_s, false);
    m_profile.WriteInt(u"Alerts", u"ReplaceAllCount0", 0);
    CAlert::Show(u"ReplaceAllCount0"_s, u"No items replaced"_s, false);
    CAlert::Show(u"ReplaceAllCount0"_s, u"No items replaced again"_s, true);
    EXPECT_EQ(shown, (QStringList { u"No items replaced"_s, u"No items replaced again"_s }));
}

TEST_F(Notices, AnAlertOutlivesNoWindowItStandsOver)
{
    // The window under an open alert goes away (the splash screen at the end
    // of start-up): the alert goes with it and Show returns.
    auto* splash = new QWidget;
    splash->show();
    QApplication::setActiveWindow(splash);
    QTimer::singleShot(50, splash, [splash] { splash->deleteLater(); });
    CAlert::Show(u"ReplaceAllCount1"_s, u"1 item replaced"_s, true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(QApplication::topLevelWidgets().count(), 0);
}
