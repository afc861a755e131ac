#pragma once

#include "platform/automation/DispatchRef.h"

#include <QString>

class CXList;

// HelpEngine.map: the histories, results and favourites of the info tab's
// panes, kept between runs. Every change marks the map modified and tells
// its notify scripts.

// The list stored under the key, made and stored empty when missing (or
// when something else is stored there).
platform::DispatchRef<CXList> HelpEngineList(const QString& key);
// Puts the text first (an equal earlier one goes) and keeps at most `limit`.
void AddToHistory(CXList& history, const QString& text, int limit);
void MarkHelpEngineMapChanged();

inline constexpr int SearchHistoryLimit = 20;
