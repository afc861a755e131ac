#pragma once

#include "documents/CommandState.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class CBrowserControlSite;

// The states of a page's commands that the page decides itself through its
// update functions ("Edit_Copy_Update" and the others), each called with the
// scripts' command-state object. The engine runs page script apart from the
// program, so the program never waits for those calls: each update shows the
// page's last answer (the program's own state until the first one, and for
// enabling where the page leaves that to the program) and asks the page
// again, one question per command at a time; an update that comes
// while a question is on its way has it asked once more when the answer
// comes. An answer that changes what the program shows calls `changed`, so
// that the menus and toolbars follow the page at once. Its view holds it
// through a shared pointer and each question through a weak one, so that an
// answer that comes after the view went touches nothing. UI thread only.
class CPageCommandStates : public std::enable_shared_from_this<CPageCommandStates> {
public:
    CPageCommandStates(CBrowserControlSite* site, std::function<void()> changed);
    CPageCommandStates(const CPageCommandStates&) = delete;
    CPageCommandStates& operator=(const CPageCommandStates&) = delete;

    // The command's state as the page's function last decided it, asking
    // the page again; `start` is the program's own state for it, shown until
    // the page first answers and whenever the page leaves enabling to it.
    CCommandState Update(int commandId, const QString& function, const CCommandState& start);

    // What the page's function decided.
    struct Answer {
        CCommandState state;
        bool decidesEnabled; // false: enabled as the program would have it
    };

private:
    struct Command {
        QString function;
        CCommandState start; // the program's own state at the last update
        CCommandState shown; // what was shown last
        std::optional<Answer> answer; // the page's last answer
        int asked = 0; // the number of the latest question
        int answered = 0; // the number of the latest question the page answered
        QElapsedTimer askedAt; // when the latest question went
        bool askAgain = false; // an update came while a question was on its way
    };
    // A question whose answer is still to come; one that took longer than
    // any page call may counts as lost (the page went on, or its process ended).
    static bool IsAsking(const Command& command);
    static CCommandState Shown(const Command& command);
    void Ask(int commandId, Command& command);
    void Answered(int commandId, int question, const std::optional<Answer>& answer);

    QPointer<CBrowserControlSite> m_site;
    std::function<void()> m_changed;
    std::map<int, Command> m_commands; // by command id
};
