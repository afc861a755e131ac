/*
 * Builds the tabbed help panel and keeps its panes in step with one help index. The constructor
 * lays out the widgets and waits for the loader; OnIndexLoaded then fills the subset box and the
 * panes and brings back the subset stored in the profile. A choice in the box goes through
 * SelectSubset to the index, which holds the active subset. An entry opened in the Index pane goes
 * through ShowEntry to the target-list script.
 */
#include "help/InfoTab.h"

#include "base/FolderLayout.h"
#include "help/ContentsPane.h"
#include "help/FavoritesPane.h"
#include "help/HelpIndexLoader.h"
#include "help/HelpTargets.h"
#include "help/IndexList.h"
#include "help/IndexPane.h"
#include "help/SearchPane.h"
#include "platform/Profile.h"
#include "scripting/objects/values/List.h"
#include "stores/IndexFile.h"
#include "workspace/panel/FolderTreeView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using platform::DispatchRef;

namespace {

// The box place of the subset shown when the program last closed.
constexpr QStringView SubsetSection = u"Workspace";
constexpr QStringView SubsetKey = u"LUMENActiveSubset";

} // namespace

CInfoTab::CInfoTab(CHelpIndexLoader& loader, platform::Profile* profile, QWidget* parent)
    : QWidget(parent)
    , m_loader(loader)
    , m_profile(profile)
    , m_subsets(new QComboBox(this))
    , m_panes(new QTabWidget(this))
    , m_documentsPane(new CFolderTreeView(u"Documents"_s, m_panes))
    , m_contentsPane(new CInfoTabContentsPane(m_panes))
    , m_indexPane(new CInfoTabIndexView(m_panes))
    , m_searchPane(new CInfoTabSearchPane(m_panes))
    , m_favoritesPane(new CInfoTabFavoritesPane(m_panes))
{
    setObjectName(u"INFOTAB"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 6, 2, 2);
    auto* label = new QLabel(u"Active Subset"_s, this);
    label->setContentsMargins(6, 0, 4, 0);
    layout->addWidget(label);
    layout->addWidget(m_subsets);
    layout->addWidget(m_panes, 1);
    m_subsets->addItem(u"[Entire Collection]"_s);
    m_panes->setFocusPolicy(Qt::NoFocus);
    // The panes scroll: the tab must not make the docked panel (and with it the
    // main window) taller than the user left it.
    m_panes->setMinimumSize(1, 1);
    m_documentsPane->Load(u"Documents"_s, u".pdoc"_s, GetDocumentsFolder(), 0);
    m_panes->addTab(m_documentsPane, u"Documents"_s);
    m_panes->addTab(m_contentsPane, u"Contents"_s);
    m_panes->addTab(m_indexPane, u"Index"_s);
    m_panes->addTab(m_searchPane, u"Search"_s);
    m_panes->addTab(m_favoritesPane, u"Favorites"_s);
    // Connected after the tabs are added, because the first addTab already changes the current
    // pane and would move the focus while the tab is still being built.
    connect(m_panes, &QTabWidget::currentChanged, this, [this](int pane) {
        if (QWidget* shown = m_panes->widget(pane))
            FocusPaneInput(*shown);
    });
    // The activated signal comes from the user's choice alone, so the setCurrentIndex in
    // SelectSubset does not call back into it.
    connect(m_subsets, &QComboBox::activated, this, &CInfoTab::SelectSubset);
    connect(m_indexPane, &CInfoTabIndexView::EntryOpened, this, &CInfoTab::ShowEntry);
    connect(&m_loader, &CHelpIndexLoader::Loaded, this, &CInfoTab::OnIndexLoaded);
    // The index may have loaded before the connection was made; it is then taken over at once.
    if (m_loader.IsLoaded())
        OnIndexLoaded();
}

CInfoTab::~CInfoTab()
{
    // The Documents tree's builder is joined while every pane still stands:
    // the events it pumps meanwhile may reach any of them.
    StopWork();
    if (m_profile && m_loader.IsLoaded())
        m_profile->WriteInt(SubsetSection, SubsetKey, m_loader.Index().ActiveSubset());
}

void CInfoTab::OnIndexLoaded()
{
    const CHelpIndex& index = m_loader.Index();
    // File numbers start at 1 and item 0 is the entire collection, so a box place is also the
    // subset number: with three files the places run from 0 to 3.
    for (std::int32_t fileNumber = 1; fileNumber <= index.FileCount(); ++fileNumber)
        m_subsets->addItem(index.Entry(fileNumber).File().title);
    m_contentsPane->FillContents(index);
    m_indexPane->ShowIndex(index);
    m_searchPane->SetIndex(index);
    // The current subset is the default, so a missing profile entry changes nothing. A stored
    // number past the file count, say 5 when only 3 files are left, is ignored.
    const int stored = m_profile ? m_profile->GetInt(SubsetSection, SubsetKey, index.ActiveSubset()) : 0;
    if (stored != index.ActiveSubset() && stored >= 0 && stored <= index.FileCount())
        SelectSubset(stored);
}

void CInfoTab::SelectSubset(int subset)
{
    m_subsets->setCurrentIndex(subset);
    if (!m_loader.IsLoaded() || !m_loader.Index().SelectSubset(subset))
        return;
    // The Search pane needs no call, as it copies the index's view at the start of each search.
    m_indexPane->ShowIndex(m_loader.Index());
}

void CInfoTab::ShowEntry(std::uint32_t word)
{
    if (!m_loader.IsLoaded())
        return;
    QString keyword;
    bool inSubset = false;
    if (!m_loader.Index().DecodeEntry(word, keyword, inSubset) || !inSubset)
        return;
    DispatchRef<CXList> targets(new CXList);
    CollectEntryTargets(word, m_loader.Index(), *targets);
    if (targets->GetCount() > 0)
        AddToTargetHistory(RunTargetListScript(std::move(targets), keyword));
}

void CInfoTab::StopWork()
{
    m_documentsPane->StopWork();
}

// The pane shown takes the focus; a word box has its text selected, so that
// typing starts a new word instead of adding to the last one.
void CInfoTab::FocusPaneInput(QWidget& pane)
{
    pane.setFocus(Qt::TabFocusReason);
    // The proxy may be a line edit itself or a combo box around one; a box that is not editable
    // has no line edit, and then nothing is selected.
    QLineEdit* edit = qobject_cast<QLineEdit*>(pane.focusProxy());
    if (auto* box = qobject_cast<QComboBox*>(pane.focusProxy()))
        edit = box->lineEdit();
    if (edit)
        edit->selectAll();
}

IWorkspaceTab* CInfoTab::TreeForPath(const QStringList& parts)
{
    const QString pane = parts.value(0);
    if (pane.compare(u"Documents"_s, Qt::CaseInsensitive) == 0)
        return m_documentsPane;
    if (pane.compare(u"Contents"_s, Qt::CaseInsensitive) == 0)
        return m_contentsPane;
    return this;
}

bool CInfoTab::SelectPaneByName(const QString& name)
{
    // The tab labels serve as the names, so a label changed in the constructor changes what
    // callers must pass.
    for (int pane = 0; pane < m_panes->count(); ++pane) {
        if (m_panes->tabText(pane).compare(name, Qt::CaseInsensitive) == 0) {
            m_panes->setCurrentIndex(pane);
            return true;
        }
    }
    return false;
}
