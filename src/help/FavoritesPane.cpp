/*
 * Runs a pane with a history of shown targets and a list of favorites, each held twice: in a
 * widget and in a stored list obtained from HelpEngineList. User actions change both sides and
 * then call MarkHelpEngineMapChanged. A history entry is one string, label and target joined by "
 * - ", and is split again when used; a favorite is an association with the label as key and the
 * target as value. The pane also registers itself in a static pointer, through which the free
 * AddToTargetHistory reaches it.
 */
#include "help/FavoritesPane.h"

#include "base/ScriptArguments.h"
#include "controls/MenuItemDialogs.h"
#include "help/HelpEngineMap.h"
#include "help/HelpTargets.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

using namespace Qt::StringLiterals;
using platform::DispatchPtr;
using platform::DispatchRef;
using platform::Variant;

namespace {

constexpr int HistoryLimit = 30;
// Becomes null by itself when the pane is destroyed, so the functions at the end need only test
// it.
QPointer<CInfoTabFavoritesPane> favoritesPane;

QString TextOf(const Variant& value)
{
    return value.ToText().ValueOr(QString());
}

// A history line's label and target, split at its first " - ".
std::optional<std::pair<QString, QString>> SplitHistoryText(const QString& text)
{
    const qsizetype at = text.indexOf(u" - "_s);
    if (at < 0)
        return std::nullopt;
    // Skips the three characters of the separator: "Intro - a - b" gives "Intro" and "a - b".
    return std::pair(text.left(at), text.mid(at + 3));
}

void ShowTarget(CXAssociation& target)
{
    DispatchRef<CXList> list(new CXList);
    list->AddTailObject(DispatchPtr(&target));
    // The script's result is dropped, so showing a target from this pane adds no history entry.
    RunTargetListScript(std::move(list), TextOf(target.GetValue()));
}

} // namespace

CInfoTabFavoritesPane::CInfoTabFavoritesPane(QWidget* parent)
    : QWidget(parent)
    , m_history(new QComboBox(this))
    , m_favorites(new QListWidget(this))
    , m_historyList(HelpEngineList(u"FavoritesHistoryList"_s))
    , m_favoriteList(HelpEngineList(u"FavoritesList"_s))
{
    setObjectName(u"FavoritesTab"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->addWidget(new QLabel(u"Choose item to add"_s, this));
    auto* historyRow = new QHBoxLayout;
    historyRow->addWidget(m_history, 1);
    auto* show = new QPushButton(u">"_s, this);
    show->setFixedWidth(20);
    historyRow->addWidget(show);
    layout->addLayout(historyRow);
    auto* buttons = new QHBoxLayout;
    const auto button = [&](const QString& text, void (CInfoTabFavoritesPane::*action)()) {
        auto* pushButton = new QPushButton(text, this);
        buttons->addWidget(pushButton);
        connect(pushButton, &QPushButton::clicked, this, action);
    };
    button(u"Display"_s, &CInfoTabFavoritesPane::Display);
    button(u"Remove"_s, &CInfoTabFavoritesPane::Remove);
    button(u"Add"_s, &CInfoTabFavoritesPane::Add);
    button(u"Edit"_s, &CInfoTabFavoritesPane::Edit);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(m_favorites, 1);
    // Rows are sorted by label and so do not match positions in m_favoriteList; Remove has to
    // search for the object instead of using the row.
    m_favorites->setSortingEnabled(true);
    connect(show, &QPushButton::clicked, this, &CInfoTabFavoritesPane::DisplayHistory);
    connect(m_favorites, &QListWidget::itemActivated, this, &CInfoTabFavoritesPane::Display);

    m_history->addItems(m_historyList->GetStrings());
    for (const Variant& value : m_favoriteList->Values()) {
        // Stored values that are not associations get no line.
        if (auto* favorite = VariantToObjectOf<CXAssociation>(value, CXAssociation::classCXAssociation))
            AddFavoriteLine(*favorite);
    }
    favoritesPane = this;
}

CInfoTabFavoritesPane::~CInfoTabFavoritesPane() = default;

QListWidgetItem* CInfoTabFavoritesPane::AddFavoriteLine(CXAssociation& favorite)
{
    auto* line = new QListWidgetItem(TextOf(favorite.GetKey()));
    // A raw pointer that holds no reference: the line must not outlast the favorite's place in
    // m_favoriteList.
    line->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(&favorite)));
    m_favorites->addItem(line);
    return line;
}

