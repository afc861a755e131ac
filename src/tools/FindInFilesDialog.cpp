/*
 * Builds one modal dialog for two jobs, finding and replacing in files, from a set of values, and
 * reads the user's choices back into a copy of that set. A single constructor lays out both kinds;
 * the controls that belong to one kind stay null in the other, and later code tests for that.
 * Edits to the boxes run through UpdateFindButton, which keeps the default button disabled while a
 * required box is empty. The place box can also be filled from a place manager or a folder
 * chooser. Values() reads the live controls, so it must be called while the dialog still exists.
 */
#include "tools/FindInFilesDialog.h"

#include "base/FileChoosers.h"
#include "scripthost/EventScripts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// An editable box with its history in which Enter reaches the dialog's
// default button at once. The box completes typed text from its history
// inline and would keep an Enter to itself whenever its text is selected up
// to the end (as the text the dialog opens with is, and any box the user
// tabs to), only to clear the selection. The button takes the text shown,
// a completion included.
class HistoryComboBox final : public QComboBox {
protected:
    // Dropping the selection first leaves the base class nothing to clear, so it lets Enter go on
    // to the dialog. Other keys keep the selection, which typing needs in order to replace it.
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && lineEdit())
            lineEdit()->deselect();
        QComboBox::keyPressEvent(event);
    }
};

// Returns a box without a parent; it gets its owner when the dialog's layout takes it in.
QComboBox* HistoryCombo(const QString& name, const QStringList& entries, const QString& text)
{
    auto* combo = new HistoryComboBox;
    combo->setObjectName(name);
    combo->setEditable(true);
    // Enter must not add the typed text to the list; the histories change only outside this
    // dialog.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumContentsLength(40);
    for (const QString& entry : entries) {
        // Skipping empty entries also means that item 0, the fallback below, holds text: entries
        // "", "abc" with an empty text show "abc".
        if (!entry.isEmpty())
            combo->addItem(entry);
    }
    // An empty value shows the most recent entry.
    combo->setEditText(text.isEmpty() && combo->count() > 0 ? combo->itemText(0) : text);
    return combo;
}

QCheckBox* CheckBox(const QString& name, const QString& text, bool checked)
{
    auto* box = new QCheckBox(text);
    box->setObjectName(name);
    box->setChecked(checked);
    return box;
}

} // namespace

CFindInFilesDialog::CFindInFilesDialog(const CFindInFilesValues& values, QWidget* parent)
    : CFindInFilesDialog(values, Kind::Find, parent)
{
}

CReplaceInFilesDialog::CReplaceInFilesDialog(const CFindInFilesValues& values, QWidget* parent)
    : CFindInFilesDialog(values, Kind::Replace, parent)
{
}

// The controls are made first, then laid out, then connected. UpdateFindButton uses m_find and
// three of the boxes, so neither the connections nor the first call may move above their creation.
CFindInFilesDialog::CFindInFilesDialog(const CFindInFilesValues& values, Kind kind, QWidget* parent)
    : QDialog(parent)
    , m_values(values)
{
    const bool replace = kind == Kind::Replace;
    setWindowTitle(
        replace ? (values.caption.isEmpty() ? u"Replace In Files"_s : values.caption) : u"Find In Files"_s);
    m_findText = HistoryCombo(replace ? u"1152"_s : u"1080"_s, values.findHistory, values.findText);
    // Stays null in the Find dialog; the form row and Values() depend on that.
    if (replace)
        m_replaceText = HistoryCombo(u"1153"_s, values.replaceHistory, values.replaceText);
    m_fileTypes = HistoryCombo(u"1081"_s, values.fileTypeHistory, values.fileTypes);
    // Only the list is filtered. A given place is shown even if it no longer exists, while an
    // empty one shows the first place offered.
    m_place = HistoryCombo(u"1089"_s, OfferedPlaces(values.searchPathHistory), values.place);
    auto* browse = new QPushButton(u"..."_s);
    browse->setObjectName(u"1082"_s);
    // Enter in the text to find searches: only Find answers it.
    browse->setAutoDefault(false);
    auto* placeRow = new QHBoxLayout;
    placeRow->addWidget(m_place, 1);
    placeRow->addWidget(browse);
    auto* form = new QFormLayout;
    form->addRow(u"Find what:"_s, m_findText);
    if (m_replaceText)
        form->addRow(u"Replace with:"_s, m_replaceText);
    form->addRow(u"In files of type:"_s, m_fileTypes);
    form->addRow(u"In place:"_s, placeRow);

    m_matchCase = CheckBox(u"1085"_s, u"Match case"_s, values.matchCase);
    m_wholeWord = CheckBox(u"1086"_s, u"Whole word"_s, values.wholeWord);
    m_searchInProject = CheckBox(u"1364"_s, u"Search in project"_s, values.searchInProject);
    // Disabling the box keeps its check mark, so Values() returns the incoming setting even when
    // no project is open.
    m_searchInProject->setEnabled(values.projectOpen);
    m_lookInSubfolders = CheckBox(u"1087"_s, u"Look in subfolders"_s, values.lookInSubfolders);
    m_regularExpression = CheckBox(u"1088"_s, u"Regular expression"_s, values.regularExpression);
    // Only a replace has a use for it.
    m_smartReplace = CheckBox(u"1428"_s, u"Smart replace"_s, replace && values.smartReplace);
    // In the Find dialog the box is unchecked as well as disabled, so Values() gives smartReplace
    // as false there, whatever came in.
    m_smartReplace->setEnabled(replace);
    auto* options = new QGroupBox(u"Search Options"_s);
    auto* optionsLayout = new QVBoxLayout(options);
    for (QCheckBox* box : { m_matchCase, m_wholeWord, m_searchInProject, m_lookInSubfolders,
             m_regularExpression, m_smartReplace })
        optionsLayout->addWidget(box);
    auto* row = new QHBoxLayout;
    row->addWidget(options, 1);

    if (!replace) {
        m_firstTab = new QRadioButton(u"Find In Files 1"_s);
        m_firstTab->setObjectName(u"1328"_s);
        m_secondTab = new QRadioButton(u"Find In Files 2"_s);
        m_secondTab->setObjectName(u"1329"_s);
        (values.firstOutputTab ? m_firstTab : m_secondTab)->setChecked(true);
        auto* tabs = new QGroupBox(u"Output Tab"_s);
        auto* tabsLayout = new QVBoxLayout(tabs);
        // Radio buttons with the same parent exclude each other, so Values() needs to read only
        // the first one.
        tabsLayout->addWidget(m_firstTab);
        tabsLayout->addWidget(m_secondTab);
        tabsLayout->addStretch();
        row->addWidget(tabs);
    }

    auto* buttons = new QDialogButtonBox;
    m_find = buttons->addButton(replace ? u"Replace"_s : u"Find"_s, QDialogButtonBox::AcceptRole);
    m_find->setObjectName(u"1"_s);
    m_find->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName(u"2"_s);
    // The Help button stays hidden; F1 is the way to the dialog's page.
    QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
    help->setObjectName(u"57670"_s);
    help->hide();
    const QString topic = replace ? u"replaceInFilesDialog.html"_s : u"findInFilesDialog.html"_s;
    connect(help, &QPushButton::clicked, this, [topic] { ShowHelpTopic(topic); });
    auto* helpKey = new QShortcut(QKeySequence::HelpContents, this);
    // click() works on a hidden button as long as it is enabled, so F1 shares the button's
    // handler.
    connect(helpKey, &QShortcut::activated, help, &QPushButton::click);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(row);
    layout->addWidget(buttons);

    // The replacement box is left out because an empty replacement is valid. The boxes were filled
    // before these connections, hence the explicit call below for the first state.
    for (QComboBox* combo : { m_findText, m_fileTypes, m_place })
        connect(combo, &QComboBox::editTextChanged, this, &CFindInFilesDialog::UpdateFindButton);
    connect(browse, &QPushButton::clicked, this, &CFindInFilesDialog::BrowsePlace);
    UpdateFindButton();
    m_findText->setFocus();
    m_findText->lineEdit()->selectAll();
}

