#pragma once

#include "platform/MessageHub.h"

#include <functional>

// The script objects of this module keep their windows and fields on the
// user-interface thread; their members, called from a script's thread, do
// their work there and wait for it (at once when called there). Nothing runs
// once the thread is shutting down.
inline void OnUi(const std::function<void()>& work)
{
    platform::MessageHub::Instance().RunOnUiThread(work);
}

// A field read or written on the user-interface thread.
template <class T> T ReadOnUi(const T& field)
{
    T value {};
    OnUi([&] { value = field; });
    return value;
}

template <class T> void WriteOnUi(T& field, T value)
{
    OnUi([&] { field = std::move(value); });
}
