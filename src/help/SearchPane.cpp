/*
 * Runs a keyword search on a worker thread and turns the targets it collects into rows. Search
 * stops an earlier worker, empties m_resultList and starts a thread in which SearchIndex fills
 * that list; a call queued to the application's thread then lets ShowResults build the rows, and
 * Display hands the chosen target to the target-list script. Worker and pane share m_resultList,
 * so Search and ShowResults join the worker before they touch it.
 */
#include "help/SearchPane.h"

#include "base/ScriptArguments.h"
#include "help/HelpEngineMap.h"
#include "help/HelpIndex.h"
#include "help/HelpTargets.h"
#include "help/HistoryComboBox.h"
#include "help/IndexSearch.h"
#include "platform/MessageBox.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"
#include "stores/MapFile.h"
#include "stores/MapFileStore.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using platform::DispatchPtr;
using platform::DispatchRef;
using platform::Variant;

namespace {

const QString MethodKey = u"SearchCurrentMethod"_s;

std::shared_ptr<CMapFile> HelpEngineMapFile()
{
    return GetMapFile(false, u"HelpEngine.map"_s, true);
}

} // namespace

CInfoTabSearchPane::CInfoTabSearchPane(QWidget* parent)
    : QWidget(parent)
    , m_text(new CHistoryComboBox(u"SearchHistoryList"_s, this))
    , m_display(new QPushButton(u"Display"_s, this))
    , m_search(new QPushButton(u"Search"_s, this))
    , m_results(new QListWidget(this))
    , m_method(new QComboBox(this))
    , m_resultList(HelpEngineList(u"SearchResultList"_s))
{
    setObjectName(u"SearchTab"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->addWidget(new QLabel(u"Enter the expression to find"_s, this));
    layout->addWidget(m_text);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_display);
    buttons->addWidget(m_search);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(m_results, 1);
    layout->addWidget(new QLabel(u"Select the search method to use"_s, this));
    layout->addWidget(m_method);
    // The order must stay that of IndexSearchMethod, since Search casts the box place to it.
    m_method->addItems({ u"Keyword with wild cards (* and ?)"_s, u"Soundex (enter keyword)"_s,
        u"Regular expression"_s, u"Regular expression - case sensitive"_s });
    if (const std::shared_ptr<CMapFile> map = HelpEngineMapFile()) {
        // A stored number out of range is pulled to the nearest method, for example 7 to 3.
        if (const std::optional<Variant> method = map->Lookup(MethodKey))
            m_method->setCurrentIndex(std::clamp(VariantToInt(*method, 0), 0, 3));
    }
    setFocusProxy(m_text);
    m_text->setEnabled(false);
    m_search->setEnabled(false);
    m_display->setEnabled(false);
    ShowResults(false);

    // Connected after the stored method is set, so that restoring it does not write to the map
    // again.
    connect(m_method, &QComboBox::currentIndexChanged, this, [](int index) {
        if (const std::shared_ptr<CMapFile> map = HelpEngineMapFile())
            map->Add(MethodKey, Variant(std::int32_t(index)));
    });
    connect(m_search, &QPushButton::clicked, this, &CInfoTabSearchPane::Search);
    connect(m_text->lineEdit(), &QLineEdit::returnPressed, this, &CInfoTabSearchPane::Search);
    connect(m_display, &QPushButton::clicked, this, &CInfoTabSearchPane::Display);
    connect(m_results, &QListWidget::itemActivated, this, &CInfoTabSearchPane::Display);
    // Rows that only carry a message have no target in UserRole. Selecting one sets the row to -1,
    // which calls this handler again with no item, and Display ends up disabled.
    connect(m_results, &QListWidget::currentRowChanged, this, [this](int row) {
        QListWidgetItem* item = m_results->item(row);
        const bool isTarget = item && item->data(Qt::UserRole).isValid();
        if (item && !isTarget)
            m_results->setCurrentRow(-1);
        m_display->setEnabled(isTarget);
    });
}

CInfoTabSearchPane::~CInfoTabSearchPane()
{
    StopSearch();
}

void CInfoTabSearchPane::SetIndex(const CHelpIndex& index)
{
    // Only the address is kept: the index must stay alive while searches can start, and a subset
    // chosen later is seen by the next one.
    m_index = &index;
    m_text->setEnabled(true);
    m_search->setEnabled(true);
}

void CInfoTabSearchPane::Search()
{
    if (!m_index || !m_text->CommitText())
        return;
    StopSearch();
    const QString text = m_text->itemText(0);
    const auto method = IndexSearchMethod(m_method->currentIndex());
    m_display->setEnabled(false);
    m_results->clear();
    m_results->addItem(u"Searching..."_s);
    m_resultList->RemoveAll();
    MarkHelpEngineMapChanged();
    // The worker reads its own copy of the view: a subset chosen meanwhile
    // counts from the next search.
    auto index = std::make_shared<CHelpIndex>(*m_index);
    // Each search has its own flag. A finished search may still have its queued call waiting; once
    // StopSearch has set the flag, that call does nothing and cannot show the next search's list
    // half filled.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_stop = stop;
    DispatchRef<CXList> results = m_resultList;
    QPointer<CInfoTabSearchPane> self(this);
    m_worker = QThread::create([index, text, method, results, stop, self] {
        SearchIndex(*index, text, method, *results, stop.get());
        // The call goes to the application object, not to the pane, because the pane may be gone
        // when it runs; the QPointer then tells.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, stop] {
                if (self && !*stop)
                    self->ShowResults(true);
            },
            Qt::QueuedConnection);
    });
    m_worker->start();
}

void CInfoTabSearchPane::StopSearch()
{
    if (!m_worker)
        return;
    *m_stop = true;
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
}

void CInfoTabSearchPane::ShowResults(bool searched)
{
    // The queued call can arrive just before the thread has ended, so the thread is waited for
    // before it is deleted.
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
        m_worker = nullptr;
    }
    m_display->setEnabled(false);
    m_results->clear();
    for (const Variant& value : m_resultList->Values()) {
        auto* target = VariantToObjectOf<CXAssociation>(value, CXAssociation::classCXAssociation);
        if (!target)
            continue;
        auto* item = new QListWidgetItem(target->GetKey().ToText().ValueOr(QString()) + u" - "_s
            + target->GetValue().ToText().ValueOr(QString()));
        // The row holds a plain pointer; m_resultList keeps the target alive, which is why Search
        // clears the rows before it empties the list.
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(target)));
        m_results->addItem(item);
    }
    if (m_results->count() == 0)
        m_results->addItem(searched ? u"No items found!"_s : u"No search performed!"_s);
    emit SearchDone();
}

void CInfoTabSearchPane::Display()
{
    QListWidgetItem* item = m_results->currentItem();
    if (!item || !item->data(Qt::UserRole).isValid())
        return;
    auto* target = static_cast<CXAssociation*>(item->data(Qt::UserRole).value<void*>());
    const QString address = target->GetValue().ToText().ValueOr(QString());
    if (address.contains(u"undefined"_s)) {
        platform::DoMessageBox(address + u"\r\nSee View/Edit Help Paths..."_s, platform::MB_OK);
        return;
    }
    // The script takes a list, so the one target is wrapped in a new one and m_resultList stays as
    // it is.
    DispatchRef<CXList> list(new CXList);
    list->AddTailObject(DispatchPtr(target));
    RunTargetListScript(std::move(list), address);
}
