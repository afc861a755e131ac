#pragma once

#include <QString>
#include <optional>

// Where a line of a generated CAL program came from: its position comments
// ("// File: "<template>" line <n>") name the template file and line of the
// code below them. Used to point a script error back into the template.
struct CCALTemplatePosition {
    QString path;
    int line = 0;
};

// The position comment nearest above line `lineIndex` (from 0) of the program
// text; none when no comment precedes it.
std::optional<CCALTemplatePosition> CalTemplatePosition(const QString& programText, int lineIndex);
