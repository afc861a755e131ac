#include "tools/MacroRecorder.h"

#include "base/ScriptLiterals.h"
#include "platform/VirtualKeys.h"

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

qint64 NextSerial()
{
    static qint64 serial = 0;
    return ++serial;
}

std::vector<std::unique_ptr<CMacroRecorder>>& Stack()
{
    static std::vector<std::unique_ptr<CMacroRecorder>> stack;
    return stack;
}

QString KeyPressLine(int virtualKey)
{
    return u"\tKeyPress(0x%1,false,false); // %2\n"_s.arg(
        QString::number(virtualKey, 16), platform::VirtualKeyName(virtualKey));
}

} // namespace

CMacroRecorder& CMacroRecorder::Push()
{
    CMacroRecorder* previous = Active();
    Stack().push_back(std::unique_ptr<CMacroRecorder>(new CMacroRecorder(previous)));
    return *Stack().back();
}

CMacroRecorder* CMacroRecorder::Active()
{
    return Stack().empty() ? nullptr : Stack().back().get();
}

CMacroRecorder::Result CMacroRecorder::EndActive()
{
    if (Stack().empty())
        return {};
    std::unique_ptr<CMacroRecorder> recorder = std::move(Stack().back());
    Stack().pop_back();
    recorder->FlushTypedText();
    return { recorder->m_script, recorder->m_libraryCode };
}

void CMacroRecorder::DeleteAll()
{
    while (!Stack().empty())
        Stack().pop_back();
}

CMacroRecorder::CMacroRecorder(CMacroRecorder* previous)
    : m_serial(NextSerial())
    , m_previous(previous)
{
}

CMacroRecorder::~CMacroRecorder() = default;

bool CMacroRecorder::Resume() noexcept
{
    if (m_pauseCount > 0)
        --m_pauseCount;
    return m_pauseCount == 0;
}

void CMacroRecorder::RecordTypedChar(QStringView character)
{
    if (IsPaused() || character.isEmpty())
        return;
    switch (character.front().unicode()) {
    case 8:
        if (!m_pendingText.isEmpty()) {
            const bool pair = m_pendingText.size() >= 2 && m_pendingText.back().isLowSurrogate()
                && m_pendingText[m_pendingText.size() - 2].isHighSurrogate();
            m_pendingText.chop(pair ? 2 : 1);
        } else {
            // The text typed before lies in the script already: replay the
            // Backspace as its keys.
            AppendScript(KeyPressLine(0x25));
            AppendScript(KeyPressLine(0x2E));
        }
        break;
    case 13:
        m_pendingText += u'\n';
        FlushTypedText();
        break;
    default:
        m_pendingText += character;
    }
}

void CMacroRecorder::FlushTypedText()
{
    // One Insert statement per typed line, its line break inside it.
    qsizetype start = 0;
    while (start < m_pendingText.size()) {
        qsizetype end = m_pendingText.indexOf(u'\n', start);
        end = end < 0 ? m_pendingText.size() : end + 1;
        m_script += u"\tInsert(%1);\n"_s.arg(
            ScriptStringLiteral(QStringView(m_pendingText).mid(start, end - start)));
        start = end;
    }
    m_pendingText.clear();
}

void CMacroRecorder::FlushIfPending()
{
    if (!m_pendingText.isEmpty())
        FlushTypedText();
}

void CMacroRecorder::AppendScript(const QString& line)
{
    if (IsPaused())
        return;
    FlushIfPending();
    m_script += line;
}

qint64 CMacroRecorder::FlushAndGetLength()
{
    FlushIfPending();
    if (m_script.isEmpty() && IsNested() && Active() == this) {
        // An empty nested context ends with the edit that found it empty.
        // Nothing of this object may be touched after the pop. The edit now
        // belongs to the recording below, so the mark is that one's: an
        // undo of the edit cuts that script back to it, not to nothing.
        CMacroRecorder* below = m_previous;
        EndActive();
        below->FlushIfPending();
        return below->Mark();
    }
    return Mark();
}

qint64 CMacroRecorder::Mark() const
{
    return (m_serial << 32) | qint64(m_script.size());
}

void CMacroRecorder::TruncateScript(qint64 mark)
{
    // An edit marked by another recording (an earlier one, or the one
    // below a nested context) says nothing about this script.
    const qint64 length = mark & 0xFFFFFFFF;
    if (mark >> 32 != m_serial || length > m_script.size())
        return;
    // Text typed since the undone edit belongs to it.
    m_pendingText.clear();
    m_script.truncate(length);
}
