#include "controls/HotKeyDialog.h"

#include "base/SettingsProfile.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/VirtualKeys.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView ProfileSection = u"Workspace";
constexpr QStringView AllowKey = u"AllowShiftBasedHotKeys";

int ModifierKeyCode(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Shift:
        return platform::VK_SHIFT;
    case Qt::Key_Control:
        return platform::VK_CONTROL;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return platform::VK_MENU;
    default:
        return 0;
    }
}

} // namespace

CHotKeyEdit::CHotKeyEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

bool CHotKeyEdit::KeepsDialogMeaning(const QKeyEvent& event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (event.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

bool CHotKeyEdit::event(QEvent* event)
{
    // Every other key is the field's, before any shortcut or mnemonic sees it.
    if (event->type() == QEvent::ShortcutOverride) {
        if (!KeepsDialogMeaning(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

std::bitset<256> CHotKeyEdit::HeldKeys(const QKeyEvent& event, bool released) const
{
    std::bitset<256> held = m_held;
    // The modifiers the event reports count as held too (a key sent with
    // Ctrl down though the press of Ctrl itself came elsewhere).
    const int releasedModifier = released ? ModifierKeyCode(event.key()) : 0;
    const auto modifier = [&](Qt::KeyboardModifier flag, int code) {
        if ((event.modifiers() & flag) && code != releasedModifier)
            held.set(size_t(code));
    };
    modifier(Qt::AltModifier, platform::VK_MENU);
    modifier(Qt::ControlModifier, platform::VK_CONTROL);
    modifier(Qt::ShiftModifier, platform::VK_SHIFT);
    return held;
}

void CHotKeyEdit::keyPressEvent(QKeyEvent* event)
{
    if (KeepsDialogMeaning(*event)) {
        event->ignore();
        return;
    }
    int code = ModifierKeyCode(event->key());
    if (code == 0)
        code = platform::VirtualKeyFromQtKey(event->key(), event->modifiers() & Qt::KeypadModifier);
    if (code > 0 && code < 256)
        m_held.set(size_t(code));
    setText(platform::KeyboardStateText(HeldKeys(*event, false)));
}

void CHotKeyEdit::keyReleaseEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat())
        return;
    int code = ModifierKeyCode(event->key());
    if (code == 0)
        code = platform::VirtualKeyFromQtKey(event->key(), event->modifiers() & Qt::KeypadModifier);
    if (code > 0 && code < 256)
        m_held.reset(size_t(code));
    if (!platform::CheckAcceleratorText(text(), m_allowPlainKeys))
        setText(platform::KeyboardStateText(HeldKeys(*event, true)));
}

void CHotKeyEdit::inputMethodEvent(QInputMethodEvent* event)
{
    event->ignore();
}

CChooseAcceleratorDialog::CChooseAcceleratorDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"218"_s);
    setWindowTitle(u"Choose Accelerator Key"_s);
    if (const platform::Profile* profile = SettingsProfile())
        m_allowAllKeys = profile->GetInt(ProfileSection, AllowKey, 0) != 0;
    auto* layout = new QGridLayout(this);
    m_labelText = new QLabel(this);
    m_labelText->setObjectName(u"1198"_s);
    layout->addWidget(m_labelText, 0, 0, 1, 3);
    layout->addWidget(new QLabel(u"Accelerator"_s, this), 1, 0);
    m_keyEdit = new CHotKeyEdit(this);
    m_keyEdit->setObjectName(u"1295"_s);
    layout->addWidget(m_keyEdit, 1, 1);
    auto* clear = new QPushButton(u"Clear"_s, this);
    clear->setObjectName(u"1199"_s);
    clear->setAutoDefault(false);
    layout->addWidget(clear, 1, 2);
    m_runAsyncBox = new QCheckBox(u"Run Async"_s, this);
    m_runAsyncBox->setObjectName(u"1226"_s);
    layout->addWidget(m_runAsyncBox, 2, 0, 1, 3);
    m_allowAllBox = new QCheckBox(u"Allow all keys"_s, this);
    m_allowAllBox->setObjectName(u"1296"_s);
    layout->addWidget(m_allowAllBox, 3, 0, 1, 3);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(u"1"_s);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(u"2"_s);
    layout->addWidget(buttons, 4, 0, 1, 3);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(clear, &QPushButton::clicked, this, [this] {
        m_keyEdit->clear();
        m_keyEdit->setFocus();
    });
    connect(m_runAsyncBox, &QCheckBox::toggled, this, [this](bool on) {
        m_runAsync = on;
        m_keyEdit->setFocus();
    });
    connect(m_allowAllBox, &QCheckBox::clicked, this, &CChooseAcceleratorDialog::AllowAllKeysToggled);
}

int CChooseAcceleratorDialog::exec()
{
    m_labelText->setText(m_label);
    m_runAsyncBox->setChecked(m_runAsync);
    m_runAsyncBox->setEnabled(m_enableRunAsync);
    m_allowAllBox->setChecked(m_allowAllKeys);
    m_keyEdit->SetAllowPlainKeys(m_allowAllKeys);
    m_keyEdit->setText(m_keyText);
    return QDialog::exec();
}

void CChooseAcceleratorDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_keyEdit->setFocus();
}

void CChooseAcceleratorDialog::AllowAllKeysToggled(bool on)
{
    m_allowAllKeys = on;
    if (on) {
        platform::DoMessageBox(
            u"Warning: Defining plain or shift-plain hot keys\nwill interfere with input operations"_s,
            platform::MB_OK);
    }
    m_keyEdit->SetAllowPlainKeys(on);
    if (platform::Profile* profile = SettingsProfile())
        profile->WriteInt(ProfileSection, AllowKey, on ? 1 : 0);
    m_keyEdit->setFocus();
}

void CChooseAcceleratorDialog::accept()
{
    m_label = m_labelText->text();
    m_runAsync = m_runAsyncBox->isChecked();
    m_allowAllKeys = m_allowAllBox->isChecked();
    m_keyText = m_keyEdit->text();
    m_keyCode = 0;
    m_modifiers = 0;
    if (!m_keyText.isEmpty()) {
        if (const std::optional<platform::VirtualKeyPress> press
            = platform::ParseAcceleratorText(m_keyText)) {
            m_keyCode = std::uint16_t(press->keyCode);
            m_modifiers = std::uint16_t(press->modifiers);
        } else {
            m_keyText.clear();
        }
    }
    QDialog::accept();
}
