#pragma once

#include <functional>

class CObjectModel;

// The bound on the work one check's evaluation may do. The model runs every
// part of every statement once per evaluated call, so functions that call
// one another several times grow exponentially and a page could hold the
// program for ever. Two limits keep every page finite: a script function
// runs its body at most MaxCallsPerFunction times (later calls do nothing,
// as a recursive call does), and the whole evaluation takes at most
// MaxSteps steps (a step is a node that starts evaluating); once that is
// spent no further statement or event of the page is evaluated. Each limit
// writes one warning the first time it stops something. Ordinary pages stay
// far below both. User-interface thread only.

inline constexpr int MaxCallsPerFunction = 1000;
inline constexpr long MaxEvaluationSteps = 2'000'000;

// Thrown out of an evaluation when the steps are spent; caught by
// RunEvaluation, never by the nodes.
struct CEvaluationStopped { };

// A fresh budget for a new check.
void ResetEvaluationBudget();
bool IsEvaluationStopped() noexcept;

// Pushes an evaluating node on the context stack for the life of the scope
// (and pops it on every way out) and counts one step; throws
// CEvaluationStopped when the steps are spent.
class CEvaluationStep {
public:
    explicit CEvaluationStep(CObjectModel* node);
    ~CEvaluationStep();
    CEvaluationStep(const CEvaluationStep&) = delete;
    CEvaluationStep& operator=(const CEvaluationStep&) = delete;
};

// Whether a function that has run its body `callsSoFar` times may run it
// again; the first refusal of the check warns at the calling node.
bool MayCallFunction(int callsSoFar, const CObjectModel& function, const CObjectModel& call);

// Runs one top-level evaluation (a script block's statements, an event) and
// catches the end of the budget; the first stop of the check writes its
// warning at the node that took the step too many (or at `node`).
void RunEvaluation(const CObjectModel* node, const std::function<void()>& evaluate);
