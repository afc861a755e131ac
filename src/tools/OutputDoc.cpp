/*
 * Ties an output text to a file whose existence decides whether the text is kept on disk. LoadFile
 * reads the file and remembers its encoding and line ending, SaveIfAutoSaved writes the text back
 * with them, and SetAutoSaved creates or deletes the file. BindFile has to come first, since
 * without a path there is nothing to load, save or create. A failed load blocks later saves.
 */
#include "tools/OutputDoc.h"

#include "platform/SaveWholeFile.h"
#include "tools/OutputCopyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

const platform::RuntimeClass COutputDoc::classCOutputDoc { "COutputDoc",
    platform::RuntimeClass::NotSerializable, &CSourceDoc::classCSourceDoc,
    platform::CreateRuntimeObject<COutputDoc> };
static const platform::RegisterRuntimeClass registerOutputDoc(COutputDoc::classCOutputDoc);

void COutputDoc::SetModifiedFlag(bool modified)
{
    CDocument::SetModifiedFlag(modified);
}

bool COutputDoc::SaveModified()
{
    // A window collecting all output is saved as it stands, without a question.
    if (IsModified() && OutputCopyListShows(this))
        return Save(SaveKind::User);
    return CSourceDoc::SaveModified();
}

COutputPanelDoc::COutputPanelDoc()
{
    LeaveLiveDocuments();
    InitNewDocument();
    SetTitle(u"Output Panel"_s);
}

void COutputPanelDoc::OnCloseDocument()
{
    // The loop runs over a copy, because destroying a frame may change the document's own list.
    // The base class is not called, so the document stays for its tab.
    const std::vector<CDocumentFrame*> frames = Frames();
    for (CDocumentFrame* frame : frames)
        frame->DestroyFrame();
}

void COutputDoc::BindFile(const QString& path)
{
    m_path = path;
    if (!path.isEmpty())
        SetTitle(QFileInfo(path).completeBaseName());
}

QString COutputDoc::LoadFile()
{
    if (m_path.isEmpty() || !QFileInfo::exists(m_path))
        return {};
    QFile file(m_path);
    // Set anew at each attempt, so a later load that succeeds allows saving again.
    m_loadFailed = !file.open(QIODevice::ReadOnly);
    if (m_loadFailed)
        return u"Warning: The output file \"%1\" could not be read: %2"_s.arg(m_path, file.errorString());
    const platform::DecodedText decoded = platform::TextCodec::Decode(file.readAll());
    m_fileFormat = decoded.format;
    const platform::LineEndInfo lineEnds = platform::TextCodec::DetectLineEnds(decoded.text);
    // A file without a line break tells nothing about its line ending, so the earlier one stays,
    // "\n" at first.
    if (lineEnds.first != platform::LineEnd::None)
        m_fileLineEnd = platform::TextCodec::LineEndText(lineEnds.first).toString();
    m_output.Replace(decoded.text);
    return {};
}

bool COutputDoc::IsAutoSaved() const
{
    return !m_path.isEmpty() && QFileInfo(m_path).isFile();
}

QString COutputDoc::SaveIfAutoSaved() const
{
    if (!IsAutoSaved() || m_loadFailed)
        return {};
    QString text = m_output.PlainText();
    text.replace(u'\n', m_fileLineEnd);
    // Text the file's encoding cannot hold, or whose bytes would read back as
    // other text, moves the file to an encoding that holds it.
    const platform::EncodedText encoded = platform::TextCodec::EncodeFileFaithfully(text, m_fileFormat);
    // Written beside the file and renamed over it, so a failure never leaves
    // a half-written output file behind.
    if (const platform::FileResult saved = platform::SaveWholeFile(m_path, encoded.bytes); !saved)
        return u"Warning: The output file \"%1\" could not be saved: %2"_s.arg(m_path, saved.message);
    return {};
}

bool COutputDoc::SetAutoSaved(bool on)
{
    if (m_path.isEmpty())
        return false;
    // Switching off succeeds as well when the file is already gone.
    if (!on)
        return !QFileInfo::exists(m_path) || QFile::remove(m_path);
    if (IsAutoSaved())
        return true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QFile file(m_path);
    // NewOnly makes the open fail when something already exists at the path, so this never empties
    // an existing file.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}
