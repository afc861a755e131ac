/*
 * Builds the dialog that adds or edits one entry of a menu tree, and a smaller one for the label
 * and target of a favourite. In the first, the kind buttons and the label field all report to
 * UpdateFields, which works out from the present state what is enabled, OK included. A label
 * passes through MenuLabelForEditing on its way into the field; Result returns it as typed, and
 * MenuLabelFromEditing turns it back.
 */
#include "controls/MenuItemDialogs.h"

#include "base/FileChoosers.h"
#include "base/FolderLayout.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Works on a copy because replace changes the string in place. "Open", a tab and "Ctrl+O" are 11
// characters and come out as 12, the tab having become two visible ones.
QString MenuLabelForEditing(const QString& label)
{
    QString shown = label;
    return shown.replace(u'\t', u"\\t"_s);
}

// The match is case-sensitive: a backslash and a small t become a tab wherever they stand, a
// backslash and a capital T stay.
QString MenuLabelFromEditing(const QString& typed)
{
    QString label = typed;
    return label.replace(u"\\t"_s, u"\t"_s);
}

CMenuItemDialog::CMenuItemDialog(QWidget* owner, const std::optional<Entry>& existing)
    : QDialog(owner)
    , m_label(new QLineEdit(this))
    , m_scriptPath(new QLineEdit(this))
    , m_browse(new QPushButton(u"..."_s, this))
    , m_description(new QLineEdit(this))
    , m_runAsync(new QCheckBox(u"Run Async"_s, this))
    , m_item(new QRadioButton(u"Item"_s, this))
    , m_folder(new QRadioButton(u"Folder"_s, this))
    , m_separator(new QRadioButton(u"Separator"_s, this))
    , m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(u"MenuItem"_s);
    setWindowTitle(u"Menu Item"_s);
    m_label->setObjectName(u"Label"_s);
    m_scriptPath->setObjectName(u"ScriptPath"_s);
    m_browse->setObjectName(u"Browse"_s);
    m_description->setObjectName(u"Description"_s);
    m_runAsync->setObjectName(u"RunAsync"_s);
    m_item->setObjectName(u"Item"_s);
    m_folder->setObjectName(u"Folder"_s);
    m_separator->setObjectName(u"Separator"_s);
    // The group lets only one kind be checked. A change of kind toggles two buttons and so runs
    // UpdateFields twice, which does no harm as it reads the whole state afresh.
    auto* kinds = new QButtonGroup(this);
    for (QRadioButton* kind : { m_item, m_folder, m_separator }) {
        kinds->addButton(kind);
        connect(kind, &QRadioButton::toggled, this, &CMenuItemDialog::UpdateFields);
    }
    connect(m_label, &QLineEdit::textChanged, this, &CMenuItemDialog::UpdateFields);
    connect(m_browse, &QPushButton::clicked, this, &CMenuItemDialog::Browse);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    if (existing) {
        // An existing entry without a kind counts as an Item: KindButton has no button for None,
        // and the choices are disabled next, so the user could not pick one afterwards.
        KindButton(existing->kind == Kind::None ? Kind::Item : existing->kind)->setChecked(true);
        for (QRadioButton* kind : { m_item, m_folder, m_separator })
            kind->setEnabled(false);
        if (existing->kind != Kind::Separator)
            m_label->setText(MenuLabelForEditing(existing->label));
        // For a folder or separator these fields stay empty, so Result gives an empty path and
        // description for it whatever the entry held.
        if (existing->kind == Kind::Item || existing->kind == Kind::None) {
            m_scriptPath->setText(existing->scriptPath);
            m_description->setText(existing->description);
            m_runAsync->setChecked(existing->runAsync);
        }
    }

    auto* path = new QHBoxLayout;
    path->addWidget(m_scriptPath, 1);
    path->addWidget(m_browse);
    auto* fields = new QFormLayout;
    fields->addRow(u"Menu label:"_s, m_label);
    fields->addRow(u"Script path, file path or url"_s, path);
    fields->addRow(u"Status bar description:"_s, m_description);
    fields->addRow(QString(), m_runAsync);
    auto* kindRow = new QHBoxLayout;
    for (QRadioButton* kind : { m_item, m_folder, m_separator })
        kindRow->addWidget(kind);
    kindRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(kindRow);
    layout->addLayout(fields);
    layout->addWidget(m_buttons);
    // Needed for a new entry, where no signal has fired yet: its label is empty, so OK has to
    // start disabled.
    UpdateFields();
}

