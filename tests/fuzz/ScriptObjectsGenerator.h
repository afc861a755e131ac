#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

// Turns fuzz bytes into a JScript program over the program's objects: a few
// variables start as generator contexts, their data, a list, a map and an
// array, and each statement the bytes choose (each in a try block of its
// own, so that a type error ends only that statement) stores or reads a
// name path, calls a data member, writes and closes outputs, ends scopes,
// changes a list or a map, keeps a method and drops its object, collects
// garbage, or makes a function whose body is another such statement (a
// callback that may come back while the program runs it). Random text
// rarely gets past a parser; these programs always do.
class CScriptObjectsGenerator {
public:
    CScriptObjectsGenerator(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    QString Program();

private:
    std::uint8_t Next() noexcept { return m_at < m_size ? m_data[m_at++] : 0; }
    QString Pick(std::initializer_list<const char16_t*> choices);
    QString Variable();
    QString Path();
    QString Member();
    QString Value(int depth);
    QString Statement(int depth);
    QString Function(int depth);

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};
