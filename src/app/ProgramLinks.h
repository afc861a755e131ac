#pragma once

#include <functional>

class CIdeSettings;
class CMainFrame;

// The one place where the lower layers get their upward links (the
// <Layer>Links structs of base/, scripthost/, documents/, editor/,
// languages/, scripting/objects/ and checker/), in start-up order. Each lower layer
// reaches what stands above it only through these. Tests that want the
// program's real parts call the same functions; tests that want stand-ins
// set a layer's struct themselves. UI thread.

// 1. Before any subsystem runs: every link that needs no main window.
void WireProgramLinks();
// 2. Once the main window exists: the links that lead to it (its document
//    area and window tabs, its commands, its status bar). They answer as
//    without a main window once it is gone.
void WireMainFrameLinks(CMainFrame& frame);
// 3. With the main window: the links that read and write the application's
//    settings (the switches of Check Syntax, the browser of Run Browser),
//    which the profile stores.
void WireSettingsLinks(CIdeSettings& settings);
// 4. When start-up is complete: the application's idle work (empty again at exit).
void WireIdleWork(std::function<bool(int count)> idle);
