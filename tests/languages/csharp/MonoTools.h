#pragma once

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

// Mono's own tools, run as the standard the C# parser and the .NET type
// information are compared with.

// Runs `program` with `arguments` and answers its standard output; a run
// that fails or exits with an error fails the calling test.
QString RunTool(const QString& program, const QStringList& arguments, const QStringList& environment = {});

// Compiles the fixture sources into `output` (a library unless it ends in
// ".exe") with mcs, unsafe code allowed.
void CompileWithMcs(const QStringList& sources, const QString& output);

// The path of a fixture under tests/fixtures/csharp.
QString CSharpFixture(const QString& name);

// Why the tests that need Mono cannot run here: its tools or its runtime
// library are missing, or the run hides the library on purpose
// (TAVELIN_MONO_LIBRARY naming a file that does not exist, as the run of
// a machine without Mono does); none when Mono is there.
std::optional<QString> MonoMissing();

// Skips the test with one line saying why when Mono is missing; under CI,
// whose install script brings Mono, a Mono that is missing without being
// hidden fails the test instead.
#define TAVELIN_REQUIRE_MONO()                                                                               \
    do {                                                                                                     \
        if (const std::optional<QString> missing = MonoMissing()) {                                          \
            if (qEnvironmentVariableIsSet("CI") && !MonoIsHidden())                                          \
                FAIL() << missing->toStdString();                                                            \
            GTEST_SKIP() << missing->toStdString();                                                          \
        }                                                                                                    \
    } while (false)

// Whether the run hides Mono's library on purpose.
bool MonoIsHidden();
