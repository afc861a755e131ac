#pragma once

#include <QString>
#include <QStringList>

namespace benchmark {
class State;
}

// The class view of a folder built as the workspace builds it: the class
// tab's builder, listing every level at once, fills a workspace tree view
// shown offscreen. The seconds from the start until the last file's outline
// is in the tree, the processor time the process spent on it meanwhile (the
// builder's thread and the user-interface thread together), and how many
// items the tree then holds. Needs a widget application.
struct CClassViewBuild {
    double seconds = 0;
    double cpuSeconds = 0;
    qint64 items = 0;
};
CClassViewBuild BuildClassView(const QString& folder);

// The fastest build of the folder over the state's iterations, with the
// counters that set it beside the fastest of three ctags runs with the
// arguments on the same tree, both on the same processors: wall and
// processor seconds of both, their ratios and the target ratio.
void MeasureClassViewBesideCtags(
    benchmark::State& state, const QString& folder, const QStringList& ctagsArguments);
