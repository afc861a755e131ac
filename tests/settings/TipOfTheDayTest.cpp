// Tip of the Day over real tips files: which lines are tips, the wrap at the
// end, long lines in pieces, the position kept in the profile between
// showings, a changed file starting again, and the start-up switch.

#include "base/SettingsProfile.h"
#include "platform/Profile.h"
#include "settings/TipOfTheDayDialog.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class TipOfTheDay : public ::testing::Test {
protected:
    // The settings profile is a plain pointer to a member, so the destructor clears it before the
    // member goes away.
    TipOfTheDay() { SetSettingsProfile(&m_profile); }
    ~TipOfTheDay() override { SetSettingsProfile(nullptr); }

    // Writes the bytes to one fixed path, so a second call in the same test replaces the first
    // tips file.
    QString Tips(const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(u"_tips.info"_s);
        testsupport::WriteFile(path, bytes);
        return path;
    }
    // The tips of one showing: the first and `more` further ones.
    static QStringList Shown(const QString& path, int more)
    {
        // The dialog is destroyed without OK or Cancel. The reading position still reaches the
        // profile, which is what lets the next showing continue.
        CTipOfTheDayDialog dialog(path);
        QStringList tips { dialog.Tip() };
        for (int i = 0; i < more; ++i) {
            dialog.NextTip();
            tips << dialog.Tip();
        }
        return tips;
    }

    QTemporaryDir m_dir;
    platform::Profile m_profile;
};

} // namespace

TEST_F(TipOfTheDay, CommentsIndentedAndEmptyLinesAreSkippedAndTheLastTipLeadsToTheFirst)
{
    // The comment, the line starting with a tab, the empty line and the one starting with a space
    // are passed over. A lone carriage return also ends a line, so "Second" starts a tip. Tabs
    // become spaces, and the line end leaves one space after the tip.
    const QString path
        = Tips("; the tips\r\nFirst tip\r\n\tmore of it\r\n\r\n Indented\rSecond\twith a tab\n");
    EXPECT_EQ(Shown(path, 2), (QStringList { u"First tip "_s, u"Second with a tab "_s, u"First tip "_s }));
}

TEST_F(TipOfTheDay, EachShowingContinuesWhereTheLastOneStopped)
{
    const QString path = Tips("One\nTwo\nThree\n");
    EXPECT_EQ(Shown(path, 0), QStringList { u"One "_s });
    // One was shown before, so this showing gives Two and Three; the next one wraps round to One.
    EXPECT_EQ(Shown(path, 1), (QStringList { u"Two "_s, u"Three "_s }));
    EXPECT_EQ(Shown(path, 0), QStringList { u"One "_s });
    // Another file (its time no longer matches) starts at its first tip.
    m_profile.WriteString(u"Tip", u"TimeStamp", u"Thu Jan  1 00:00:00 1970");
    // The last showing stopped after One, so with a matching time stamp this one would give Two.
    EXPECT_EQ(Shown(path, 0), QStringList { u"One "_s });
}

TEST_F(TipOfTheDay, ALongLineComesInPiecesOfItsFirst998Bytes)
{
    // The line has 1200 bytes: the first piece is the 998 a's, the second the 202 b's. Only the
    // second reaches the line end, so only it gets the closing space.
    const QByteArray line = QByteArray(998, 'a') + QByteArray(202, 'b');
    const QStringList tips = Shown(Tips(line + "\nShort\n"), 2);
    EXPECT_EQ(tips.at(0), QString(998, u'a'));
    EXPECT_EQ(tips.at(1), QString(202, u'b') + u' ');
    EXPECT_EQ(tips.at(2), u"Short "_s);
}

TEST_F(TipOfTheDay, AFileWithoutTipsEndsTheSearchAndAMissingFileSaysSo)
{
    // With nothing to find, the search has to stop after the wrap instead of circling for ever,
    // both on opening and on asking for the next tip.
    EXPECT_EQ(Shown(Tips("; only\n\tcomments\n\n"), 1),
        (QStringList {
            CTipOfTheDayDialog::NoTipsText.toString(), CTipOfTheDayDialog::NoTipsText.toString() }));
    m_profile = platform::Profile(); // a new file read from its start
    EXPECT_EQ(Shown(Tips(QByteArray()), 0), QStringList { CTipOfTheDayDialog::NoTipsText.toString() });

    m_profile = platform::Profile();
    CTipOfTheDayDialog dialog(m_dir.filePath(u"missing.info"_s));
    EXPECT_EQ(dialog.Tip(), CTipOfTheDayDialog::MissingFileText);
    EXPECT_FALSE(dialog.findChild<QPushButton*>(u"1002"_s)->isEnabled());
    dialog.accept();
    // The fallback of -1 tells a position that was never written from a saved position of 0.
    EXPECT_EQ(m_profile.GetInt(u"Tip", u"FilePos", -1), -1) << "no position is saved";
}

TEST_F(TipOfTheDay, CloseStoresTheStartUpBoxAndTheCloseBoxStoresNothing)
{
    const QString path = Tips("Tip\n");
    // Starting from a stored 1 makes both outcomes visible: the cleared box leaves 1 after reject
    // and gives 0 after accept.
    m_profile.WriteInt(u"Tip", u"StartUp", 1);
    EXPECT_TRUE(CTipOfTheDayDialog::ShowTipsAtStartup());
    {
        CTipOfTheDayDialog dialog(path);
        auto* box = dialog.findChild<QCheckBox*>(u"1001"_s);
        EXPECT_TRUE(box->isChecked());
        box->setChecked(false);
        dialog.reject();
    }
    EXPECT_EQ(m_profile.GetInt(u"Tip", u"StartUp", -1), 1);
    {
        CTipOfTheDayDialog dialog(path);
        dialog.findChild<QCheckBox*>(u"1001"_s)->setChecked(false);
        dialog.accept();
    }
    EXPECT_EQ(m_profile.GetInt(u"Tip", u"StartUp", -1), 0);
    EXPECT_FALSE(CTipOfTheDayDialog::ShowTipsAtStartup());
}
