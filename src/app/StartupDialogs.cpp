/*
 * Builds the program's icon in code, the button that frames it, and the About, splash and logon
 * dialogs, then runs the logon itself. The About box and the splash window share the icon button
 * and the version label. For a logon, the caller fills the dialog's public fields and passes it to
 * RunLogonScript, whose exec() call copies them into the controls. OK copies the controls back
 * into the fields, and the script's answer decides the result.
 */
#include "app/StartupDialogs.h"

#include "base/Product.h"
#include "base/ScriptArguments.h"
#include "platform/automation/Variant.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptCacheEntry.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Painted on the first call and kept in a static, so later calls only hand out shared copies of
// the same pixmap. QPixmap needs the GUI application object, so the first call has to come after
// that exists.
QPixmap ProgramIcon()
{
    static const QPixmap icon = [] {
        constexpr int size = CBigIconButton::IconSize;
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x1d, 0x3c, 0x5e), 1));
        painter.setBrush(QColor(0x2f, 0x6f, 0xa8));
        // The half-pixel inset puts the 1-pixel outline on whole pixels: the rectangle runs from
        // 1.5 to 30.5, so the line covers pixels 1 and 30 and leaves a clear pixel on each side.
        painter.drawRoundedRect(QRectF(1.5, 1.5, size - 3, size - 3), 5, 5);
        painter.setPen(Qt::white);
        QFont font(u"DejaVu Sans"_s);
        font.setBold(true);
        font.setPixelSize(15);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, u"TP"_s);
        return pixmap;
    }();
    return icon;
}

CBigIconButton::CBigIconButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(u"1008"_s);
    setFocusPolicy(Qt::NoFocus);
    // The size is fixed at 2 * 32 + 8 = 72 pixels, so no layout can stretch the button and the
    // icon stays square.
    setFixedSize(sizeHint());
}

QSize CBigIconButton::sizeHint() const
{
    return { 2 * IconSize + 8, 2 * IconSize + 8 };
}

// With a width of 72 the icon fills pixels 2 to 67, the frame's right line falls on 67 and the
// shadow takes 68 to 71. The frame is drawn after the icon because they share that last column and
// row. The shadow strips start 4 pixels in, which makes the button look raised.
void CBigIconButton::paintEvent(QPaintEvent*)
{
    const QPixmap icon = ProgramIcon();
    if (icon.isNull())
        return;
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.drawPixmap(QRect(2, 2, w - 6, h - 6), icon);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, w - 5, h - 5);
    painter.fillRect(QRect(w - 4, 4, 4, h - 4), Qt::darkGray);
    painter.fillRect(QRect(4, h - 4, w - 4, 4), Qt::darkGray);
}

namespace {

QLabel* VersionLabel(QWidget* parent)
{
    auto* label = new QLabel(ProductVersionText.toString(), parent);
    label->setObjectName(u"1270"_s);
    return label;
}

} // namespace

