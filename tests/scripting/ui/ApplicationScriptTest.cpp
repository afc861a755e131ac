// The Choose Application and Run Application dialogs and the Replace In
// Files question as scripts show them, answered through their widgets.

#include "ScriptUiTestSupport.h"
#include "documents/FindSettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Runs one script that opens five dialogs in turn and answers each through its widgets, then
// compares the script's log and the stored search settings. The answers are queued before the
// script runs and are used in order, so each function must stand at the place of the dialog it
// checks. The fixture supplies a CFindSettings instance when none is set, since the test reads the
// search texts back from that shared instance.
class ScriptApplication : public ScriptUiFixture {
protected:
    ScriptApplication()
    {
        if (!CFindSettings::Instance()) {
            m_settings = std::make_unique<CFindSettings>();
            CFindSettings::SetInstance(m_settings.get());
        }
    }
    ~ScriptApplication() override
    {
        // Only an instance made here is withdrawn. This body runs before m_settings is destroyed,
        // so the shared pointer does not outlive its object.
        if (m_settings)
            CFindSettings::SetInstance(nullptr);
    }

    std::unique_ptr<CFindSettings> m_settings;
};

} // namespace

TEST_F(ScriptApplication, ChooseApplicationKeepsTheListOfProgramsAndReplaceInFilesTheSettings)
{
    AnswerDialogs({
        [](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), u"Choose Application"_s);
            EXPECT_EQ(Control<QLabel>(dialog, u"1227"_s)->text(), u"Program:"_s);
            auto* programs = Control<QComboBox>(dialog, u"1222"_s);
            EXPECT_EQ(programs->count(), 1) << "programs that are gone and other entries leave";
            EXPECT_EQ(programs->currentText(), u"/bin/sh"_s) << "the entry the proposal begins";
            EXPECT_EQ(Control<QPlainTextEdit>(dialog, u"1103"_s)->toPlainText(), u"-x"_s);
            EXPECT_TRUE(Control<QPushButton>(dialog, u"1031"_s)->isEnabled());
            EXPECT_FALSE(Control<QPushButton>(dialog, u"1231"_s)->isVisible());
            EXPECT_FALSE(Control<QPushButton>(dialog, u"1082"_s)->isVisible());
            ClickOk(dialog);
        },
        [](QDialog& dialog) {
            auto* programs = Control<QComboBox>(dialog, u"1222"_s);
            EXPECT_EQ(programs->count(), 2);
            EXPECT_EQ(programs->currentText(), u"/usr/bin/env"_s) << "a new program is added";
            // The expected log pairs "-x" with /bin/sh and "p" with /usr/bin/env, so "-x" in the
            // parameter box means that row 0 is the /bin/sh entry.
            programs->setCurrentIndex(0);
            EXPECT_EQ(Control<QPlainTextEdit>(dialog, u"1103"_s)->toPlainText(), u"-x"_s)
                << "choosing an entry shows its parameters";
            dialog.reject();
        },
        [](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), u"Start it"_s);
            EXPECT_FALSE(Control<QPushButton>(dialog, u"1031"_s)->isEnabled()) << "no filter";
            auto* help = Control<QPushButton>(dialog, u"1231"_s);
            EXPECT_TRUE(help->isVisible());
            EXPECT_EQ(help->text(), u"Explain"_s);
            help->click();
            // In this form the control 1222 is a plain line edit, where the two dialogs before had
            // a combo box under the same number.
            Control<QLineEdit>(dialog, u"1222"_s)->setText(u"/bin/echo"_s);
            Control<QPlainTextEdit>(dialog, u"1103"_s)->setPlainText(u"hello"_s);
            ClickOk(dialog);
        },
        [](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), u"Swap in files"_s);
            dialog.findChild<QComboBox*>(u"1152"_s)->setEditText(u"cat"_s);
            dialog.findChild<QComboBox*>(u"1153"_s)->setEditText(u"dog"_s);
            dialog.findChild<QComboBox*>(u"1081"_s)->setEditText(u"*.txt"_s);
            dialog.findChild<QComboBox*>(u"1089"_s)->setEditText(u"/tmp/"_s);
            dialog.findChild<QPushButton*>(u"1"_s)->click();
        },
        [](QDialog& dialog) { dialog.reject(); },
    });
    auto site = Run(u"ChooseApplication.script"_s);
    // An answer left over would mean that a dialog never opened and its expectations never ran.
    EXPECT_EQ(PendingAnswers(), 0);
    EXPECT_EQ(TakeLog().toStdString(),
        "/bin/sh|-x|/bin/sh=-x\n"
        "true\n"
        "/usr/bin/env=p,/bin/sh=-x\n"
        "/bin/echo|hello|string|yes\n"
        "true\n"
        "true\n");
    // These are the texts typed into the fourth dialog; rejecting the fifth leaves them as they
    // are.
    EXPECT_EQ(CFindSettings::Instance()->FindWhat(), u"cat"_s);
    EXPECT_EQ(CFindSettings::Instance()->ReplaceWith(), u"dog"_s);
    EXPECT_EQ(CFindSettings::Instance()->SearchPath(), u"/tmp"_s) << "without its trailing separator";
}
