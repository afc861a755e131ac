#pragma once

#include "browser/ChangedTextRun.h"

#include <QString>
#include <QVariant>

// Brings a shown preview page up to an edit of its text in place, without
// loading it again, where the edit changed one run of text or one element
// of the body (ChangedTextRun.h): the text node the run made gets the run's
// new text, once the page has shown that the node is there with the run's
// old text; the element is made again from its new source, once the page
// has shown that it is there with its old name and number of child nodes.
// The scroll position stays where it was. Any other page answers with its
// scroll position, for the load that follows.
namespace previewpatch {

// The script to run in the page (in the program's own script world).
QString PatchCall(const CChangedTextRun& run);
QString PatchCall(const CChangedElement& element);
// The script that answers what PatchCall answers when patching is not tried.
QString ScrollQuery();

// What the page answered to either script.
struct Answer {
    bool patched = false;
    // The scroll position the page had, when it was not patched.
    double x = 0;
    double y = 0;
};
Answer ReadAnswer(const QVariant& answer);

} // namespace previewpatch
