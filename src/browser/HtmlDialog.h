#pragma once

#include "platform/automation/Variant.h"

#include <QString>

// A modal HTML dialog that a script opens (Host.showHTMLDialog): a viewer
// showing the page in a dialog over the main window, sized by the options'
// "dialogWidth" and "dialogHeight" (in pixels, as "dialogWidth: 300px";
// 400 by 300 when not given) and titled by the page. A trusted page reads
// the argument as `window.external.parameters`. The result is what the page
// left in `window.returnValue` (a text, number or boolean) when the dialog
// closed, by the user or by the page's `window.close()`; empty otherwise.
// UI thread only.
platform::Variant ShowHtmlDialog(
    const QString& url, const platform::Variant& argument, const QString& options);
