/*
 * Sorts a file by its extension into a picture number and a label, and turns such numbers into
 * icons. FileLabelAndImage walks the FileKinds table from the top, and the first kind that holds
 * the extension decides both; a name that no kind takes is a plain file under its full name.
 * TreeImageIcon works apart from the table, on the number alone.
 */
#include "workspace/tree/FileLabelAndImage.h"

#include "base/FileNames.h"
#include "platform/PathHelpers.h"

#include <QStyle>
#include <QWidget>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

struct FileKind {
    std::initializer_list<QStringView> extensions; // with their dot
    Qt::CaseSensitivity letterCase;
    int image;
    bool dropsExtension;
};

// Tried from the top. Extensions match whole: a part of one (".c" of ".cgi",
// ".h" of ".html") is no kind of its own, so "main.c" and "main.h" keep
// their names apart. ".htm" and ".tif" are the short spellings of kinds in
// the lists.
const FileKind FileKinds[] = {
    { { u".script", u".vb", u".js", u".cgi", u".pl" }, Qt::CaseSensitive, ScriptFileImage, true },
    { { u".dscript" }, Qt::CaseInsensitive, DebugScriptImage, true },
    { { u".txt", u".insert" }, Qt::CaseInsensitive, TextFileImage, true },
    { { u".info", u".data" }, Qt::CaseInsensitive, PlainFileImage, true },
    { { u".html", u".htm", u".asp", u".aspx" }, Qt::CaseSensitive, PageFileImage, true },
    { { u".url" }, Qt::CaseInsensitive, LinkFileImage, true },
    { { u".iff", u".dxf", u".cgm", u".cmx", u".cdr", u".lbm", u".cut", u".eps", u".ai", u".ps", u".fpx",
          u".img", u".hgl", u".hgp", u".jpg", u".jiff", u".jpeg", u".kde", u".pdc", u".pic", u".pct", u".mac",
          u".drw", u".msp", u".psp", u".jsl", u".pfr", u".tub", u".psd", u".pbm", u".pgm", u".png", u".raw",
          u".sct", u".ct", u".rgb", u".bw", u".rgba", u".sgi", u".ras", u".tiff", u".tif", u".tga", u".gem",
          u".clp", u".emf", u".wmf", u".rle", u".bmp", u".dib", u".wpg", u".dcx", u".pcx" },
        Qt::CaseSensitive, PictureFileImage, false },
    { { u".pdoc" }, Qt::CaseInsensitive, ProjectDocumentImage, true },
};

// Compares the whole extension, dot included, in the kind's letter case: ".TXT" is a text, while
// ".PNG" finds no kind and ends as a plain file.
bool IsOfKind(const FileKind& kind, QStringView extension)
{
    for (const QStringView known : kind.extensions)
        if (extension.compare(known, kind.letterCase) == 0)
            return true;
    return false;
}

} // namespace

int FileLabelAndImage(const QString& path, QString& label)
{
    label = platform::PathHelpers::FileName(path);
    const qsizetype dot = FindFileExtension(label);
    if (dot < 0)
        return PlainFileImage;
    const QStringView extension = QStringView(label).mid(dot);
    for (const FileKind& kind : FileKinds) {
        if (IsOfKind(kind, extension)) {
            // The extension is a view into the label, so the label is cut only after the comparing
            // is done. "notes.txt" with its dot at 5 becomes "notes"; "photo.png" keeps its name.
            if (kind.dropsExtension)
                label.truncate(dot);
            return kind.image;
        }
    }
    return PlainFileImage;
}

QIcon TreeImageIcon(int image, const QWidget& widget)
{
    // Fetched first since it stands in for the file pictures that the icon theme lacks, and for
    // plain files and unknown numbers through the default case.
    const QIcon file = widget.style()->standardIcon(QStyle::SP_FileIcon);
    switch (image) {
    case FolderImage:
        return widget.style()->standardIcon(QStyle::SP_DirIcon);
    case LinkedFolderImage:
        return QIcon::fromTheme(u"folder-remote"_s, widget.style()->standardIcon(QStyle::SP_DirLinkIcon));
    case TextFileImage:
        return QIcon::fromTheme(u"text-x-generic"_s, file);
    // The two script kinds differ in number but share one icon.
    case ScriptFileImage:
    case DebugScriptImage:
        return QIcon::fromTheme(u"text-x-script"_s, file);
    case PageFileImage:
        return QIcon::fromTheme(u"text-html"_s, file);
    case LinkFileImage:
        return QIcon::fromTheme(u"emblem-symbolic-link"_s, file);
    case PictureFileImage:
        return QIcon::fromTheme(u"image-x-generic"_s, file);
    case ProjectDocumentImage:
        return QIcon::fromTheme(u"x-office-document"_s, file);
    default:
        return file;
    }
}