// Keeps the order and any duplicates. With "@src", "", "/gone" and "/tmp", where only "/tmp"
// exists, the result is "@src", "/tmp". Marked entries are not checked on disk.
QStringList CFindInFilesDialog::OfferedPlaces(const QStringList& history)
{
    QStringList offered;
    for (const QString& entry : history) {
        if (entry.startsWith(u'@') || entry.startsWith(u'$')
            || (!entry.isEmpty() && QFileInfo::exists(entry)))
            offered << entry;
    }
    return offered;
}

void CFindInFilesDialog::UpdateFindButton()
{
    // Only emptiness counts: a single space is enough to enable the button.
    m_find->setEnabled(!m_findText->currentText().isEmpty() && !m_fileTypes->currentText().isEmpty()
        && !m_place->currentText().isEmpty());
}

void CFindInFilesDialog::BrowsePlace()
{
    if (m_values.managePlaces) {
        const std::optional<QString> chosen = m_values.managePlaces(this, m_place->currentText());
        // Cancel leaves both the text and the offered list as they were.
        if (!chosen)
            return;
        m_place->clear();
        m_place->addItems(OfferedPlaces(m_values.storedPlaces ? m_values.storedPlaces() : QStringList()));
        // The text has to be set last: clear() empties the edit field, and adding items to an
        // empty box selects the first of them.
        m_place->setEditText(*chosen);
        UpdateFindButton();
        return;
    }
    QString folder;
    // The chooser goes with this dialog, which a script may have shown over
    // a window that can go away: a folder chosen means both are still here.
    if (!BrowseForFolder(this, u"In place:"_s, folder, m_place->currentText()))
        return;
    m_place->setEditText(folder);
    UpdateFindButton();
}

CFindInFilesValues CFindInFilesDialog::Values() const
{
    // Starting from the stored copy carries through whatever has no control here: the histories,
    // the caption, the callbacks, and the fields of the other kind, such as replaceText in a Find
    // dialog.
    CFindInFilesValues values = m_values;
    values.findText = m_findText->currentText();
    if (m_replaceText)
        values.replaceText = m_replaceText->currentText();
    values.fileTypes = m_fileTypes->currentText();
    values.place = m_place->currentText();
    values.matchCase = m_matchCase->isChecked();
    values.wholeWord = m_wholeWord->isChecked();
    values.searchInProject = m_searchInProject->isChecked();
    values.lookInSubfolders = m_lookInSubfolders->isChecked();
    values.regularExpression = m_regularExpression->isChecked();
    values.smartReplace = m_smartReplace->isChecked();
    // Without the tab buttons, a Replace dialog returns firstOutputTab as it was given.
    if (m_firstTab)
        values.firstOutputTab = m_firstTab->isChecked();
    return values;
}
