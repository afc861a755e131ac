#include "browser/PageCommandStates.h"

#include "browser/BrowserControlSite.h"
#include "documents/DocumentLinks.h"
#include "platform/CmdUI.h"

namespace {

// One question to the page: the state its function changes, starting from
// what the program shows, and the scripts' object over that state. The page
// may keep the object: it is cut off once the answer is read, or when the
// question goes unanswered with its page.
class CQuestion {
public:
    CQuestion(int commandId, const CCommandState& from)
        : m_ui(commandId, from.enabled, from.checked ? 1 : 0, from.text)
    {
        if (const auto& make = DocumentLinks().makeCommandStateObject)
            m_object = make(m_ui);
    }
    ~CQuestion() { Detach(); }
    CQuestion(const CQuestion&) = delete;
    CQuestion& operator=(const CQuestion&) = delete;

    // The object the page's function is called with; null without the script objects.
    const platform::DispatchPtr& Object() const noexcept { return m_object.object; }
    // What the page's function decided. One that decides nothing leaves the
    // command enabled, as every command the view runs is; one that only
    // checks or names it leaves enabling to the program.
    CPageCommandStates::Answer Decided() const
    {
        const bool decided = m_ui.IsDecided();
        return { { !decided || m_ui.IsEnabled(), m_ui.Check() != 0, m_ui.Text() },
            !decided || m_ui.EnableWasSet() };
    }
    void Detach()
    {
        if (m_object.detach)
            std::exchange(m_object.detach, {})();
    }

private:
    platform::CmdUI m_ui;
    CCommandStateObject m_object;
};

} // namespace

CPageCommandStates::CPageCommandStates(CBrowserControlSite* site, std::function<void()> changed)
    : m_site(site)
    , m_changed(std::move(changed))
{
}

CCommandState CPageCommandStates::Update(int commandId, const QString& function, const CCommandState& start)
{
    Command& command = m_commands[commandId];
    command.function = function;
    command.start = start;
    command.shown = Shown(command);
    if (IsAsking(command))
        command.askAgain = true;
    else
        Ask(commandId, command);
    return command.shown;
}

CCommandState CPageCommandStates::Shown(const Command& command)
{
    if (!command.answer)
        return command.start;
    CCommandState shown = command.answer->state;
    if (!command.answer->decidesEnabled)
        shown.enabled = command.start.enabled;
    return shown;
}

bool CPageCommandStates::IsAsking(const Command& command)
{
    return command.asked != command.answered && command.askedAt.isValid()
        && command.askedAt.elapsed() < CBrowserControlSite::PageFunctionTimeout.count();
}

void CPageCommandStates::Ask(int commandId, Command& command)
{
    command.askAgain = false;
    auto question = std::make_shared<CQuestion>(commandId, command.shown);
    if (!m_site || !question->Object())
        return;
    const int number = command.asked + 1;
    const std::weak_ptr<CPageCommandStates> states = weak_from_this();
    const bool sent
        = m_site->CallPageFunctionLater(command.function, { platform::Variant(question->Object()) },
            [states, commandId, number, question](const CBrowserControlSite::PageFunctionResult& result) {
                // A function that is gone (the page moved on) decided nothing.
                std::optional<Answer> decided;
                if (result.outcome != CBrowserControlSite::PageFunctionResult::Outcome::Absent)
                    decided = question->Decided();
                question->Detach();
                if (const std::shared_ptr<CPageCommandStates> self = states.lock())
                    self->Answered(commandId, number, decided);
            });
    if (!sent)
        return;
    command.asked = number;
    command.askedAt.start();
}

void CPageCommandStates::Answered(int commandId, int question, const std::optional<Answer>& answer)
{
    Command& command = m_commands[commandId];
    if (question == command.asked)
        command.answered = question;
    if (answer) {
        command.answer = answer;
        if (const CCommandState shown = Shown(command); shown != command.shown) {
            command.shown = shown;
            m_changed();
        }
    }
    if (command.askAgain && !IsAsking(command))
        Ask(commandId, command);
}
