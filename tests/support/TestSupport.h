#pragma once

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>

// Helpers shared by every test binary: where the sources, fixtures and the
// built program live, reading and writing whole files, byte strings written
// as values, and running a standard tool as an oracle. Called from the test
// thread only.
namespace testsupport {

QString SourceDir();
QString FixturesDir();
QString FixturePath(const QString& relative);
QString BinaryDir();

// Writes the bytes as the whole file, creating its folders first. A file
// that cannot be written fails the running test and gives false.
bool WriteFile(const QString& path, const QByteArray& bytes);

// The whole file; empty when it is missing or unreadable, so a test can poll
// for a file that another process writes.
QByteArray ReadFile(const QString& path);

// A byte string from byte values (0–255), for data with zeros and high bytes.
QByteArray Bytes(std::initializer_list<int> values);

// Bytes 0–255 drawn from the generator, so a seeded run gives the same data.
QByteArray RandomBytes(QRandomGenerator& random, qsizetype size);

// Runs a standard tool (coreutils, python3) with the input on its standard
// input and gives back its standard output. Nothing when the tool cannot be
// started, does not finish in time or exits with an error.
std::optional<QByteArray> RunTool(
    const QString& program, const QStringList& arguments, const QByteArray& input = {});

// Serves this thread's events until the condition holds; false when time ran
// out first.
bool PumpUntil(const std::function<bool()>& condition, int milliseconds = 30000);

// The items of the sorted `from` that the sorted `other` lacks (texts), for
// comparing what a program found with what a tool or the disk says.
template <class Sorted> QStringList OnlyIn(const Sorted& from, const Sorted& other)
{
    QStringList only;
    std::set_difference(from.begin(), from.end(), other.begin(), other.end(), std::back_inserter(only));
    return only;
}

} // namespace testsupport
