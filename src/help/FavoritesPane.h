#pragma once

#include "platform/automation/DispatchRef.h"
#include "platform/automation/Variant.h"
#include "scripting/objects/values/List.h"

#include <QWidget>

class CXAssociation;

class QComboBox;
class QListWidget;
class QListWidgetItem;

// The Favorites pane of the info tab: the history of targets shown (at most
// 30, newest first) and the user's favourite targets, both kept in
// HelpEngine.map. A target shows through the target-list script.
class CInfoTabFavoritesPane final : public QWidget {
    Q_OBJECT

public:
    explicit CInfoTabFavoritesPane(QWidget* parent = nullptr);
    ~CInfoTabFavoritesPane() override;

    // Puts a shown target at the top of the history.
    void AddToTargetHistory(CXAssociation& target);
    // The buttons: show the selected favourite, show the selected history
    // target, add it to the favourites, remove or edit the selected favourite.
    void Display();
    void DisplayHistory();
    void Add();
    void Remove();
    void Edit();

    QComboBox& History() const noexcept { return *m_history; }
    QListWidget& Favorites() const noexcept { return *m_favorites; }

private:
    QListWidgetItem* AddFavoriteLine(CXAssociation& favorite);
    CXAssociation* SelectedFavorite() const;

    QComboBox* m_history;
    QListWidget* m_favorites;
    platform::DispatchRef<CXList> m_historyList;
    platform::DispatchRef<CXList> m_favoriteList;
};

// The favourites pane, once made; null before.
CInfoTabFavoritesPane* FavoritesPane();
// What the target-list script answered for a shown entry or page: a target
// it gives back goes to the favourites pane's history.
void AddToTargetHistory(const platform::Variant& scriptResult);