CMenuItemDialog::~CMenuItemDialog() = default;

// Null for None, so a caller has to check before using the button.
QRadioButton* CMenuItemDialog::KindButton(Kind kind) const
{
    switch (kind) {
    case Kind::Item:
        return m_item;
    case Kind::Folder:
        return m_folder;
    case Kind::Separator:
        return m_separator;
    case Kind::None:
        break;
    }
    return nullptr;
}

// None comes back only while a new entry has no kind chosen.
CMenuItemDialog::Kind CMenuItemDialog::ChosenKind() const
{
    if (m_folder->isChecked())
        return Kind::Folder;
    if (m_separator->isChecked())
        return Kind::Separator;
    return m_item->isChecked() ? Kind::Item : Kind::None;
}

void CMenuItemDialog::UpdateFields()
{
    const Kind kind = ChosenKind();
    const bool label = kind != Kind::Separator;
    // No kind yet is treated like Item, which leaves every field open in a new dialog. Disabling a
    // field keeps its text, so going from Item to Separator and back loses nothing, but Result
    // also returns the text of disabled fields.
    const bool command = kind == Kind::Item || kind == Kind::None;
    m_label->setEnabled(label);
    for (QWidget* field : { static_cast<QWidget*>(m_scriptPath), static_cast<QWidget*>(m_browse),
             static_cast<QWidget*>(m_description), static_cast<QWidget*>(m_runAsync) })
        field->setEnabled(command);
    // A label alone is enough: with "a" typed and no kind chosen OK is enabled, and Result then
    // returns Kind::None.
    m_buttons->button(QDialogButtonBox::Ok)
        ->setEnabled(kind == Kind::Separator || !m_label->text().isEmpty());
}

void CMenuItemDialog::Browse()
{
    QString chosen;
    // The field is changed only when the prompt reports success; otherwise the path typed before
    // stays.
    if (PromptForFiles(u"Choose script"_s, u".script"_s, chosen, GetToolsFolder(), QString()))
        m_scriptPath->setText(chosen);
}

void CMenuItemDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // For a separator the label is disabled and does not take the focus.
    m_label->setFocus();
}

CMenuItemDialog::Entry CMenuItemDialog::Result() const
{
    // The values follow the order of Entry's members, so a member added or moved there has to be
    // matched here.
    return { ChosenKind(), m_label->text(), m_scriptPath->text(), m_description->text(),
        m_runAsync->isChecked() };
}

// Takes the texts as they are and lets OK through even when they are empty; Label and Target read
// the fields whether or not the dialog was accepted, so the caller has to look at its result.
CEditFavoritesItemDialog::CEditFavoritesItemDialog(
    QWidget* owner, const QString& label, const QString& target)
    : QDialog(owner)
    , m_label(new QLineEdit(label, this))
    , m_target(new QLineEdit(target, this))
{
    setObjectName(u"EditFavoritesItem"_s);
    setWindowTitle(u"Edit Favorites Item"_s);
    m_label->setObjectName(u"Label"_s);
    m_target->setObjectName(u"Target"_s);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* fields = new QFormLayout;
    fields->addRow(u"Label:"_s, m_label);
    fields->addRow(u"Target:"_s, m_target);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    // Comes after the layout is filled, since the height is taken from its size hint.
    resize(420, sizeHint().height());
}

CEditFavoritesItemDialog::~CEditFavoritesItemDialog() = default;

QString CEditFavoritesItemDialog::Label() const
{
    return m_label->text();
}

QString CEditFavoritesItemDialog::Target() const
{
    return m_target->text();
}
