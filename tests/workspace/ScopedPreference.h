#pragma once

#include "base/HelperPreferences.h"

#include <QString>
#include <utility>

// A named preference set for one test; the builders read theirs as they are
// made. `builtIn` is the program's value of a preference never set, which
// the test leaves behind in that case.
class ScopedPreference {
public:
    ScopedPreference(QString name, bool value, bool builtIn)
        : m_name(std::move(name))
        , m_previous(GetNamedPreference(m_name, builtIn))
    {
        SetNamedPreference(m_name, value);
    }
    ~ScopedPreference() { SetNamedPreference(m_name, m_previous); }
    ScopedPreference(const ScopedPreference&) = delete;
    ScopedPreference& operator=(const ScopedPreference&) = delete;

private:
    QString m_name;
    bool m_previous;
};
