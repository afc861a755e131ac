/*
 * Lets the user type one path or fill it in from a folder chooser, and hands the text back to the
 * caller. The edit box is the only place the path is held: Browse writes into it and Text reads
 * from it, with no check that the path exists.
 */
#include "java/editor/EditDirectoryDialog.h"

#include "base/FileChoosers.h"
#include "platform/ModalDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CEditDirectoryDialog::CEditDirectoryDialog(const QString& caption, const QString& text, QWidget* parent)
    : QDialog(parent)
    , m_edit(new QLineEdit(text, this))
{
    setObjectName(u"118"_s);
    setWindowTitle(caption.isEmpty() ? u"Edit Directory"_s : caption);
    m_edit->setObjectName(u"1021"_s);
    auto* browse = new QPushButton(u"Browse..."_s, this);
    browse->setObjectName(u"1031"_s);
    // Push buttons in a QDialog are auto-default unless told otherwise; this keeps Enter in the
    // edit box from opening the folder chooser.
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &CEditDirectoryDialog::Browse);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(u"1"_s);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(u"2"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(m_edit, 1);
    row->addWidget(browse);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    resize(420, sizeHint().height());
    m_edit->setFocus();
}

QString CEditDirectoryDialog::Text() const
{
    return m_edit->text();
}

void CEditDirectoryDialog::Browse()
{
    QString folder;
    // The typed text is replaced only when the chooser succeeds with a non-empty folder.
    if (BrowseForFolder(this, windowTitle(), folder, m_edit->text()) && !folder.isEmpty())
        m_edit->setText(folder);
}

std::optional<QString> RunEditDirectoryDialog(QWidget* parent, const QString& caption, const QString& text)
{
    platform::ModalDialog<CEditDirectoryDialog> dialog(caption, text, parent);
    // Cancel yields no value, which callers can tell apart from OK on an emptied edit box, which
    // yields an empty string.
    if (!dialog.Accepted())
        return std::nullopt;
    return dialog->Text();
}
