/*
 * Lets the user pick a kind of new file, or one of its template scripts, from a flat list. The
 * constructor fills the list, with each row carrying its document template as a pointer. exec()
 * answers without showing anything when there is no real choice, and otherwise restores the last
 * row. The accept path copies the row's template and text into members that the caller reads after
 * exec(), and stores the row and the placement for next time. The CAL Template and Types buttons
 * are variations on this path.
 */
#include "app/NewFileDialog.h"

#include "controls/DialogResizer.h"
#include "documents/EditorMultiDocTemplate.h"
#include "languages/CalCompanionKinds.h"
#include "mainframe/FileTypesCommand.h"
#include "scripthost/EventScripts.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Shared by all dialogs of the program's run. It may be out of range for a later list, so exec()
// checks it before use.
int g_rememberedRow = 0;

const QString PlacementSection = u"Dialog:NewFile"_s;

QPushButton* Button(
    QDialogButtonBox* box, const QString& text, QDialogButtonBox::ButtonRole role, const QString& id)
{
    QPushButton* button = box->addButton(text, role);
    button->setObjectName(id);
    return button;
}

} // namespace

CNewFileDialog::CNewFileDialog(const std::vector<CMultiDocTemplate*>& kinds, QWidget* parent)
    : QDialog(parent)
    , m_list(new QListWidget(this))
    , m_resizer(new CDialogResizer(*this, CDialogResizer::NoGripper))
{
    setWindowTitle(u"New File"_s);
    m_list->setObjectName(u"1355"_s);
    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    QPushButton* create = Button(buttons, u"Create"_s, QDialogButtonBox::AcceptRole, u"1"_s);
    create->setDefault(true);
    m_calTemplate = Button(buttons, u"CAL Template"_s, QDialogButtonBox::ActionRole, u"1450"_s);
    Button(buttons, u"Cancel"_s, QDialogButtonBox::RejectRole, u"2"_s);
    QPushButton* types = Button(buttons, u"Types..."_s, QDialogButtonBox::ActionRole, u"1432"_s);
    QPushButton* help = Button(buttons, u"Help..."_s, QDialogButtonBox::HelpRole, u"1451"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &CNewFileDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(types, &QPushButton::clicked, this, &CNewFileDialog::ChooseTypes);
    connect(help, &QPushButton::clicked, this, [] { ShowHelpTopic(u"newFileDialog.html"_s); });
    connect(m_list, &QListWidget::itemActivated, this, &CNewFileDialog::accept);
    connect(m_list, &QListWidget::currentRowChanged, this, &CNewFileDialog::UpdateCalTemplateButton);
    connect(m_calTemplate, &QPushButton::clicked, this, &CNewFileDialog::ChooseCalTemplate);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);

    std::vector<CMultiDocTemplate*> others;
    for (CMultiDocTemplate* kind : kinds) {
        // Editor kinds can be hidden and can have template folders. Kinds of other types are set
        // aside so that their rows come last, whatever their place in the input.
        auto* editorKind = dynamic_cast<CEditorMultiDocTemplate*>(kind);
        if (!editorKind) {
            others.push_back(kind);
            continue;
        }
        const QString name = kind->KindName();
        if (!editorKind->isPublic || name.isEmpty())
            continue;
        AddRow(name, kind);
        // Scripts of the event folder come before those of the file templates folder; a name found
        // in both gives two rows.
        AddTemplateScripts(editorKind->EventFolder() + u"/Templates"_s, name, kind);
        AddTemplateScripts(editorKind->GetFileTemplatesFolder() + u"/Templates"_s, name, kind);
    }
    // Other kinds are offered by name, without file templates.
    for (CMultiDocTemplate* kind : others) {
        if (!kind->KindName().isEmpty())
            AddRow(kind->KindName(), kind);
    }
    // The size for a first use; LoadPlacement comes after it so that a stored placement wins.
    resize(400, 300);
    m_resizer->Initialize();
    m_resizer->LoadPlacement(PlacementSection);
}

CNewFileDialog::~CNewFileDialog() = default;

void CNewFileDialog::AddRow(const QString& text, CMultiDocTemplate* docTemplate)
{
    // Giving the list as parent appends the item and makes the list its owner.
    auto* item = new QListWidgetItem(text, m_list);
    // The row only borrows the template, so the template must outlive the dialog. It is stored as
    // void* and must be read back through the same type, as RowTemplate does.
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(docTemplate)));
}

