#include "scripthost/cal/CalOutput.h"

#include "scripthost/cal/CalMessages.h"
#include "scripthost/cal/CalTokens.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int LineBreakCode = CalCode(CalToken::LineBreak);
constexpr int FlushCode = CalCode(CalToken::Flush);
constexpr int IndentationCode = CalCode(CalToken::Indent);
// Earlier lines are settled in batches: one pass over many short lines costs
// far less than one per line.
constexpr std::size_t SettleAfterPieces = 256;

bool IsBlankOrControl(QChar c) noexcept
{
    return c == u' ' || c == u'\t' || c.unicode() < 0x20;
}

// Appends the line with its indentation: spaces in front for a positive
// amount, up to that many leading blanks taken away for a negative one.
void AppendIndented(QString& out, QStringView line, int amount)
{
    if (amount > 0) {
        out.append(QString(amount, u' '));
    } else {
        qsizetype removed = 0;
        while (
            removed < -amount && removed < line.size() && (line[removed] == u' ' || line[removed] == u'\t'))
            ++removed;
        line = line.mid(removed);
    }
    out.append(line);
}

// The number a text begins with; 0 when it holds none or one beyond 64 bits.
qint64 LeadingNumber(QStringView text)
{
    return text.trimmed().toLongLong();
}

QString TooFarIndented(qint64 amount)
{
    return CalIndentationTooLarge.toString().arg(amount).arg(CCALOutput::MaxIndentation);
}

bool WithinLimit(qint64 amount)
{
    return amount >= -CCALOutput::MaxIndentation && amount <= CCALOutput::MaxIndentation;
}

} // namespace

CCALOutput::CCALOutput(QString name, int flags, std::unique_ptr<ICalEditorTarget> editor)
    : m_name(std::move(name))
    , m_flags(flags)
    , m_lineEnd(LineEnd())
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

std::optional<QString> CCALOutput::Append(const QString& text, int code)
{
    switch (code) {
    case CalCode(CalToken::Trim):
        TrimLastPiece(text);
        return std::nullopt;
    case IndentationCode: {
        if (m_indentation.empty())
            return std::nullopt;
        Indentation& entry = m_indentation.back();
        const bool relative = text.startsWith(u'+') || text.startsWith(u'-');
        const qint64 number = LeadingNumber(relative ? QStringView(text).mid(1) : QStringView(text));
        // Each part within the limit, so that their sum cannot run over.
        if (!WithinLimit(number))
            return TooFarIndented(number);
        const qint64 amount = !relative ? number
            : text.startsWith(u'+')     ? entry.amount + number
                                        : entry.amount - number;
        if (!WithinLimit(amount))
            return TooFarIndented(amount);
        entry = { amount, relative };
        return std::nullopt;
    }
    case CalCode(CalToken::InvocationEnd):
        if (!m_indentation.empty())
            m_indentation.pop_back();
        return std::nullopt;
    case CalCode(CalToken::InvocationStart):
        m_indentation.push_back({ text.size(), true });
        return std::nullopt;
    default:
        return AddPiece(text, code);
    }
}

qint64 CCALOutput::CurrentIndentation() const
{
    qint64 amount = 0;
    for (auto entry = m_indentation.rbegin(); entry != m_indentation.rend(); ++entry) {
        amount += entry->amount;
        if (!entry->relative)
            break;
    }
    return amount;
}

std::optional<QString> CCALOutput::AddPiece(const QString& text, int code)
{
    if (m_afterLineEnd) {
        // Calls within calls add up the texts before them.
        const qint64 indentation = CurrentIndentation();
        if (!WithinLimit(indentation))
            return TooFarIndented(indentation);
        m_pieces.push_back({ m_text.size(), 0, static_cast<int>(indentation), IndentationCode });
    }
    if (m_lineBlank && !std::all_of(text.begin(), text.end(), IsBlankOrControl))
        m_lineBlank = false;
    if (MarksCommandLine(code))
        m_lineHasCommand = true;
    m_afterLineEnd = code == LineBreakCode;
    m_pieces.push_back({ m_text.size(), text.size(), 0, code });
    m_text.append(text);
    if (code != LineBreakCode && code != FlushCode)
        return std::nullopt;
    if (m_lineBlank && m_lineHasCommand) {
        // A line of nothing but commands vanishes, line break and all.
        RemoveLastPiece();
        while (!m_pieces.empty() && m_pieces.back().code != LineBreakCode)
            RemoveLastPiece();
    } else if (m_editor) {
        SendToEditor();
    } else if (code == LineBreakCode && m_pieces.size() >= SettleAfterPieces) {
        SettleEarlierLines();
    }
    m_lineBlank = true;
    m_lineHasCommand = false;
    return std::nullopt;
}

