#include "settings/AlertDialog.h"

#include "base/SettingsProfile.h"
#include "platform/AnsweredBoxes.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView Section = u"Alerts";

} // namespace

CAlert::CAlert(const QString& name, const QString& message, QWidget* parent)
    : QDialog(parent)
    , m_name(name)
{
    const platform::Profile* profile = SettingsProfile();
    m_show = !profile || profile->GetInt(Section, name, 1) != 0;
    setObjectName(u"357"_s);
    setWindowTitle(u"Notice"_s);
    auto* text = new QLabel(message, this);
    text->setObjectName(u"1105"_s);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    m_hide = new QCheckBox(
        u"Do not show this message again. To show when hidden hold down the Ctrl key."_s, this);
    m_hide->setObjectName(u"1459"_s);
    m_hide->setChecked(!m_show);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setObjectName(u"1"_s);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_hide);
    layout->addWidget(buttons);
}

bool CAlert::ShouldShow() const
{
    return m_show || (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
}

void CAlert::accept()
{
    if (platform::Profile* profile = SettingsProfile())
        profile->WriteInt(Section, m_name, m_hide->isChecked() ? 0 : 1);
    QDialog::accept();
}

void CAlert::Show(const QString& name, const QString& message, bool force)
{
    // Made on the heap: the window it stands over may be closed and deleted
    // while it is open (the splash screen at start-up, a view a script
    // closes), and takes the alert with it then.
    const QPointer<CAlert> alert = new CAlert(name, message, QApplication::activeWindow());
    if (force || alert->ShouldShow()) {
        // Where message boxes are answered without a window, so is the notice.
        if (platform::HasMessageBoxAnswerer())
            platform::DoMessageBox(message);
        else
            alert->exec();
    }
    if (alert)
        alert->deleteLater();
}
