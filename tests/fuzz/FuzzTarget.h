#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class QTemporaryDir;

// A reader of outside bytes under fuzzing: the name of its corpus folder
// (tests/fuzz/corpus/<name>/, and of its folder of findings) and the function
// that feeds it one input. The same functions run in two programs: one
// libFuzzer binary per target in the fuzz build (scripts/fuzz), and the replay
// test of the normal build, which feeds every corpus file and every finding
// through them. A target must finish each input quickly (its readers run on
// budgets and watchdogs here), must not keep state from one input to the next
// that changes what the next one does, and must leave nothing allocated.
struct CFuzzTarget {
    const char* name;
    void (*run)(const std::uint8_t* data, std::size_t size);
};

// Every target linked into the program, in registration order.
std::vector<CFuzzTarget>& FuzzTargets();

struct CFuzzTargetRegistration {
    CFuzzTargetRegistration(const char* name, void (*run)(const std::uint8_t*, std::size_t));
};

// Reports a broken promise of the reader (a round trip that changed the
// bytes, an invariant its check found broken): the fuzz build aborts with the
// text, so libFuzzer keeps the input; the replay test fails for the input.
void FuzzCheck(bool condition, const char* what);

// A scratch folder for targets that go through files; it lives as long as the
// program, and each target names its own files in it.
const QTemporaryDir& FuzzScratchFolder();

// Defines and registers a target:
//   TAVELIN_FUZZ_TARGET(profile) { ... data, size ... }
#define TAVELIN_FUZZ_TARGET(name)                                                                            \
    static void FuzzOne_##name(const std::uint8_t* data, std::size_t size);                                  \
    static const CFuzzTargetRegistration fuzzRegistration_##name(#name, &FuzzOne_##name);                    \
    static void FuzzOne_##name(const std::uint8_t* data, std::size_t size)
