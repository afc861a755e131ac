#pragma once

#include <QPoint>
#include <QStringView>
#include <span>

class CViewCommandTarget;
class QWidget;

// One item of a view's fixed context menu: a command and its text; id 0
// stands for a separator.
struct CCommandMenuItem {
    int id;
    QStringView text;
};

// Shows a menu of the items at a screen point, each enabled as the target
// says, and answers the command chosen: 0 when none was, or when `owner` (the
// target's widget) went while the menu was open. UI thread.
int ChooseMenuCommand(
    std::span<const CCommandMenuItem> items, QPoint screen, CViewCommandTarget& target, QWidget& owner);
