/*
 * Shows tips from a CTipsFile in a painted panel and keeps the reading position and the start-up
 * choice in the settings profile. The constructor decides where to start by comparing the file's
 * time text with the stored one, then reads the first tip; the button reads on from there. The
 * destructor stores where reading stopped. Profile access goes through three small helpers that
 * cope with a missing profile, in which case the start-up choice lives on in a static value.
 */
#include "settings/TipOfTheDayDialog.h"

#include "base/FolderLayout.h"
#include "base/SettingsProfile.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QIcon>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView Section = u"Tip";
constexpr QStringView StartUpKey = u"StartUp";
constexpr QStringView FilePosKey = u"FilePos";
constexpr QStringView TimeStampKey = u"TimeStamp";

// The show-at-start-up value known in this run, before and after the profile.
int& KnownStartUp()
{
    // Lasts as long as the process, so a choice made in the dialog holds for this run even without
    // a profile.
    static int value = 0;
    return value;
}

int ReadInt(QStringView key, int fallback)
{
    const platform::Profile* profile = SettingsProfile();
    return profile ? profile->GetInt(Section, key, fallback) : fallback;
}

QString ReadString(QStringView key)
{
    const platform::Profile* profile = SettingsProfile();
    return profile ? profile->GetString(Section, key) : QString();
}

void Write(QStringView key, const QString& value)
{
    // Without a profile the value is dropped silently, just as the readers then give their
    // fallback.
    if (platform::Profile* profile = SettingsProfile())
        profile->WriteString(Section, key, value);
}

} // namespace

// The white panel: a picture, "Did you know...", and the tip word-wrapped
// below, '&' shown as it is.
class CTipPanel final : public QWidget {
public:
    explicit CTipPanel(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(u"1000"_s);
        setMinimumSize(360, 160);
    }

    void SetTip(const QString& tip)
    {
        m_tip = tip;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        constexpr int Picture = 48, Margin = 10;
        QIcon::fromTheme(u"dialog-information"_s).paint(&painter, Margin, Margin, Picture, Picture);
        painter.setPen(Qt::black);
        QFont heading = font();
        heading.setBold(true);
        heading.setPointSizeF(heading.pointSizeF() * 1.4);
        painter.setFont(heading);
        // No mnemonic flag is passed to drawText in this method, which is why an '&' in a tip is
        // drawn and not turned into an underline.
        painter.drawText(
            QRect(Margin * 2 + Picture, Margin, width(), Picture), Qt::AlignVCenter, u"Did you know..."_s);
        painter.setFont(font());
        // The text starts at 68, 68 (two margins and the picture) and leaves one margin at the
        // right and the bottom: at the minimum size of 360 by 160 it gets 282 by 82.
        const QRect text(Margin * 2 + Picture, Margin * 2 + Picture, width() - Margin * 3 - Picture,
            height() - Margin * 3 - Picture);
        painter.drawText(text, Qt::TextWordWrap, m_tip);
    }

private:
    QString m_tip;
};

QString CTipOfTheDayDialog::DefaultTipsPath()
{
    return GetProgramFolder() + u"/Documents/Ide/_tips.info"_s;
}

bool CTipOfTheDayDialog::ShowTipsAtStartup()
{
    KnownStartUp() = ReadInt(StartUpKey, KnownStartUp());
    // Writing the value back puts the key into the profile even when the read fell back.
    Write(StartUpKey, QString::number(KnownStartUp()));
    return KnownStartUp() != 0;
}

CTipOfTheDayDialog::CTipOfTheDayDialog(const QString& tipsPath, QWidget* parent)
    : QDialog(parent)
    , m_file(tipsPath)
{
    setObjectName(u"108"_s);
    setWindowTitle(u"Tip of the Day"_s);
    m_panel = new CTipPanel(this);
    m_showAtStartup = new QCheckBox(u"&Show Tips on StartUp"_s, this);
    m_showAtStartup->setObjectName(u"1001"_s);
    m_showAtStartup->setChecked(ReadInt(StartUpKey, 0) != 0);
    auto* buttons = new QDialogButtonBox(this);
    m_next = buttons->addButton(u"&Next Tip"_s, QDialogButtonBox::ActionRole);
    m_next->setObjectName(u"1002"_s);
    QPushButton* close = buttons->addButton(u"&Close"_s, QDialogButtonBox::AcceptRole);
    close->setObjectName(u"1"_s);
    // Makes Enter close the dialog and not ask for another tip.
    close->setDefault(true);
    connect(m_next, &QPushButton::clicked, this, &CTipOfTheDayDialog::NextTip);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_panel, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(m_showAtStartup);
    row->addWidget(buttons);
    layout->addLayout(row);

    if (!m_file.IsOpen()) {
        m_tip = MissingFileText.toString();
        // With no open file there is nothing to read, so the message stays in the panel for good.
        m_next->setEnabled(false);
    } else {
        qint64 start = ReadInt(FilePosKey, 0);
        const QString time = m_file.TimeText();
        if (time != ReadString(TimeStampKey)) {
            // A new or changed tips file starts at its first tip.
            Write(TimeStampKey, time);
            start = 0;
        }
        // A stored position that is negative or past the end is refused. The panel then starts
        // empty, but the file is still open at its beginning, so "Next Tip" reads from there.
        if (m_file.Seek(start))
            ReadNextTip();
        else
            platform::DoMessageBox(ReadFailureText.toString());
    }
    m_panel->SetTip(m_tip);
}

CTipOfTheDayDialog::~CTipOfTheDayDialog()
{
    // The position is already past the tip on show, so the next showing begins with the one after
    // it. This runs however the dialog was closed.
    if (m_file.IsOpen())
        Write(FilePosKey, QString::number(m_file.Position()));
}

void CTipOfTheDayDialog::ReadNextTip()
{
    if (const std::optional<QString> tip = m_file.NextTip())
        m_tip = *tip;
    else
        m_tip = NoTipsText.toString();
}

void CTipOfTheDayDialog::NextTip()
{
    ReadNextTip();
    m_panel->SetTip(m_tip);
}

void CTipOfTheDayDialog::accept()
{
    // The static value is set first, so the choice holds for this run even if there is no profile
    // to write to.
    KnownStartUp() = m_showAtStartup->isChecked() ? 1 : 0;
    Write(StartUpKey, QString::number(KnownStartUp()));
    QDialog::accept();
}
