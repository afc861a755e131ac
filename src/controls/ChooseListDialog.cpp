/*
 * Shows rows of text, returns the integer places of the chosen ones and remembers the dialog's
 * placement. Each row's place travels with its text, first in the Row and then in the list item's
 * Qt::UserRole, so sorting cannot part them: rows b/7 and a/3, sorted and both chosen, give 3, 7.
 * OK and an activated row both end in accept, which collects the places and saves the placement
 * before the dialog closes. Cancel goes to reject, which does neither.
 */
#include "controls/ChooseListDialog.h"

#include "controls/DialogResizer.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The caption is part of the section name, so dialogs with different captions keep separate
// placements.
QString PlacementSection(const QString& caption)
{
    return u"Dialog:ChooseList"_s + caption;
}

} // namespace

CChooseListDialog::CChooseListDialog(QWidget* owner, Mode mode, const QString& caption, const QString& prompt,
    std::vector<Row> rows, int initialRow)
    : QDialog(owner)
    , m_mode(mode)
    , m_caption(caption)
    , m_prompt(new QLabel(prompt, this))
    , m_list(new QListWidget(this))
    , m_selectAll(new QPushButton(u"Select All"_s, this))
    , m_resizer(new CDialogResizer(*this, CDialogResizer::NoGripper))
{
    setObjectName(u"ChooseList"_s);
    setWindowTitle(caption.isEmpty() ? u"Choose List"_s : caption);
    m_list->setObjectName(u"ChooseListRows"_s);
    m_list->setSelectionMode(
        Several() ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Sorting comes before the initial row is applied, so initialRow counts sorted rows: with "b",
    // "a" and 0, OneSorted starts on "a". The stable sort leaves texts that differ only in case in
    // the order given.
    if (mode == Mode::SeveralSorted || mode == Mode::OneSorted || mode == Mode::Simple) {
        std::stable_sort(rows.begin(), rows.end(),
            [](const Row& a, const Row& b) { return a.text.compare(b.text, Qt::CaseInsensitive) < 0; });
    }
    for (const Row& row : rows) {
        auto* item = new QListWidgetItem(row.text, m_list);
        item->setData(Qt::UserRole, row.place);
    }
    const int start = mode == Mode::Simple ? 0 : initialRow;
    // An empty list fails this test even in Simple mode, where start is 0.
    if (start >= 0 && start < m_list->count()) {
        m_list->setCurrentRow(start);
        m_list->item(start)->setSelected(true);
    } else {
        m_list->setCurrentRow(-1);
        m_list->clearSelection();
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_selectAll->setObjectName(u"SelectAll"_s);
    buttons->addButton(m_selectAll, QDialogButtonBox::ActionRole);
    m_selectAll->setVisible(Several());
    // Although the pointer names the base slot, accept is virtual, so OK runs the override below.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_selectAll, &QPushButton::clicked, m_list, &QListWidget::selectAll);
    connect(m_list, &QListWidget::itemActivated, this, [this] { accept(); });
    for (const QKeySequence& key : { QKeySequence(QKeySequence::Copy), QKeySequence(u"Ctrl+Ins"_s) }) {
        auto* copy = new QShortcut(key, this);
        connect(copy, &QShortcut::activated, this, [this] { Copy(); });
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    resize(360, 300);
    m_resizer->Initialize();
    // Must follow Initialize, which takes 360 by 300 as the minimum that the loaded size is held
    // to.
    m_resizer->LoadPlacement(PlacementSection(m_caption));
    if (mode == Mode::Simple)
        m_list->setFocus();
}

CChooseListDialog::~CChooseListDialog() = default;

bool CChooseListDialog::Several() const
{
    return m_mode == Mode::SeveralInOrder || m_mode == Mode::SeveralSorted;
}

void CChooseListDialog::Copy() const
{
    QStringList texts;
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem* item = m_list->item(row);
        if (Several() ? item->isSelected() : row == m_list->currentRow())
            texts << item->text();
    }
    const QString text = texts.join(u'\n');
    // With nothing to copy, the clipboard keeps its former content.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void CChooseListDialog::accept()
{
    m_chosen.clear();
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem* item = m_list->item(row);
        // In the single-choice modes the current row must also be selected; otherwise the result
        // is empty.
        if (Several() ? item->isSelected() : row == m_list->currentRow() && item->isSelected())
            m_chosen.push_back(item->data(Qt::UserRole).toInt());
    }
    m_resizer->SavePlacement(PlacementSection(m_caption));
    QDialog::accept();
}