CXAssociation* CInfoTabFavoritesPane::SelectedFavorite() const
{
    const QListWidgetItem* line = m_favorites->currentItem();
    return line ? static_cast<CXAssociation*>(line->data(Qt::UserRole).value<void*>()) : nullptr;
}

void CInfoTabFavoritesPane::AddToTargetHistory(CXAssociation& target)
{
    const QString text = TextOf(target.GetKey()) + u" - "_s + TextOf(target.GetValue());
    m_history->insertItem(0, text);
    m_history->setCurrentIndex(0);
    m_historyList->AddHeadString(text);
    // The newest entry is at the head, so the oldest go first. At the limit of 30, an addition
    // makes 31 and one is removed; a longer stored list is cut down as well.
    while (m_historyList->GetCount() > HistoryLimit)
        m_historyList->RemoveTail();
    MarkHelpEngineMapChanged();
}

void CInfoTabFavoritesPane::Display()
{
    if (CXAssociation* favorite = SelectedFavorite())
        ShowTarget(*favorite);
}

void CInfoTabFavoritesPane::DisplayHistory()
{
    // Text without the separator yields no parts, and nothing is shown.
    if (const auto parts = SplitHistoryText(m_history->currentText())) {
        // Lives only for this call and has the same shape as a favorite, so ShowTarget handles
        // both.
        DispatchRef<CXAssociation> target(new CXAssociation(Variant(parts->first), Variant(parts->second)));
        ShowTarget(*target);
    }
}

void CInfoTabFavoritesPane::Add()
{
    const auto parts = SplitHistoryText(m_history->currentText());
    if (!parts)
        return;
    CEditFavoritesItemDialog dialog(this, parts->first, parts->second);
    if (dialog.exec() != QDialog::Accepted)
        return;
    DispatchRef<CXAssociation> favorite(new CXAssociation(Variant(dialog.Label()), Variant(dialog.Target())));
    // Stored before the line is made, since the line only points at the object.
    m_favoriteList->AddHeadObject(DispatchPtr(favorite.get()));
    m_favorites->setCurrentItem(AddFavoriteLine(*favorite));
    MarkHelpEngineMapChanged();
}

void CInfoTabFavoritesPane::Remove()
{
    CXAssociation* favorite = SelectedFavorite();
    if (!favorite)
        return;
    const std::vector<Variant> values = m_favoriteList->Values();
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Compares identity, not text, so two favorites with equal label and target stay distinct.
        if (VariantToObjectOf<CXAssociation>(values[i], CXAssociation::classCXAssociation) == favorite) {
            // takeItem hands the line over to the caller, hence the delete. The line goes before
            // the stored entry, so no line is left pointing at a removed favorite.
            delete m_favorites->takeItem(m_favorites->currentRow());
            m_favoriteList->RemoveAt(m_favoriteList->GetPosition(std::int32_t(i)));
            MarkHelpEngineMapChanged();
            return;
        }
    }
}

void CInfoTabFavoritesPane::Edit()
{
    CXAssociation* favorite = SelectedFavorite();
    if (!favorite)
        return;
    CEditFavoritesItemDialog dialog(this, TextOf(favorite->GetKey()), TextOf(favorite->GetValue()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The association is changed in place, so m_favoriteList and the line's pointer remain valid
    // and only the visible text needs updating.
    favorite->SetKey(Variant(dialog.Label()));
    favorite->SetValue(Variant(dialog.Target()));
    m_favorites->currentItem()->setText(dialog.Label());
    MarkHelpEngineMapChanged();
}

// Null before a pane is built and after it is destroyed.
CInfoTabFavoritesPane* FavoritesPane()
{
    return favoritesPane;
}

void AddToTargetHistory(const Variant& scriptResult)
{
    // A result that is not an association gives null and is ignored, as is any result while no
    // pane exists.
    auto* target = VariantToObjectOf<CXAssociation>(scriptResult, CXAssociation::classCXAssociation);
    if (target && favoritesPane)
        favoritesPane->AddToTargetHistory(*target);
}
