#pragma once

class CMultiDocTemplate;

// The companion CAL template kind of a document kind (".html" gives
// ".html-template"), defined through the document manager the first time it
// is asked for; the kind itself when it has none or it cannot be defined.
// UI thread only.
CMultiDocTemplate* CalCompanionTemplate(CMultiDocTemplate* source);
