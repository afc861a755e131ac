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

// Where any other edit of such a page lands, when an element of the body
// holds it whole: the innermost element that, before and after the edit,
// its own end tag closes with nothing inside that the walk does not follow
// and at the same place of the text after the edit. The rest of the page
// makes the same tree before and after, so the page shows the edit when
// that element is made again from its new source in its place (parsed in
// its parent, as the page's parser would).
struct CChangedElement {
    // Child indexes from the document down to the element itself.
    QList<int> path;
    // The local names of the elements above it (the html element first).
    QStringList elements;
    // The element's local name and number of child nodes before the edit.
    QString name;
    int children = 0;
    // Its source after the edit, from its start tag to its end tag.
    QString source;
};

std::optional<CChangedElement> FindChangedElement(const QString& before, const QString& after);
