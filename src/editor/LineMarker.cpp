/*
 * Builds a marker from a line alone, or with a second text and a character position as well.
 */
#include "editor/LineMarker.h"

CLineMarker::CLineMarker(const QString& name, int line, int kind)
    : m_name(name)
    , m_kind(kind)
    , m_line(line)
{
}

CLineMarker::CLineMarker(const QString& name, const QString& secondText, int line, int character, int kind)
    : m_name(name)
    , m_secondText(secondText)
    , m_kind(kind)
    , m_line(line)
    , m_char(character)
{
}
