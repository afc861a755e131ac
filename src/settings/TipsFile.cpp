/*
 * Reads tips one at a time from an open file, going round to the start when the end is reached.
 * The caller keeps Position between runs and gives it back through Seek, and uses TimeText to
 * notice that the file was replaced.
 */
#include "settings/TipsFile.h"

#include "base/FileUtilities.h"
#include "platform/TextCodec.h"

#include <QDateTime>
#include <QFileInfo>
#include <ctime>

namespace {

bool IsTipLine(const QByteArray& line)
{
    if (line.isEmpty())
        return false;
    const char first = line.front();
    return first != '\t' && first != '\n' && first != ' ' && first != ';';
}

} // namespace

CTipsFile::CTipsFile(const QString& path)
    : m_file(path)
{
    // A directory is turned away before the open; IsOpen tells the caller whether this succeeded.
    if (!QFileInfo(path).isFile() || !m_file.open(QIODevice::ReadOnly))
        m_file.close();
}

QString CTipsFile::TimeText() const
{
    const QFileInfo info(m_file);
    QDateTime time = info.birthTime();
    // Not every file system records a birth time.
    if (!time.isValid())
        time = info.metadataChangeTime();
    const std::time_t seconds = std::time_t(time.toSecsSinceEpoch());
    char text[64] = {};
    if (!ctime_r(&seconds, text))
        return QString();
    return QString::fromLatin1(text).trimmed();
}

bool CTipsFile::Seek(qint64 offset)
{
    // The end itself is allowed: NextTip then finds no line and wraps to the start.
    return m_file.isOpen() && offset >= 0 && offset <= m_file.size() && m_file.seek(offset);
}

std::optional<QString> CTipsFile::NextTip()
{
    if (!m_file.isOpen())
        return std::nullopt;
    QByteArray line;
    bool wrapped = false;
    for (;;) {
        if (!ReadTextLine(line, MaxPiece + 1, m_file)) {
            // One pass over the whole file without a tip: there is none.
            if (wrapped || !m_file.seek(0))
                return std::nullopt;
            // Reading may have begun in the middle, so the first end of file proves nothing; only
            // the second follows a pass from offset 0.
            wrapped = true;
            continue;
        }
        if (!IsTipLine(line))
            continue;
        QString tip = platform::TextCodec::DecodeAnsi(line);
        tip.replace(u'\n', u' ').replace(u'\t', u' ');
        return tip;
    }
}
