/*
 * Counts evaluation steps and function calls for one check and cuts off runs that grow too long.
 * The step that overruns throws, the stack unwinds to RunEvaluation, and the check's one stop
 * warning is written there. All state sits in a single static budget, so ResetEvaluationBudget
 * must run before each new check.
 */
#include "checker/EvaluationBudget.h"

#include "checker/CheckerTexts.h"
#include "checker/ObjectModelContext.h"

namespace {

struct CBudget {
    long stepsLeft = MaxEvaluationSteps;
    bool stopped = false;
    bool stopReported = false;
    bool callLimitReported = false;
    const CObjectModel* stoppedAt = nullptr; // the node whose step was one too many
};

CBudget& Budget()
{
    static CBudget budget;
    return budget;
}

} // namespace

void ResetEvaluationBudget()
{
    Budget() = CBudget();
}

bool IsEvaluationStopped() noexcept
{
    return Budget().stopped;
}

CEvaluationStep::CEvaluationStep(CObjectModel* node)
{
    CBudget& budget = Budget();
    // Once stopped, a later step throws without counting further; step 2,000,001 is the first to
    // bring the count to -1.
    if (budget.stopped || --budget.stepsLeft < 0) {
        if (!budget.stopped)
            budget.stoppedAt = node;
        budget.stopped = true;
        throw CEvaluationStopped();
    }
    // The push comes after the throw: a constructor that throws gets no destructor call, so an
    // earlier push would never be popped.
    PushContext(node);
}

CEvaluationStep::~CEvaluationStep()
{
    PopContext();
}

bool MayCallFunction(int callsSoFar, const CObjectModel& function, const CObjectModel& call)
{
    // With 999 runs done the 1000th is allowed; with 1000 done the next is refused.
    if (callsSoFar < MaxCallsPerFunction)
        return true;
    CBudget& budget = Budget();
    if (!budget.callLimitReported) {
        budget.callLimitReported = true;
        ReportNodeError(&call,
            checktext::FunctionCalledTooOften.toString().arg(
                function.Name(), QString::number(MaxCallsPerFunction)));
    }
    return false;
}

void RunEvaluation(const CObjectModel* node, const std::function<void()>& evaluate)
{
    try {
        evaluate();
    } catch (const CEvaluationStopped&) {
        CBudget& budget = Budget();
        if (!budget.stopReported) {
            budget.stopReported = true;
            ReportNodeError(budget.stoppedAt ? budget.stoppedAt : node,
                checktext::EvaluationStopped.toString().arg(MaxEvaluationSteps));
        }
    }
}
