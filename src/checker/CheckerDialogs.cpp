/*
 * Builds the dialogs in code and hands their contents back as plain values. A constructor fills
 * the controls from its arguments, the user edits them, and the getters read the controls
 * directly, so nothing is stored when the dialog closes. Accepting and rejecting only set the
 * dialog's result; a caller has to look at that result before it uses a getter, since the getters
 * return edited text after a rejection too. The helpers supply the buttons, edits and file
 * choosers that the constructors lay out.
 */
#include "checker/CheckerDialogs.h"

#include "base/FileChoosers.h"
#include "platform/ModalDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The switches in the dialog's order, with their check boxes' ids and texts.
struct OptionBox {
    // A pointer to member lets one loop read and write whichever switch the row names, through
    // options.*member.
    bool CSyntaxCheckOptions::*member;
    int id;
    const char16_t* text;
};

// The row number is also the index into m_boxes: explicitVariableCreation is row 2, so its check
// box is m_boxes[2], with id 1129. The array in the header has six places for these six rows, so a
// new row needs a larger array as well.
constexpr OptionBox OptionBoxes[] = {
    { &CSyntaxCheckOptions::functionCalls, 1127, u"Function calls" },
    { &CSyntaxCheckOptions::objectModel, 1131, u"Object model" },
    { &CSyntaxCheckOptions::explicitVariableCreation, 1129, u"Explicit variable creation" },
    { &CSyntaxCheckOptions::implicitVariableCreation, 1132, u"Implicit variable creation" },
    { &CSyntaxCheckOptions::variableRedefinition, 1128, u"Variable redefiniation" },
    { &CSyntaxCheckOptions::propertyCreation, 1130, u"Property creation" },
};

// The dialog's buttons: the first accepts, the second rejects; the Help
// button stays disabled while the program has no help pages.
QDialogButtonBox* Buttons(QDialog* dialog, const QString& accept, const QString& reject, bool help)
{
    auto* box = new QDialogButtonBox(dialog);
    QPushButton* ok = box->addButton(accept, QDialogButtonBox::AcceptRole);
    ok->setObjectName(u"1"_s);
    ok->setDefault(true);
    box->addButton(reject, QDialogButtonBox::RejectRole)->setObjectName(u"2"_s);
    if (help)
        box->addButton(u"Help"_s, QDialogButtonBox::HelpRole)->setEnabled(false);
    // The box emits accepted and rejected according to the buttons' roles, so the captions can
    // vary ("OK", "Continue") without touching these connections.
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

// The parent owns the edit from the start, because the constructors call this in their initializer
// lists, before a layout exists to adopt it.
QLineEdit* Edit(QWidget* parent, int id, const QString& text)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::number(id));
    edit->setMinimumWidth(360);
    return edit;
}

// A "..." button that puts a chosen file into the edit.
QPushButton* BrowseButton(QDialog* dialog, QLineEdit* edit, const QString& caption, const QString& filter)
{
    auto* button = new QPushButton(u"..."_s, dialog);
    // The lambda copies the caption and filter, since it runs long after the caller's temporaries
    // are gone. The edit's text is read at the click, so the chooser starts from what the user has
    // typed by then.
    QObject::connect(button, &QPushButton::clicked, dialog, [=] {
        // The options dialog stands over whichever window was active, which
        // may go away while the file dialog is open and take both along.
        platform::ModalDialog<QFileDialog> files(dialog, caption, edit->text(), filter);
        files->setFileMode(QFileDialog::ExistingFile);
        PrepareFileDialog(*files);
        // The order of the tests matters: the selection is read only after acceptance, and
        // constFirst needs a list that is not empty. Otherwise the edit keeps its text.
        if (files.Accepted() && !files->selectedFiles().isEmpty())
            edit->setText(files->selectedFiles().constFirst());
    });
    return button;
}

} // namespace

CSyntaxCheckOptionsDialog::CSyntaxCheckOptionsDialog(const CSyntaxCheckOptions& options, QWidget* parent)
    : QDialog(parent)
    , m_options(options)
{
    setObjectName(u"182"_s);
    setWindowTitle(u"Configure"_s);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(u"List the following when doing a Syntax Check"_s, this));
    int index = 0;
    for (const OptionBox& box : OptionBoxes) {
        auto* check = new QCheckBox(QString::fromUtf16(box.text), this);
        check->setObjectName(QString::number(box.id));
        check->setChecked(options.*box.member);
        layout->addWidget(check);
        m_boxes[index++] = check;
    }
    layout->addWidget(Buttons(this, u"OK"_s, u"Cancel"_s, true));
}

CSyntaxCheckOptions CSyntaxCheckOptionsDialog::Options() const
{
    // Starting from the copy given to the constructor preserves switches that have no check box;
    // the loop then overwrites the six that do.
    CSyntaxCheckOptions options = m_options;
    int index = 0;
    for (const OptionBox& box : OptionBoxes)
        options.*box.member = m_boxes[index++]->isChecked();
    return options;
}

CRunBrowserDialog::CRunBrowserDialog(const QString& testFile, const QString& browserPath, QWidget* parent)
    : QDialog(parent)
    , m_testFile(Edit(this, 1001, testFile))
    , m_browserPath(Edit(this, 1003, browserPath))
{
    setObjectName(u"1013"_s);
    setWindowTitle(u"Run Browser"_s);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(u"Browser path:"_s, this), 0, 0, 1, 2);
    grid->addWidget(m_browserPath, 1, 0);
    // The empty filter leaves the chooser showing all files, so a browser program can be picked
    // whatever its suffix.
    grid->addWidget(BrowseButton(this, m_browserPath, u"Locate your browser"_s, QString()), 1, 1);
    grid->addWidget(new QLabel(u"Enter the name of your HTML test file"_s, this), 2, 0, 1, 2);
    grid->addWidget(m_testFile, 3, 0);
    grid->addWidget(
        BrowseButton(this, m_testFile, u"Locate your test HTML file"_s, u"HTML files (*.html *.htm*)"_s), 3,
        1);
    grid->addWidget(Buttons(this, u"Continue"_s, u"Stop"_s, true), 4, 0, 1, 2);
}

QString CRunBrowserDialog::TestFile() const
{
    return m_testFile->text();
}

QString CRunBrowserDialog::BrowserPath() const
{
    return m_browserPath->text();
}

// The command and its parameters stay in separate edits and are returned separately, without being
// joined, split or checked here.
CFinalCommandLineDialog::CFinalCommandLineDialog(
    const QString& command, const QString& parameters, QWidget* parent)
    : QDialog(parent)
    , m_command(Edit(this, 1104, command))
    , m_parameters(Edit(this, 1103, parameters))
{
    setObjectName(u"158"_s);
    setWindowTitle(u"Final Command Line Parameters"_s);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(u"Command to run:"_s, this));
    layout->addWidget(m_command);
    layout->addWidget(new QLabel(u"Command line parameters"_s, this));
    layout->addWidget(m_parameters);
    layout->addWidget(new QLabel(u"Hold down the control \nkey to show this info"_s, this));
    layout->addWidget(Buttons(this, u"Continue"_s, u"Stop"_s, false));
}

QString CFinalCommandLineDialog::Command() const
{
    return m_command->text();
}

QString CFinalCommandLineDialog::Parameters() const
{
    return m_parameters->text();
}
