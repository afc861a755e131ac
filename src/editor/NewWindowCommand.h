#pragma once

class CDocumentView;

// New Window: one more window onto the view's document, made by the
// document's kind beside the view's own window; every window of the
// document numbers itself again. UI thread only.
void OpenNewWindow(CDocumentView& view);
