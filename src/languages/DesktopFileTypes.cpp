#include "languages/DesktopFileTypes.h"

#include "platform/PathHelpers.h"
#include "platform/SaveWholeFile.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>

using namespace Qt::StringLiterals;
using platform::PathHelpers;

namespace {

QString FileStem(const QString& extension)
{
    return u"tavelin-"_s + extension.toLower();
}

// Neither XML 1.0 nor a desktop entry can hold control characters other
// than tab and the line breaks: they show as blanks.
QString WithoutControls(QString text)
{
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control && c != u'\t' && c != u'\n' && c != u'\r')
            c = u' ';
    }
    return text;
}

QString XmlEscaped(const QString& text)
{
    return WithoutControls(text).toHtmlEscaped();
}

// A value of a desktop entry: backslash escapes for the characters the
// format gives a meaning to, and "\s" for leading blanks, which readers
// would otherwise take away.
QString DesktopValue(const QString& text)
{
    QString escaped;
    bool leading = true;
    for (QChar c : WithoutControls(text)) {
        leading = leading && c == u' ';
        if (leading)
            escaped += u"\\s"_s;
        else if (c == u'\\')
            escaped += u"\\\\"_s;
        else if (c == u'\n')
            escaped += u"\\n"_s;
        else if (c == u'\t')
            escaped += u"\\t"_s;
        else if (c == u'\r')
            escaped += u"\\r"_s;
        else
            escaped += c;
    }
    return escaped;
}

// The program in an Exec key: quoted, with the characters that quoting
// leaves special escaped, so that a path with blanks or quotes runs as it is.
QString ExecArgument(const QString& path)
{
    QString quoted = u"\""_s;
    for (QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        // "%" starts a field code; "%%" stands for the sign itself.
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    quoted += u'"';
    // The desktop entry's own escaping applies to the whole value on top.
    return DesktopValue(quoted);
}

bool WriteWhole(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(PathHelpers::Directory(path)))
        return false;
    return bool(platform::SaveWholeFile(path, bytes));
}

} // namespace

QString ProgramMimeType(const QString& extension)
{
    return u"application/x-"_s + FileStem(extension);
}

FileTypeRegistration RegisterFileType(const CFileTypeRequest& request, const QString& dataHome)
{
    // "\\z", not "$": an extension with a final line break is no plain one.
    static const QRegularExpression plainExtension(u"^[A-Za-z0-9][A-Za-z0-9._+-]*\\z"_s);
    // A program path with a control character cannot be written down faithfully.
    const bool controlInProgram = std::any_of(request.executable.begin(), request.executable.end(),
        [](QChar c) { return c.category() == QChar::Other_Control; });
    if (!plainExtension.match(request.extension).hasMatch() || dataHome.isEmpty() || controlInProgram)
        return FileTypeRegistration::Refused;
    const QString mimeFile
        = PathHelpers::Join(dataHome, u"mime/packages/"_s + FileStem(request.extension) + u".xml"_s);
    const QString desktopFile
        = PathHelpers::Join(dataHome, u"applications/"_s + FileStem(request.extension) + u".desktop"_s);
    if (QFile::exists(mimeFile) || QFile::exists(desktopFile))
        return FileTypeRegistration::AlreadyOurs;
    const QList<QMimeType> known = QMimeDatabase().mimeTypesForFileName(u"file."_s + request.extension);
    if (!known.isEmpty())
        return FileTypeRegistration::OtherHandler;

    const QString type = ProgramMimeType(request.extension);
    const QString xml
        = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          u"<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
          u"  <mime-type type=\"%1\">\n"
          u"    <comment>%2</comment>\n"
          u"    <glob pattern=\"*.%3\"/>\n"
          u"  </mime-type>\n"
          u"</mime-info>\n"_s.arg(type, XmlEscaped(request.displayName), XmlEscaped(request.extension));
    const QString desktop = u"[Desktop Entry]\n"
                            u"Type=Application\n"
                            u"Name=%1\n"
                            u"Exec=%2 %f\n"
                            u"MimeType=%3;\n"
                            u"Icon=%4\n"
                            u"NoDisplay=true\n"_s.arg(DesktopValue(request.displayName),
                                ExecArgument(request.executable), type, DesktopValue(request.iconName));
    if (!WriteWhole(mimeFile, xml.toUtf8()) || !WriteWhole(desktopFile, desktop.toUtf8())) {
        QFile::remove(mimeFile);
        return FileTypeRegistration::Failed;
    }
    return FileTypeRegistration::Written;
}

QString UserDataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

void RefreshUserMimeDatabase(const QString& dataHome)
{
    const QString tool = QStandardPaths::findExecutable(u"update-mime-database"_s);
    if (!tool.isEmpty())
        QProcess::startDetached(tool, { PathHelpers::Join(dataHome, u"mime") });
}
