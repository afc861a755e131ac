/*
 * Builds the tab options dialog from the shared CDocumentSettings object and writes the controls
 * back to it on OK. The dialog knows nothing of document kinds: EditTabOptions lends it a kind's
 * values by putting them into the shared settings, runs it, hands the result to the kind and its
 * editors, and then puts the earlier values back. The constructor reads the settings once, so they
 * have to be in place before the dialog is created.
 */
#include "settings/TabOptionsDialog.h"

#include "documents/DocumentSettings.h"
#include "documents/EditorMultiDocTemplate.h"
#include "editor/SourceEdit.h"
#include "settings/DialogParts.h"
#include "settings/TabOptions.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QCheckBox* Box(QWidget* parent, int id, const QString& text, bool checked)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::number(id));
    box->setChecked(checked);
    return box;
}

QLineEdit* SizeEdit(QWidget* parent, int id, int value)
{
    auto* edit = new QLineEdit(QString::number(value), parent);
    edit->setObjectName(QString::number(id));
    edit->setMaximumWidth(60);
    return edit;
}

// The indent switches in the order of m_indentBoxes.
struct IndentBox {
    int CDocumentSettings::*member;
    int id;
    const char16_t* text;
};
// The constructor and accept pair row i with m_indentBoxes[i], an array of fixed size four, so a
// new row needs a larger array in the class as well.
constexpr IndentBox IndentBoxes[] = {
    { &CDocumentSettings::indentOpenBrace, 1051, u"Indent Open Brace" },
    { &CDocumentSettings::indentCloseBrace, 1052, u"Indent Close Brace" },
    { &CDocumentSettings::indentCaseLabel, 1363, u"Indent Case Labels" },
    { &CDocumentSettings::indentComment, 1058, u"Indent Comments" },
};

// The index in both arrays is the mode number that goes into autoIndentOption.
constexpr int AutoIndentIds[] = { 1053, 1054, 1055, 1056 };
constexpr const char16_t* AutoIndentTexts[]
    = { u"None", u"Simple", u"Smart (relative)", u"Smart (absolute)" };

// Only these two modes make use of the indent switches here; for the others the boxes are
// disabled.
bool IsSmart(int mode)
{
    return mode == 2 || mode == 3;
}

} // namespace

CTabOptionsDialog::CTabOptionsDialog(const QString& kindName, QWidget* parent)
    : QDialog(parent)
{
    const CDocumentSettings& settings = DocumentSettings();
    setObjectName(u"135"_s);
    setWindowTitle(kindName.isEmpty() ? u"Tab Options"_s : u"Tab Options for "_s + kindName);

    auto* sizes = new QGridLayout;
    sizes->addWidget(new QLabel(u"Insert spaces\nfor tabs"_s, this), 0, 2);
    sizes->addWidget(new QLabel(u"Tab Size"_s, this), 1, 0);
    sizes->addWidget(m_tabSize = SizeEdit(this, 1060, settings.tabSize), 1, 1);
    sizes->addWidget(m_spacesForTab = Box(this, 1320, QString(), settings.spacesForTab), 1, 2);
    sizes->addWidget(new QLabel(u"Indent Size"_s, this), 2, 0);
    sizes->addWidget(m_indentSize = SizeEdit(this, 1371, settings.indentSize), 2, 1);
    sizes->addWidget(m_spacesForIndent = Box(this, 1370, QString(), settings.spacesForIndent), 2, 2);

    auto* conversions = new QGroupBox(u"File Conversion Options"_s, this);
    conversions->setObjectName(u"1159"_s);
    auto* conversionLayout = new QVBoxLayout(conversions);
    conversionLayout->addWidget(
        m_openConversion = Box(conversions, 1157, u"Spaces to tabs on open"_s, settings.openConversion));
    conversionLayout->addWidget(
        m_saveConversion = Box(conversions, 1158, u"Tabs to spaces on save"_s, settings.saveConversion));
    conversionLayout->addWidget(
        m_convertEntireLine = Box(conversions, 1298, u"Convert entire line"_s, settings.convertEntireLine));

    auto* autoIndent = new QGroupBox(u"Auto Indent Options"_s, this);
    auto* autoIndentLayout = new QVBoxLayout(autoIndent);
    for (int mode = 0; mode < 4; ++mode) {
        auto* radio = new QRadioButton(QString::fromUtf16(AutoIndentTexts[mode]), autoIndent);
        radio->setObjectName(QString::number(AutoIndentIds[mode]));
        // An option of -1 matches no mode: no button is checked and all four are disabled, so
        // accept finds none checked and leaves the -1 as it is.
        radio->setChecked(settings.autoIndentOption == mode);
        radio->setEnabled(settings.autoIndentOption != -1);
        // The clicked signal comes from the user's action and not from setChecked, so the indent
        // boxes get their first enabled state separately below.
        connect(radio, &QRadioButton::clicked, this, [this, mode] { AutoIndentChosen(mode); });
        autoIndentLayout->addWidget(radio);
        m_autoIndent[mode] = radio;
    }

    auto* indent = new QGroupBox(u"Indent Options"_s, this);
    auto* indentLayout = new QVBoxLayout(indent);
    for (std::size_t i = 0; i < std::size(IndentBoxes); ++i) {
        const IndentBox& box = IndentBoxes[i];
        m_indentBoxes[i] = Box(indent, box.id, QString::fromUtf16(box.text), settings.*box.member != 0);
        m_indentBoxes[i]->setEnabled(IsSmart(settings.autoIndentOption));
        indentLayout->addWidget(m_indentBoxes[i]);
    }

    auto* grid = new QGridLayout(this);
    grid->addLayout(sizes, 0, 0);
    grid->addWidget(conversions, 1, 0);
    grid->addWidget(autoIndent, 0, 1);
    grid->addWidget(indent, 1, 1);
    grid->addWidget(MakeOkCancelButtons(this), 2, 0, 1, 2);

    // Connected only after both edits are filled; the direct call then applies the rule to the
    // starting values.
    connect(m_tabSize, &QLineEdit::textChanged, this, &CTabOptionsDialog::ApplyIndentSpaceRule);
    connect(m_indentSize, &QLineEdit::textChanged, this, &CTabOptionsDialog::ApplyIndentSpaceRule);
    ApplyIndentSpaceRule();
}

