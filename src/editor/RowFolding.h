#pragma once

class CSourceEdit;

// Folding and unfolding a row of the document's fold index for a view: the
// document folds and tells every view, which moves its selection with its
// lines; the view is the one the fold is made for. Each answers the row
// (unchanged when there was nothing to fold or unfold). UI thread only.
int CollapseRow(CSourceEdit& view, int row);
int ExpandFoldRow(CSourceEdit& view, int row);
