#pragma once

#include "browser/BrowserVariant.h"

class QWebEngineProfile;

// One engine profile per view family, made on first use and kept until the
// application goes: nothing is stored on disk (no cookies, cache or history
// survive the session), plug-ins are off, pages may not open windows, local
// pages reach neither remote addresses nor other local files, and
// the viewer reads nothing from a cache. UI thread only, after the
// application object exists.
QWebEngineProfile* BrowserProfile(BrowserVariant variant);
