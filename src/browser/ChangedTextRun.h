#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Where an edit of an HTML text that changed only the characters of one run
// of text lands in the page the text makes: the text node the run becomes,
// by its path of child indexes from the document, with the run as written
// before and after the edit (character references not yet decoded). The
// page's tree is followed by the parser's own rules, for the pages they are
// plain enough to follow here: whenever the text holds anything whose
// effect this walk does not follow exactly (tables, forms, selects, foreign
// content, frame sets, misnested formatting, stray tags, a run that is not a
// text node of its own), and for a page that may change its own tree
// (scripts, event handler attributes), there is no answer and the page is
// loaded whole.
struct CChangedTextRun {
    // Child indexes from the document down to the text node itself.
    QList<int> path;
    // The local names of the elements along the path (the html element first).
    QStringList elements;
    QString before;
    QString after;
};

std::optional<CChangedTextRun> FindChangedTextRun(const QString& before, const QString& after);
