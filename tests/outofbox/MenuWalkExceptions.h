#pragma once

#include "mainframe/CommandIds.h"

#include <QString>
#include <QStringList>
#include <span>

// The commands that the menu walk does not hold to "enabled does something,
// greyed has nothing to do", each with its reason. A context is "none" (no
// document open) or a sample file's extension; an empty context list means every
// context.
struct CommandException {
    enum class Kind {
        Greyed, // may be greyed here; when enabled it must do something
        Silent, // may be greyed, or enabled and show nothing the walk can see
        NotWalked, // never run by the walk
    };
    int id;
    Kind kind;
    const char16_t* contexts; // blank-separated, or empty for all
    const char16_t* reason;
};

std::span<const CommandException> CommandExceptions();

// The exception for a command in a context, or null.
inline const CommandException* FindCommandException(int id, const QString& context)
{
    for (const CommandException& each : CommandExceptions()) {
        if (each.id != id)
            continue;
        const QString contexts = QString::fromUtf16(each.contexts);
        if (contexts.isEmpty() || contexts.split(u' ').contains(context))
            return &each;
    }
    return nullptr;
}
