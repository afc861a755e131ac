#include "tools/OutputDoc.h"

#include "documents/UndoHistory.h"
#include "platform/SaveWholeFile.h"
#include "text/TextLine.h"
#include "tools/OutputCopyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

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
    m_loadFailed = !file.open(QIODevice::ReadOnly);
    if (m_loadFailed)
        return u"Warning: The output file \"%1\" could not be read: %2"_s.arg(m_path, file.errorString());
    const platform::DecodedText decoded = platform::TextCodec::Decode(file.readAll());
    m_fileFormat = decoded.format;
    const platform::LineEndInfo lineEnds = platform::TextCodec::DetectLineEnds(decoded.text);
    if (lineEnds.first != platform::LineEnd::None)
        m_fileLineEnd = platform::TextCodec::LineEndText(lineEnds.first).toString();
    ClearText();
    AppendAtEnd(decoded.text);
    m_endedWithCr = false;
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
    QString text = PlainText();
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
    if (!on)
        return !QFileInfo::exists(m_path) || QFile::remove(m_path);
    if (IsAutoSaved())
        return true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QFile file(m_path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

QString COutputDoc::PlainText() const
{
    QString text;
    const int last = TextModel().LineCount() - 1;
    for (int i = 0; i <= last; ++i) {
        text += TextModel().GetLine(i)->Text();
        if (i < last)
            text += u'\n';
    }
    return text;
}

CTextPos COutputDoc::End() const
{
    const int last = TextModel().LineCount() - 1;
    return { last, TextModel().GetLine(last)->Length() };
}

CTextPos COutputDoc::AppendAtEnd(QStringView text)
{
    if (m_endedWithCr && text.startsWith(u'\n'))
        text = text.mid(1);
    if (text.isEmpty())
        return End();
    m_endedWithCr = text.endsWith(u'\r');
    const CTextPos start = End();
    // Output keeps its tabs whatever the tab settings say. The lines it
    // brings take their lengths as they are made; the line it went on is set here.
    const CTextPos end = TextModel().AppendRemovedText(text, AppendedLineValue::Length);
    CTextLine* first = TextModel().GetLine(start.m_line);
    first->SetClientData(quint32(first->Length()));
    SetModifiedFlag(false);
    return end;
}

bool COutputDoc::IsEmpty() const
{
    return TextModel().LineCount() == 1 && TextModel().GetLine(0)->Length() == 0;
}

void COutputDoc::ClearText()
{
    const CTextPos end = End();
    if (end.m_line > 0 || end.m_char > 0)
        TextModel().DeleteRange({ 0, 0 }, end);
    // The lines that output brought in as a run keep their memory until all
    // lines go: the one empty line left makes way for a fresh one, so that a
    // tab cleared before every command does not hold all output it ever had.
    if (IsEmpty() && !TextModel().GetLine(0)->HasMarkerList())
        ResetContents();
    TextModel().History().Clear();
    m_endedWithCr = false;
    m_folderMarks.clear();
    SetModifiedFlag(false);
}

void COutputDoc::NoteCommandFolder(const QString& folder)
{
    const int line = End().m_line;
    // Marks beyond the end belong to text that was deleted.
    while (!m_folderMarks.empty() && m_folderMarks.back().line > line)
        m_folderMarks.pop_back();
    if (folder == CommandFolderOfLine(line))
        return;
    if (!m_folderMarks.empty() && m_folderMarks.back().line == line)
        m_folderMarks.back().folder = folder;
    else
        m_folderMarks.push_back({ line, folder });
}

QString COutputDoc::CommandFolderOfLine(int line) const
{
    const auto after = std::upper_bound(m_folderMarks.begin(), m_folderMarks.end(), line,
        [](int wanted, const CFolderMark& mark) { return wanted < mark.line; });
    return after == m_folderMarks.begin() ? QString() : std::prev(after)->folder;
}
