#include "java/lookup/JavaSourceText.h"

#include "platform/TextCodec.h"

#include <QFile>

namespace {

// Far beyond the largest source of the JDK itself: a file this large is no
// source a lookup should read.
constexpr qint64 MaxSourceBytes = qint64(64) << 20;

} // namespace

CJavaSourceText::CJavaSourceText(const QString& text)
    : m_bytes(text.toUtf8())
{
    m_lineStarts.push_back(0);
    for (qsizetype i = 0; i < m_bytes.size(); ++i) {
        if (m_bytes[i] == '\n')
            m_lineStarts.push_back(int(i + 1));
    }
}

QByteArray CJavaSourceText::LineBytes(int line) const
{
    if (line < 1 || line > int(m_lineStarts.size()))
        return {};
    const int start = m_lineStarts[line - 1];
    const int end = line < int(m_lineStarts.size()) ? m_lineStarts[line] : int(m_bytes.size());
    return m_bytes.mid(start, end - start);
}

int CJavaSourceText::CharacterIndex(int line, int byteColumn) const
{
    const QByteArray bytes = LineBytes(line);
    if (byteColumn <= 0 || bytes.isEmpty())
        return std::max(byteColumn, 0);
    // A column inside a character counts up to that character's start.
    return int(QString::fromUtf8(bytes.left(byteColumn)).size());
}

int CJavaSourceText::ByteColumn(int line, int characterIndex) const
{
    const QString text = QString::fromUtf8(LineBytes(line));
    if (characterIndex <= 0)
        return 0;
    return int(text.left(characterIndex).toUtf8().size());
}

std::optional<QString> ReadJavaSourceFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxSourceBytes)
        return std::nullopt;
    return platform::TextCodec::Decode(file.readAll()).text;
}

QString TokenText(const CParseToken* token)
{
    return token ? QString::fromUtf8(token->Text()) : QString();
}
