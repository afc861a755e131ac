#pragma once

#include "platform/MessageHub.h"

#include <optional>

// The main window's numbered messages that the document layer answers on its
// own: the document kinds (DocumentKindRequests.h) and the open documents
// (OpenDocumentRequests.h). The main window hands every message here before
// its own table. User-interface thread only.

// The answer to one of those messages; nothing for any other id.
std::optional<platform::MessageResult> DispatchDocumentLayerRequest(
    platform::MessageId id, platform::WParam wParam, platform::LParam lParam, platform::RecordPtr& record);