// The end of the last piece's text: the given ending, or with none one
// trailing blank or tab.
void CCALOutput::TrimLastPiece(const QString& text)
{
    if (m_pieces.empty())
        return;
    Piece& last = m_pieces.back();
    const QStringView lastText = QStringView(m_text).mid(last.start, last.length);
    qsizetype cut = 0;
    if (!text.isEmpty() && lastText.endsWith(text))
        cut = text.size();
    else if (text.isEmpty() && (lastText.endsWith(u' ') || lastText.endsWith(u'\t')))
        cut = 1;
    last.length -= cut;
    m_text.chop(cut);
}

void CCALOutput::RemoveLastPiece()
{
    m_text.truncate(m_pieces.back().start);
    m_pieces.pop_back();
}

// Renders the lines before the one just ended into m_settled and drops
// their pieces.
void CCALOutput::SettleEarlierLines()
{
    const auto lastEnd = std::find_if(std::next(m_pieces.rbegin()), m_pieces.rend(),
        [](const Piece& piece) { return piece.code == LineBreakCode; });
    if (lastEnd == m_pieces.rend())
        return;
    const auto count = static_cast<std::size_t>(m_pieces.rend() - lastEnd);
    RenderPieces(count, m_settled);
    const qsizetype settledText = m_pieces[count - 1].start + m_pieces[count - 1].length;
    m_pieces.erase(m_pieces.begin(), m_pieces.begin() + static_cast<std::ptrdiff_t>(count));
    for (Piece& piece : m_pieces)
        piece.start -= settledText;
    m_text.remove(0, settledText);
}

void CCALOutput::SendToEditor()
{
    const QString text = Render(u"\r\n"_s);
    m_settled = {};
    m_pieces.clear();
    m_text.clear();
    if (!text.isEmpty())
        m_editor->AppendText(text);
}

// A line's pieces have their texts side by side, so each line is one view
// of m_text; a line-end piece loses its last character (the line feed).
void CCALOutput::RenderPieces(std::size_t count, Lines& lines) const
{
    qsizetype lineStart = 0;
    int amount = 0;
    for (std::size_t index = 0; index < count; ++index) {
        const Piece& piece = m_pieces[index];
        if (piece.code == IndentationCode) {
            amount += piece.amount;
        } else if (piece.code == LineBreakCode) {
            const qsizetype lineEndAt = piece.start + piece.length;
            const qsizetype length = lineEndAt - lineStart;
            AppendIndented(
                lines.text, QStringView(m_text).mid(lineStart, length > 0 ? length - 1 : 0), amount);
            lines.ends.push_back(lines.text.size());
            lines.text.append(m_lineEnd);
            lineStart = lineEndAt;
            amount = 0;
        }
    }
    const qsizetype textEnd = count == 0 ? 0 : m_pieces[count - 1].start + m_pieces[count - 1].length;
    if (lineStart < textEnd)
        AppendIndented(lines.text, QStringView(m_text).mid(lineStart, textEnd - lineStart), amount);
}

void CCALOutput::Lines::AppendTo(QString& out, qsizetype ownLineEndSize, const QString& lineEnd) const
{
    qsizetype from = 0;
    for (const qsizetype end : ends) {
        out.append(QStringView(text).mid(from, end - from));
        out.append(lineEnd);
        from = end + ownLineEndSize;
    }
    out.append(QStringView(text).mid(from));
}

QString CCALOutput::Render(const QString& lineEnd) const
{
    Lines pending;
    RenderPieces(m_pieces.size(), pending);
    if (lineEnd == m_lineEnd)
        return m_settled.text + pending.text;
    QString out;
    out.reserve(m_settled.text.size() + pending.text.size()
        + (qsizetype(m_settled.ends.size() + pending.ends.size())) * (lineEnd.size() - m_lineEnd.size()));
    m_settled.AppendTo(out, m_lineEnd.size(), lineEnd);
    pending.AppendTo(out, m_lineEnd.size(), lineEnd);
    return out;
}

std::optional<QString> CCALOutput::WriteFile() const
{
    if (m_failed)
        return CalNotWrittenAfterFailure.toString().arg(m_name);
    // The settled lines already end as the file's do: no copy of the whole text.
    Lines pending;
    RenderPieces(m_pieces.size(), pending);
    QByteArray bytes = m_settled.text.toUtf8();
    bytes += pending.text.toUtf8();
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