void CNewFileDialog::AddTemplateScripts(
    const QString& folder, const QString& prefix, CMultiDocTemplate* docTemplate)
{
    // A kind need not have a template folder; a missing one adds no rows.
    if (!QFileInfo(folder).isDir())
        return;
    // Depth first, in the order the file system gives the entries.
    const QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            // The sub-folder's name joins the prefix: from prefix Html, folder Forms gives
            // Html/Forms, and Login.script in it becomes "Html/Forms - Login".
            AddTemplateScripts(entry.filePath(), prefix + u'/' + entry.fileName(), docTemplate);
            continue;
        }
        const QString name = entry.fileName();
        const qsizetype dot = name.lastIndexOf(u'.');
        // The last dot counts, so a.b.script has the extension .script and is listed as a.b. A
        // name without a dot gets an empty extension and is passed over.
        const QString extension = dot < 0 ? QString() : name.mid(dot);
        if (extension.compare(u".script"_s, Qt::CaseInsensitive) == 0
            || extension.compare(u".dscript"_s, Qt::CaseInsensitive) == 0)
            AddRow(prefix + u" - "_s + name.left(dot), docTemplate);
    }
}

int CNewFileDialog::exec()
{
    if (m_list->count() == 0)
        return NothingToChoose;
    // A single row is taken without asking. The text is left empty, and neither the remembered row
    // nor the placement changes.
    if (m_list->count() == 1) {
        m_chosenTemplate = RowTemplate(0);
        m_chosenText.clear();
        return Accepted;
    }
    // The list may have become shorter since the row was remembered; the first row is taken then.
    if (g_rememberedRow < 0 || g_rememberedRow >= m_list->count())
        g_rememberedRow = 0;
    m_list->setCurrentRow(g_rememberedRow);
    // Called directly because currentRowChanged is not sent when the row was already current, as
    // on a second exec().
    UpdateCalTemplateButton();
    m_list->scrollToItem(m_list->currentItem());
    m_list->setFocus();
    return QDialog::exec();
}

// Reached from the Create button, from activating a row and from ChooseCalTemplate. Without a
// current row the template becomes null and the text empty, and row 0 is remembered.
void CNewFileDialog::accept()
{
    const int row = m_list->currentRow();
    m_chosenTemplate = row >= 0 ? RowTemplate(row) : nullptr;
    m_chosenText = row >= 0 ? RowText(row) : QString();
    g_rememberedRow = std::max(row, 0);
    m_resizer->SavePlacement(PlacementSection);
    QDialog::accept();
}

// Only kinds edited by an editor of their own have companion templates.
void CNewFileDialog::UpdateCalTemplateButton()
{
    // With no current row the index is -1; RowTemplate then gives null, the cast keeps it null and
    // the button is disabled.
    auto* kind = dynamic_cast<CEditorMultiDocTemplate*>(RowTemplate(m_list->currentRow()));
    m_calTemplate->setEnabled(kind && !kind->customKind);
}

void CNewFileDialog::ChooseCalTemplate()
{
    // accept() sets the chosen template from the row, so the companion has to replace it
    // afterwards. exec() returns only once this handler is done, so its caller sees the companion.
    accept();
    m_chosenTemplate = CalCompanionTemplate(m_chosenTemplate);
}

void CNewFileDialog::ChooseTypes()
{
    m_resizer->SavePlacement(PlacementSection);
    // Ends exec() with a result that is neither Accepted nor Rejected, so the caller makes no
    // file. The dialog is closed before the script runs.
    done(NothingToChoose);
    // File New may be chosen again once the kinds are switched.
    RunEnableFileTypesScript();
}

int CNewFileDialog::RowCount() const
{
    return m_list->count();
}

QString CNewFileDialog::RowText(int row) const
{
    const QListWidgetItem* item = m_list->item(row);
    return item ? item->text() : QString();
}

CMultiDocTemplate* CNewFileDialog::RowTemplate(int row) const
{
    // item() gives null for a row outside the list, so any index may be asked for.
    const QListWidgetItem* item = m_list->item(row);
    return item ? static_cast<CMultiDocTemplate*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
}

int CNewFileDialog::RememberedRow()
{
    return g_rememberedRow;
}

void CNewFileDialog::SetRememberedRow(int row)
{
    g_rememberedRow = row;
}
