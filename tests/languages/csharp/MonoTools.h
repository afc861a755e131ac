#pragma once

#include <QString>
#include <QStringList>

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
