#pragma once

#include <QtGlobal>

// The 32-bit words the colour run pool's blocks hold for lines now (blocks
// handed out, less those given back): what a document's colouring keeps
// beside its line records. UI thread only.
quint64 ColorRunWordsInUse() noexcept;
