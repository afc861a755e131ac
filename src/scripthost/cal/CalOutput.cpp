#include "scripthost/cal/CalOutput.h"

#include "scripthost/cal/CalTokens.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

constexpr int LineBreakCode = CalCode(CalToken::LineBreak);
constexpr int FlushCode = CalCode(CalToken::Flush);
constexpr int IndentationCode = CalCode(CalToken::Indent);

bool IsBlankOrControl(QChar c) noexcept
{
    return c == u' ' || c == u'\t' || c.unicode() < 0x20;
}

QString Indented(QString line, int amount)
{
    if (amount > 0)
        return QString(amount, u' ') + line;
    qsizetype removed = 0;
    while (removed < -amount && removed < line.size() && (line[removed] == u' ' || line[removed] == u'\t'))
        ++removed;
    return line.mid(removed);
}

int LeadingNumber(QStringView text)
{
    return text.trimmed().toInt();
}

} // namespace

CCALOutput::CCALOutput(QString name, int flags, std::unique_ptr<ICalEditorTarget> editor)
    : m_name(std::move(name))
    , m_flags(flags)
    , m_editor(std::move(editor))
{
}

CCALOutput::~CCALOutput()
{
    if (m_editor)
        SendToEditor();
}

QString CCALOutput::LineEnd() const
{
    if (m_flags & CalOutputFlag::Lf)
        return u"\n"_s;
    if (m_flags & CalOutputFlag::Cr)
        return u"\r"_s;
    return u"\r\n"_s;
}

void CCALOutput::Append(const QString& text, int code)
{
    switch (code) {
    case CalCode(CalToken::Trim): // the end of the last piece
        if (m_pieces.empty())
            return;
        if (QString& last = m_pieces.back().text; !text.isEmpty() && last.endsWith(text))
            last.chop(text.size());
        else if (text.isEmpty() && (last.endsWith(u' ') || last.endsWith(u'\t')))
            last.chop(1);
        return;
    case IndentationCode:
        if (m_indentation.empty())
            return;
        if (text.startsWith(u'+') || text.startsWith(u'-')) {
            const int change = LeadingNumber(QStringView(text).mid(1));
            m_indentation.back().amount += text.startsWith(u'+') ? change : -change;
            m_indentation.back().relative = true;
        } else {
            m_indentation.back() = { LeadingNumber(text), false };
        }
        return;
    case CalCode(CalToken::InvocationEnd):
        if (!m_indentation.empty())
            m_indentation.pop_back();
        return;
    case CalCode(CalToken::InvocationStart):
        m_indentation.push_back({ static_cast<int>(text.size()), true });
        return;
    default:
        AddPiece(text, code);
    }
}

int CCALOutput::CurrentIndentation() const
{
    int amount = 0;
    for (auto entry = m_indentation.rbegin(); entry != m_indentation.rend(); ++entry) {
        amount += entry->amount;
        if (!entry->relative)
            break;
    }
    return amount;
}

void CCALOutput::AddPiece(const QString& text, int code)
{
    if (m_lineBlank && !std::all_of(text.begin(), text.end(), IsBlankOrControl))
        m_lineBlank = false;
    if (MarksCommandLine(code))
        m_lineHasCommand = true;
    if (m_afterLineEnd)
        m_pieces.push_back({ CurrentIndentation(), QString(), IndentationCode });
    m_afterLineEnd = code == LineBreakCode;
    m_pieces.push_back({ 0, text, code });
    if (code != LineBreakCode && code != FlushCode)
        return;
    if (m_lineBlank && m_lineHasCommand) {
        // A line of nothing but commands vanishes, line break and all.
        m_pieces.pop_back();
        while (!m_pieces.empty() && m_pieces.back().code != LineBreakCode)
            m_pieces.pop_back();
    } else if (m_editor) {
        SendToEditor();
    }
    m_lineBlank = true;
    m_lineHasCommand = false;
}

void CCALOutput::SendToEditor()
{
    const QString text = Render(u"\r\n"_s);
    m_pieces.clear();
    if (!text.isEmpty())
        m_editor->AppendText(text);
}

QString CCALOutput::Render(const QString& lineEnd) const
{
    QString out;
    QString line;
    int amount = 0;
    for (const Piece& piece : m_pieces) {
        if (piece.code == IndentationCode) {
            amount += piece.amount;
        } else if (piece.code == LineBreakCode) {
            line += piece.text;
            line.chop(1);
            out += Indented(line, amount) + lineEnd;
            line.clear();
            amount = 0;
        } else {
            line += piece.text;
        }
    }
    if (!line.isEmpty())
        out += Indented(line, amount);
    return out;
}

std::optional<QString> CCALOutput::WriteFile() const
{
    const QByteArray bytes = Render(LineEnd()).toUtf8();
    const QFileInfo info(m_name);
    // A file its owner may not write is read-only to us too, even as root.
    if (info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner)))
        return u"Error: File %1 is read-only; the generated text was not written"_s.arg(m_name);
    if (m_flags & CalOutputFlag::Append) {
        QFile file(m_name);
        if (file.open(QIODevice::Append) && file.write(bytes) == bytes.size())
            return std::nullopt;
    } else {
        // Replaced whole or not at all.
        QSaveFile file(m_name);
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
            return std::nullopt;
    }
    return u"Error: File %1 cannot be opened for writing"_s.arg(m_name);
}
