/*
 * Asks what to do with an open file that has changed on disk and remembers the answer for the next
 * question. The remembered choice lives in one variable shared by all instances, which preselects
 * a button when a dialog is built. Ask is the usual entry: it takes the answer from an installed
 * answerer if there is one, else from a modal dialog.
 */
#include "documents/FileChangedDialog.h"

#include "platform/ModalDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

int g_lastChoice = CFileChangedDialog::Reload;

CFileChangedDialog::Answerer& TestAnswerer()
{
    // An empty answerer tests as false in Ask, so installing an empty one brings the real dialog
    // back.
    static CFileChangedDialog::Answerer answerer;
    return answerer;
}

} // namespace

CFileChangedDialog::CFileChangedDialog(const QString& message, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"281"_s);
    setWindowTitle(u"File Changed"_s);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(message, this);
    // Keeps markup-like characters in the message, such as "<" in a file name, from being read as
    // rich text.
    text->setTextFormat(Qt::PlainText);
    layout->addWidget(text);
    m_choices = new QButtonGroup(this);
    const struct {
        int id;
        const char16_t* label;
    } choices[] = { { Reload, u"Reload the file" }, { SetModified, u"Set the modified flag " },
        { NoChanges, u"No changes" } };
    for (const auto& choice : choices) {
        auto* button = new QRadioButton(QString::fromUtf16(choice.label), this);
        m_choices->addButton(button, choice.id);
        layout->addWidget(button);
        // The button ids are the Choice values: with 2 remembered, "Set the modified flag" starts
        // selected.
        button->setChecked(choice.id == g_lastChoice);
    }
    // A click is remembered at once, for the next question too.
    connect(m_choices, &QButtonGroup::idClicked, this, [](int id) { g_lastChoice = id; });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

int CFileChangedDialog::Choice() const
{
    // Gives -1 when no button is checked, as QButtonGroup does.
    return m_choices->checkedId();
}

int CFileChangedDialog::Ask(const QString& message)
{
    if (TestAnswerer()) {
        g_lastChoice = TestAnswerer()(message);
        return g_lastChoice;
    }
    platform::ModalDialog<CFileChangedDialog> dialog(message, QApplication::activeWindow());
    // Escape or the close box leave the file as it is this time: acting on
    // the remembered choice could reload the file over unsaved edits.
    if (dialog.exec() != QDialog::Accepted)
        return NoChanges;
    g_lastChoice = dialog->Choice();
    return g_lastChoice;
}

void CFileChangedDialog::SetAnswerer(Answerer answerer)
{
    TestAnswerer() = std::move(answerer);
}

int CFileChangedDialog::LastChoice()
{
    return g_lastChoice;
}