void CTabOptionsDialog::showEvent(QShowEvent* event)
{
    // Focus and selection are set at each showing, so that typing replaces the tab size at once.
    QDialog::showEvent(event);
    m_tabSize->setFocus();
    m_tabSize->selectAll();
}

void CTabOptionsDialog::AutoIndentChosen(int mode)
{
    // Only the enabled state changes. A disabled box keeps its check mark, and accept stores it
    // whatever the mode.
    for (QCheckBox* box : m_indentBoxes)
        box->setEnabled(IsSmart(mode));
}

void CTabOptionsDialog::ApplyIndentSpaceRule()
{
    bool tabOk = false, indentOk = false;
    const int tab = m_tabSize->text().trimmed().toInt(&tabOk);
    const int indent = m_indentSize->text().trimmed().toInt(&indentOk);
    // Text that is no number counts as different: "4" and " 4 " are the same, "4" and an empty
    // edit are not. While the user is retyping a size the box may therefore become checked.
    const bool same = tabOk && indentOk && tab == indent;
    if (!same)
        m_spacesForIndent->setChecked(true);
    // When the sizes agree again the box is only enabled; it stays checked until the user clears
    // it.
    m_spacesForIndent->setEnabled(same);
}

int CTabOptionsDialog::SizeOf(const QLineEdit* edit)
{
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    // With the limits of the class "36" gives 36, while "37", "0" and "abc" give 4. Text too large
    // for an int also fails the conversion and gives 4.
    return ok && value >= MinimumSize && value <= MaximumSize ? value : FallbackSize;
}

void CTabOptionsDialog::accept()
{
    CDocumentSettings& settings = DocumentSettings();
    // The loop assigns only for a checked button, so with none checked the option keeps its value.
    for (int mode = 0; mode < 4; ++mode) {
        if (m_autoIndent[mode]->isChecked())
            settings.autoIndentOption = mode;
    }
    settings.tabSize = SizeOf(m_tabSize);
    settings.indentSize = SizeOf(m_indentSize);
    // These members are ints, so the check state is written as 1 or 0.
    for (std::size_t i = 0; i < std::size(IndentBoxes); ++i)
        settings.*IndentBoxes[i].member = m_indentBoxes[i]->isChecked() ? 1 : 0;
    settings.openConversion = m_openConversion->isChecked();
    settings.saveConversion = m_saveConversion->isChecked();
    settings.convertEntireLine = m_convertEntireLine->isChecked();
    settings.spacesForTab = m_spacesForTab->isChecked();
    settings.spacesForIndent = m_spacesForIndent->isChecked();
    QDialog::accept();
}

bool EditTabOptions(CEditorMultiDocTemplate* kind, QWidget* parent, const DialogRunner& runner)
{
    if (!kind) {
        CTabOptionsDialog dialog(QString(), parent);
        return RunDialog(dialog, runner);
    }
    // This copy is taken before the kind's values overwrite the shared settings; the last step
    // needs it to undo that.
    const CTemplateTabSettings current = GlobalTabSettings();
    SetGlobalTabSettings(kind->TabSettings());
    CTabOptionsDialog dialog(kind->KindName(), parent);
    const bool accepted = RunDialog(dialog, runner);
    // After OK the shared settings hold what the user entered. The comparison spares the kind and
    // its editors the work when nothing changed; a change to the file conversions alone does not
    // count, as they are not among a kind's values.
    if (accepted && GlobalTabSettings() != kind->TabSettings()) {
        kind->SetTabSettings(GlobalTabSettings());
        // The kind's open editors take the new values too.
        for (CSourceEdit* editor : CSourceEdit::AllEditors()) {
            // Editors of other kinds keep their own settings.
            if (editor->EditorTemplate() != kind)
                continue;
            editor->CopyLanguageSettings();
            editor->RecalcLayout();
            // This only schedules the repaint, which is drawn once control is back in the event
            // loop.
            editor->viewport()->update();
        }
    }
    // Has to come after the kind has taken the edited values, since it overwrites them in the
    // shared settings. It runs after Cancel too, because the kind's values were loaded before the
    // dialog ran.
    SetGlobalTabSettings(current);
    return accepted;
}
