/*
 * Joins a keyword box to a keyword list, so that edits and history choices scroll the list and
 * opened entries go out as the pane's own signal.
 */
#include "help/IndexPane.h"

#include "controls/PanelColors.h"
#include "help/HistoryComboBox.h"
#include "help/IndexList.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CInfoTabIndexView::CInfoTabIndexView(QWidget* parent)
    : QWidget(parent)
    , m_keyword(new CHistoryComboBox(u"IndexHistoryList"_s, this))
    , m_list(new CIndexList(this))
{
    setObjectName(u"IndexTab"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 0);
    auto* label = new QLabel(u"Type in the keyword to find"_s, this);
    label->setContentsMargins(8, 0, 6, 0);
    layout->addWidget(label);
    layout->addWidget(m_keyword);
    layout->addWidget(m_list, 1);
    m_keyword->setEnabled(false);
    setFocusProxy(m_keyword);
    connect(m_keyword, &QComboBox::editTextChanged, m_list, &CIndexList::ScrollToText);
    // Needed besides editTextChanged, as choosing the item already shown need not change the text.
    connect(m_keyword, &CHistoryComboBox::HistoryChosen, m_list, &CIndexList::ScrollToText);
    connect(m_list, &CIndexList::EntryOpened, this, &CInfoTabIndexView::EntryOpened);
}

void CInfoTabIndexView::ShowIndex(const CHelpIndex& index)
{
    // The list keeps this address, so the index must stay alive while shown.
    m_list->SetIndex(&index);
    // An empty text leads to the first entry, which stays on top when there is no history.
    m_list->ScrollToText(QString());
    m_keyword->setEnabled(true);
    m_list->setEnabled(true);
    if (m_keyword->count() > 0)
        m_list->ScrollToText(m_keyword->itemText(0));
}
