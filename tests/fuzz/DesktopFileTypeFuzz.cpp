// File types on the desktop: the input is a registration request, its four
// fields (extension, display name, program, icon) separated by NUL bytes.
// What is written must be what the desktop reads back: file names without
// control characters, a MIME package that parses as XML with the name as its
// comment, and a desktop entry whose values, read as the format says, give
// the name, the icon and the program (with no stray field code).

#include "FuzzTarget.h"
#include "languages/DesktopFileTypes.h"

#include <QDir>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <map>

namespace {

// What a reader makes of the display name: control characters other than
// tab and line breaks become blanks.
QString AsRead(QString text)
{
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control && c != u'\t' && c != u'\n' && c != u'\r')
            c = u' ';
    }
    return text;
}

// A desktop entry's values, blanks around "=" dropped and escapes undone;
// nothing when a line holds a control character or is no "key=value" line.
std::optional<std::map<QString, QString>> ReadEntry(const QString& text)
{
    std::map<QString, QString> values;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        for (QChar c : line) {
            if (c.category() == QChar::Other_Control)
                return std::nullopt;
        }
        if (line.startsWith(u'['))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            return std::nullopt;
        const QString raw = line.mid(equals + 1).trimmed();
        QString value;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] != u'\\' || i + 1 == raw.size()) {
                value += raw[i];
                continue;
            }
            const QChar next = raw[++i];
            value += next == u's' ? QChar(u' ')
                : next == u'n'    ? QChar(u'\n')
                : next == u't'    ? QChar(u'\t')
                : next == u'r'    ? QChar(u'\r')
                                  : next;
        }
        values[line.left(equals).trimmed()] = value;
    }
    return values;
}

// The program of an Exec value: the quoted first word with its quoting undone;
// nothing when a "%" other than "%%" comes before the final " %f".
std::optional<QString> ExecProgram(const QString& exec)
{
    if (!exec.startsWith(u'"') || !exec.endsWith(QStringLiteral("\" %f")))
        return std::nullopt;
    const QString quoted = exec.mid(1, exec.size() - 5);
    QString program;
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        QChar c = quoted[i];
        if (c == u'%') {
            if (i + 1 == quoted.size() || quoted[i + 1] != u'%')
                return std::nullopt;
            ++i;
        } else if (c == u'\\' && i + 1 < quoted.size()) {
            c = quoted[++i];
        }
        program += c;
    }
    return program;
}

} // namespace

TAVELIN_FUZZ_TARGET(desktop_filetype)
{
    const QList<QByteArray> fields
        = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0');
    if (fields.size() != 4)
        return;
    const CFileTypeRequest request { QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1]),
        QString::fromUtf8(fields[2]), QString::fromUtf8(fields[3]) };
    QTemporaryDir home;
    if (!home.isValid() || RegisterFileType(request, home.path()) != FileTypeRegistration::Written)
        return;
    const QString stem = QStringLiteral("tavelin-") + request.extension.toLower();
    FuzzCheck(QDir(home.filePath(QStringLiteral("applications"))).entryList(QDir::Files)
            == QStringList { stem + QStringLiteral(".desktop") },
        "the desktop entry's file name is not the extension's");
    QFile package(home.filePath(QStringLiteral("mime/packages/")) + stem + QStringLiteral(".xml"));
    FuzzCheck(package.open(QIODevice::ReadOnly), "no MIME package under the extension's name");
    QXmlStreamReader xml(&package);
    QString comment;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QStringLiteral("comment"))
            comment = xml.readElementText();
    }
    FuzzCheck(!xml.hasError(), "the MIME package is not well-formed XML");
    FuzzCheck(comment == AsRead(request.displayName), "the MIME type's comment is not the name");
    QFile entryFile(home.filePath(QStringLiteral("applications/")) + stem + QStringLiteral(".desktop"));
    entryFile.open(QIODevice::ReadOnly);
    const std::optional<std::map<QString, QString>> entry = ReadEntry(QString::fromUtf8(entryFile.readAll()));
    FuzzCheck(entry.has_value(), "the desktop entry holds a line a reader cannot take");
    if (!entry)
        return;
    const auto value = [&entry](const char* key) {
        const auto it = entry->find(QString::fromLatin1(key));
        return it == entry->end() ? QString() : it->second;
    };
    FuzzCheck(value("Name") == AsRead(request.displayName), "the entry's Name is not the name");
    FuzzCheck(value("Icon") == AsRead(request.iconName), "the entry's Icon is not the icon");
    FuzzCheck(ExecProgram(value("Exec")) == request.executable, "the entry's Exec does not run the program");
}
