#pragma once

// The three families of hosted browser views. Each has its own engine
// profile, its own external object rule and its own trust rule: the viewer
// (help, index, preview and pop-up pages), the web edit view and its panels,
// and the visual HTML editor.
enum class BrowserVariant { Viewer, WebEdit, VisualEditor };
