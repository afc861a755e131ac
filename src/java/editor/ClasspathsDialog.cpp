/*
 * Builds the class path list dialog and turns its rows back into one text. The constructor splits
 * the given text into rows, Add and Edit get new text through the m_editDirectory callback, and
 * accept joins the rows again. Until accept runs, edits live only in the list widget, so
 * m_classPaths keeps the text it was constructed with.
 */
#include "java/editor/ClasspathsDialog.h"

#include "java/classes/ExtraClassPaths.h"
#include "java/editor/EditDirectoryDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QPushButton* Button(QWidget* parent, int id, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    return button;
}

} // namespace

CClasspathsDialog::CClasspathsDialog(const QString& classPaths, QWidget* parent, EditDirectory editDirectory)
    : QDialog(parent)
    , m_list(new QListWidget(this))
    , m_editDirectory(std::move(editDirectory))
    , m_classPaths(classPaths)
{
    setObjectName(u"176"_s);
    setWindowTitle(u"Classpaths"_s);
    // Without a callback from the caller, the entry is asked for in the real modal dialog, with
    // this dialog as its parent.
    if (!m_editDirectory)
        m_editDirectory = [this](const QString& title, const QString& text) {
            return RunEditDirectoryDialog(this, title, text);
        };
    m_list->setObjectName(u"1023"_s);
    // The list keeps itself sorted, also after an item's text is edited, so rows do not stay in
    // the order of the incoming text.
    m_list->setSortingEnabled(true);
    m_list->addItems(SplitClassPaths(classPaths));

    QPushButton* ok = Button(this, 1, u"OK"_s);
    ok->setDefault(true);
    QPushButton* cancel = Button(this, 2, u"Cancel"_s);
    QPushButton* add = Button(this, 10, u"Add..."_s);
    m_remove = Button(this, 11, u"Remove"_s);
    QPushButton* help = Button(this, 57670, u"Help"_s);
    help->setEnabled(false); // the program has no help page for it
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, &CClasspathsDialog::Add);
    connect(m_remove, &QPushButton::clicked, this, &CClasspathsDialog::Remove);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CClasspathsDialog::Edit);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CClasspathsDialog::UpdateRemove);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(u"Additional Classpaths"_s, this));
    left->addWidget(m_list);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : { ok, cancel, add, m_remove, help })
        buttons->addWidget(button);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    // Sets the button's first state; later calls come from selection changes and from the handlers
    // that alter rows.
    UpdateRemove();
}

// Stores the joined rows before the base class closes the dialog, so ClassPaths is current once
// the dialog reports acceptance. The entries are joined in the list's sorted order.
void CClasspathsDialog::accept()
{
    QStringList entries;
    for (int row = 0; row < m_list->count(); ++row)
        entries << m_list->item(row)->text();
    m_classPaths = JoinClassPaths(entries);
    QDialog::accept();
}

void CClasspathsDialog::Add()
{
    const std::optional<QString> text = m_editDirectory(u"Add a classpath directory"_s, QString());
    if (text && !text->isEmpty())
        m_list->addItem(*text);
}

void CClasspathsDialog::Remove()
{
    // Deleting a QListWidgetItem also takes it out of its list, and deleting null when there is no
    // current item does nothing.
    delete m_list->currentItem();
    UpdateRemove();
}

void CClasspathsDialog::Edit(QListWidgetItem* item)
{
    if (!item)
        return;
    // No value means cancelled and leaves the row alone, while an empty text removes the row. Add
    // differs in that it ignores both.
    const std::optional<QString> text = m_editDirectory(u"Edit directory"_s, item->text());
    if (!text)
        return;
    if (text->isEmpty())
        delete item;
    else
        item->setText(*text);
    UpdateRemove();
}

void CClasspathsDialog::UpdateRemove()
{
    m_remove->setEnabled(!m_list->selectedItems().isEmpty());
}
