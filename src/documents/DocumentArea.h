#pragma once

class CDocumentFrame;
class CDocumentView;
class QMdiArea;

// The main window's area for document frames (the documents' links); without
// one (tests, tools that run headless) documents open without frames. UI
// thread only.
QMdiArea* DocumentArea();

// The frame of the area's active window, and its active view; null when
// there is none (or no area).
CDocumentFrame* ActiveDocumentFrame();
CDocumentView* ActiveDocumentView();