CAboutDialog::CAboutDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(u"About..."_s);
    auto* layout = new QGridLayout(this);
    // The icon spans both text rows; the button row below spans both columns.
    layout->addWidget(new CBigIconButton(this), 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(VersionLabel(this), 0, 1);
    auto* credits = new QLabel(CreditsText(), this);
    credits->setObjectName(u"1327"_s);
    layout->addWidget(credits, 1, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(u"1"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons, 2, 0, 1, 2);
}

QString CAboutDialog::CreditsText()
{
    return u"The Qt application framework, by The Qt Company and its contributors.\n"
           u"The Hunspell spelling-checker engine, by its authors.\n"
           u"Boost.Regex with ICU, by the Boost and Unicode contributors."_s;
}

CSplashDialog::CSplashDialog(QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(u"SplashWindow"_s);
    // Together with the window flags this asks the window system not to activate the splash when
    // it appears; event() handles the case where it does so anyway.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(331, 88);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(new CBigIconButton(this));
    layout->addWidget(VersionLabel(this), 1);
    // Needs the fixed size set above, since rect() supplies it. With the parent's centre at (800,
    // 450), the 331 by 88 window goes to (635, 407). Without a parent the placement is left to the
    // window system.
    if (parent) {
        QRect frame = rect();
        frame.moveCenter(parent->geometry().center());
        move(frame.topLeft());
    }
}

bool CSplashDialog::event(QEvent* event)
{
    // A window system may make it the active window all the same; the main
    // window takes the keyboard back at once, so that its shortcuts and menus
    // answer the first keys as typing does.
    if (event->type() == QEvent::WindowActivate && parentWidget())
        parentWidget()->activateWindow();
    return QDialog::event(event);
}

CLogonDialog::CLogonDialog(QWidget* parent)
    : QDialog(parent)
    , m_userIdList(new QComboBox(this))
    , m_passwordEdit(new QLineEdit(this))
    , m_userIdEdit(new QLineEdit(this))
    , m_userIdLabelControl(new QLabel(u"User id:"_s, this))
    , m_passwordLabelControl(new QLabel(u"Password:"_s, this))
{
    setWindowTitle(u"Logon"_s);
    m_userIdList->setObjectName(u"1365"_s);
    m_passwordEdit->setObjectName(u"1342"_s);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_userIdEdit->setObjectName(u"1341"_s);
    m_userIdLabelControl->setObjectName(u"1358"_s);
    m_passwordLabelControl->setObjectName(u"1359"_s);
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_userIdLabelControl, 0, 0);
    // The edit and the list share one grid cell; exec() shows one and hides the other.
    layout->addWidget(m_userIdEdit, 0, 1);
    layout->addWidget(m_userIdList, 0, 1);
    layout->addWidget(m_passwordLabelControl, 1, 0);
    layout->addWidget(m_passwordEdit, 1, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(u"1"_s);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(u"2"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, 2, 0, 1, 2);
}

// Texts left empty keep what the labels and title already say. The list is cleared before it is
// filled, so running the dialog again doesn't double the ids.
int CLogonDialog::exec()
{
    if (!m_caption.isEmpty())
        setWindowTitle(m_caption);
    if (!m_userIdLabel.isEmpty())
        m_userIdLabelControl->setText(m_userIdLabel);
    if (!m_passwordLabel.isEmpty())
        m_passwordLabelControl->setText(m_passwordLabel);
    m_userIdList->clear();
    m_userIdList->addItems(m_knownUserIds);
    const bool list = m_userIdList->count() > 0;
    m_userIdList->setVisible(list);
    m_userIdEdit->setVisible(!list);
    m_userIdEdit->setText(m_userId);
    return QDialog::exec();
}

void CLogonDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The focus goes to the user id, in whichever control shows it.
    if (m_userIdList->isVisible())
        m_userIdList->setFocus();
    else
        m_userIdEdit->setFocus();
}

// The edit's text is taken first and the list's choice replaces it when there is one. Cancel
// doesn't come through here, so the fields then keep their earlier values.
void CLogonDialog::accept()
{
    m_userId = m_userIdEdit->text();
    m_password = m_passwordEdit->text();
    if (m_userIdList->count() > 0 && m_userIdList->currentIndex() >= 0)
        m_userId = m_userIdList->currentText();
    // The text leaves the control, so the dialog holds one copy only.
    m_passwordEdit->clear();
    QDialog::accept();
}

bool RunLogonScript(const QString& scriptPath, CLogonDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Refusal is the default: it stands when scripting is stopped, when no cache entry is found
    // for the path, or when the script gives no usable answer.
    bool accepted = false;
    if (!IsScriptingStopped()) {
        platform::Variant userId(dialog.m_userId);
        platform::Variant password(dialog.m_password);
        platform::Variant result;
        // The password goes to the logon script and nowhere else: no log
        // line, no output, no trace names it.
        if (const std::shared_ptr<CScriptCacheEntry> entry = GetScriptCacheEntry(scriptPath))
            InvokeOnEventArgsFor(entry.get(), &result, &userId, &password);
        accepted = VariantToBool(result, false);
    }
    // Reached after every OK, whether or not the script ran or accepted. The user id stays in the
    // dialog for the caller.
    dialog.m_password.fill(u' ');
    dialog.m_password.clear();
    return accepted;
}
