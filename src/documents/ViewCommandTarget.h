#pragma once

#include "documents/CommandState.h"

#include <optional>

// A view that answers commands of its own: the main window offers every
// command to the active document window's view before anyone else.
class CViewCommandTarget {
public:
    virtual ~CViewCommandTarget() = default;
    // Runs a command; false when neither the view nor its document handles
    // it (the caller then offers it to the frame and the application).
    virtual bool OnCommand(int id) = 0;
    // The state of a command's item; nothing when neither the view nor its
    // document knows it.
    virtual std::optional<CCommandState> UpdateCommand(int id) = 0;
};
