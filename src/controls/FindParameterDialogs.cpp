#include "controls/FindParameterDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QCheckBox* CheckBox(QWidget* dialog, const QString& id, const QString& text, bool checked)
{
    auto* box = new QCheckBox(text, dialog);
    box->setObjectName(id);
    box->setChecked(checked);
    return box;
}

QLineEdit* TextField(QWidget* dialog, const QString& id, const QString& text)
{
    auto* field = new QLineEdit(text, dialog);
    field->setObjectName(id);
    return field;
}

// OK and Cancel, with an extra button that does nothing itself and shows
// only with its text.
QDialogButtonBox* Buttons(QDialog* dialog, const std::initializer_list<std::pair<QString, QString>>& extras)
{
    auto* buttons
        = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, dialog);
    for (const auto& [id, text] : extras) {
        QPushButton* extra = buttons->addButton(text, QDialogButtonBox::ActionRole);
        extra->setObjectName(id);
        extra->setVisible(!text.isEmpty());
    }
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

void FocusFindText(QLineEdit* findText)
{
    findText->setFocus();
    findText->selectAll();
}

} // namespace

CFindDialog::CFindDialog(
    QWidget* owner, const QString& title, const Fields& fields, const QString& doButtonText)
    : QDialog(owner)
    , m_fields(fields)
    , m_findText(TextField(this, u"1152"_s, fields.findText))
    , m_wholeWord(CheckBox(this, u"1040"_s, u"Match &whole word only"_s, fields.wholeWord))
    , m_matchCase(CheckBox(this, u"1041"_s, u"Match &case"_s, fields.caseSensitive))
    , m_regularExpression(CheckBox(this, u"1088"_s, u"Regular Expression"_s, fields.regularExpression))
    , m_direction(new QGroupBox(u"Direction"_s, this))
    , m_up(new QRadioButton(u"&Up"_s, m_direction))
    , m_down(new QRadioButton(u"&Down"_s, m_direction))
{
    setObjectName(u"Find"_s);
    setWindowTitle(title.isEmpty() ? u"Find"_s : title);
    m_direction->setObjectName(u"1072"_s);
    m_up->setObjectName(u"1056"_s);
    m_down->setObjectName(u"1057"_s);
    m_direction->setEnabled(fields.direction >= 0);
    if (fields.direction >= 0)
        (fields.direction == 1 ? m_down : m_up)->setChecked(true);
    auto* directions = new QHBoxLayout(m_direction);
    directions->addWidget(m_up);
    directions->addWidget(m_down);

    auto* form = new QFormLayout;
    form->addRow(u"Fi&nd what:"_s, m_findText);
    auto* options = new QHBoxLayout;
    auto* checks = new QVBoxLayout;
    for (QCheckBox* box : { m_wholeWord, m_matchCase, m_regularExpression })
        checks->addWidget(box);
    options->addLayout(checks);
    options->addWidget(m_direction);
    auto* fieldsColumn = new QVBoxLayout;
    fieldsColumn->addLayout(form);
    fieldsColumn->addLayout(options);
    fieldsColumn->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fieldsColumn, 1);
    layout->addWidget(Buttons(this, { { u"1236"_s, doButtonText } }));
}

CFindDialog::~CFindDialog() = default;

void CFindDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FocusFindText(m_findText);
}

void CFindDialog::accept()
{
    m_fields.findText = m_findText->text();
    m_fields.wholeWord = m_wholeWord->isChecked();
    m_fields.caseSensitive = m_matchCase->isChecked();
    m_fields.regularExpression = m_regularExpression->isChecked();
    if (m_fields.direction >= 0)
        m_fields.direction = m_up->isChecked() ? 0 : 1;
    QDialog::accept();
}

CReplaceDialog::CReplaceDialog(QWidget* owner, const QString& title, const Fields& fields,
    const QString& doText, const QString& doAllText)
    : QDialog(owner)
    , m_fields(fields)
    , m_findText(TextField(this, u"1152"_s, fields.findText))
    , m_replacement(TextField(this, u"1153"_s, fields.replacement))
    , m_wholeWord(CheckBox(this, u"1040"_s, u"Match &whole word only"_s, fields.wholeWord))
    , m_matchCase(CheckBox(this, u"1085"_s, u"Match &case"_s, fields.matchCase))
    , m_regularExpression(CheckBox(this, u"1088"_s, u"Regular Expression"_s, fields.regularExpression))
{
    setObjectName(u"Replace"_s);
    setWindowTitle(title.isEmpty() ? u"Replace"_s : title);
    auto* form = new QFormLayout;
    form->addRow(u"Fi&nd what:"_s, m_findText);
    form->addRow(u"Re&place with:"_s, m_replacement);
    auto* fieldsColumn = new QVBoxLayout;
    fieldsColumn->addLayout(form);
    for (QCheckBox* box : { m_wholeWord, m_matchCase, m_regularExpression })
        fieldsColumn->addWidget(box);
    fieldsColumn->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fieldsColumn, 1);
    layout->addWidget(Buttons(this, { { u"1236"_s, doText }, { u"1235"_s, doAllText } }));
}

CReplaceDialog::~CReplaceDialog() = default;

void CReplaceDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FocusFindText(m_findText);
}

void CReplaceDialog::accept()
{
    m_fields.findText = m_findText->text();
    m_fields.replacement = m_replacement->text();
    m_fields.wholeWord = m_wholeWord->isChecked();
    m_fields.matchCase = m_matchCase->isChecked();
    m_fields.regularExpression = m_regularExpression->isChecked();
    QDialog::accept();
}
