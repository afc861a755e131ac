#pragma once

#include <QIcon>
#include <QString>

class QWidget;

// The pictures of the workspace trees' items, numbered as the trees' image
// strip numbers them; file kinds between the folder pictures.
enum TreeImage {
    FolderImage = 0,
    TextFileImage = 2,
    ScriptFileImage = 3,
    PlainFileImage = 4,
    PageFileImage = 5,
    LinkFileImage = 6,
    PictureFileImage = 7,
    ProjectDocumentImage = 8,
    LinkedFolderImage = 9,
    DebugScriptImage = 19,
};

// A file's picture in the file trees and its label: the name after the last
// '/' or '\', without the extension for scripts, texts, pages, links and
// project documents. The kind lists compare letter case ("x.JS" is a plain
// file); single extensions do not. Keeps no state: any thread.
int FileLabelAndImage(const QString& path, QString& label);

// The icon of a tree picture, from the icon theme with the style's as fallback.
QIcon TreeImageIcon(int image, const QWidget& widget);
