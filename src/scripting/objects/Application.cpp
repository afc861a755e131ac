/*
 * Gives scripts their view of the running program by mapping script names and numbers onto methods
 * that keep no state in the object. Requests about document kinds travel to the main window as
 * messages that carry addresses of local values, which works because the sender waits for the
 * answer. The on/off switches for script-defined kinds live in a map file, which is consulted
 * before a kind is defined. Colour calls move to the user-interface thread, while hashing, address
 * conversion and environment access run on the calling thread.
 */
#include "scripting/objects/Application.h"

#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/NamedFolders.h"
#include "base/Product.h"
#include "base/ScriptArguments.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/TemplateKinds.h"
#include "languages/ColorClassTable.h"
#include "platform/MessageHub.h"
#include "scripthost/ScriptCache.h"
#include "scripting/objects/DocumentTemplate.h"
#include "scripting/objects/List.h"
#include "scripting/objects/MapFile.h"
#include "scripting/objects/MapFileStore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QtEndian>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXApplication::classCXApplication { "CXApplication", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXApplication> };
static const RegisterRuntimeClass registerApplication(CXApplication::classCXApplication);

namespace {

// Where the kinds scripts define are switched on or off, by kind name.
constexpr QStringView ActiveFileTypesMap = u"ActiveFileTypes.map";

// Runs the work on the user-interface thread (the colour classes live
// there), waiting for it when called from a script's worker thread.
template <class F> void OnUiThread(F&& work)
{
    // A blocking queued call to the thread that is already running would wait for itself forever,
    // so on the user-interface thread the work runs directly. It also runs directly when no
    // application object exists to receive the call. Because the other path blocks until the work
    // is done, callers may capture their locals by reference.
    if (MessageHub::Instance().IsUiThread() || !qApp)
        work();
    else
        QMetaObject::invokeMethod(qApp, std::forward<F>(work), Qt::BlockingQueuedConnection);
}

// Red sits in the lowest byte of a ColorRef, so the bytes are written from low to high: 0x00336699
// gives "#996633". Each part is padded to two digits, which keeps the text at the seven characters
// SetColorStyle demands.
QString ColorText(ColorRef color)
{
    return u"#%1%2%3"_s.arg(color & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((color >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((color >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace

// The members built so far, each under its documented number; the numbers
// between belong to members that are not offered yet.
const MemberTable& CXApplication::DispatchMembers() const
{
    using A = CXApplication;
    // Built once, on the first call, and shared by all instances. The numbers are explicit, so an
    // entry can move within the list without changing its number. Two names, addCreateCustomType
    // and addNewMenuDialogItem, run the same method under different numbers.
    static const MemberTable table {
        ReadOnlyProperty<&A::GetType>(u"type").Id(1),
        ReadOnlyProperty<&A::GetPath>(u"path").Id(2),
        ReadOnlyProperty<&A::GetShuttingDown>(u"shuttingDown").Id(13),
        ReadOnlyProperty<&A::GetMode>(u"mode").Id(18),
        Property<&A::GetName, &A::SetName>(u"name").Id(19),
        ReadOnlyProperty<&A::GetProjectLoading>(u"projectLoading").Id(20),
        Method<&A::AddCreateCustomType>(u"addCreateCustomType").Id(26),
        Method<&A::AddCreateCustomType>(u"addNewMenuDialogItem").Id(29),
        Method<&A::GetDocumentTemplate>(u"getDocumentTemplate").Id(30),
        Method<&A::GetDocumentTemplateList>(u"getDocumentTemplateList").Id(35),
        Method<&A::Hash>(u"hash").Id(55),
        Method<&A::GetColorStyle>(u"getColorStyle").Id(66),
        Method<&A::SetColorStyle>(u"setColorStyle").Id(67),
        Method<&A::GetNetAddress>(u"getNetAddress").Id(72),
        Method<&A::CreateDocumentType>(u"createDocumentType").Id(89),
        Method<&A::InsertMacroLibraryCode>(u"insertMacroLibraryCode").Id(97),
        Method<&A::InsertMacroCode>(u"insertMacroCode").Id(98),
        Method<&A::PauseResumeMacroRecord>(u"pauseResumeMacroRecord").Id(99),
        Method<&A::StartMacroRecord>(u"startMacroRecord").Id(100),
        Method<&A::EndMacroRecord>(u"endMacroRecord").Id(101),
        Method<&A::DoNotRecordDoCommand>(u"doNotRecordDoCommand").Id(102),
        Method<&A::InMacroRecord>(u"inMacroRecord").Id(103),
        Method<&A::MacroRecordPaused>(u"macroRecordPaused").Id(104),
        Method<&A::CreateRecordMacroContext>(u"createRecordMacroContext").Id(105),
        Method<&A::GetEnvironmentVariable>(u"getEnvironmentVariable").Id(91),
        Method<&A::SetEnvironmentVariable>(u"setEnvironmentVariable").Id(92),
        Method<&A::DefineFileGroup>(u"defineFileGroup").Id(111),
        Method<&A::ExpandNamedDirectoryPath>(u"expandNamedDirectoryPath").Id(115),
        Method<&A::NewInfoPanel>(u"newInfoPanel").Id(84),
        Method<&A::GetInfoPanel>(u"getInfoPanel").Id(86),
        Method<&A::GetPropertyTree>(u"getPropertyTree").Id(94),
        // Commands, key bindings and smart keys.
        Method<&A::GetHotkeyList>(u"getHotkeyList").Id(22),
        Method<&A::RegisterAccelerator>(u"registerAccelerator").Id(37),
        Method<&A::GetHotkey>(u"getHotkey").Id(44),
        Method<&A::UpdateAccelerators>(u"updateAccelerators").Id(45),
        Method<&A::RegisterSmartKeyHandler>(u"registerSmartKeyHandler").Id(68),
        Method<&A::SendCommand>(u"sendCommand").Id(79),
        Method<&A::BackupAll>(u"backupAll").Id(40),
        Method<&A::AutoSave>(u"autoSave").Id(41),
        Method<&A::ShowHelp>(u"showHelp").Id(47),
        Method<&A::ReleaseFileLocks>(u"releaseFileLocks").Id(77),
        Method<&A::AcquireFileLocks>(u"acquireFileLocks").Id(78),
    };
    return table;
}

// The full path of the executable, file name included, not just its folder.
QString CXApplication::GetPath() const
{
    return QCoreApplication::applicationFilePath();
}

bool CXApplication::GetShuttingDown() const
{
    return IsScriptingStopped();
}

// A script's assignment to the name is accepted but changes nothing, because the setter is empty.
QString CXApplication::GetName() const
{
    return ProductName.toString();
}

// The main window is told of the kind even when the map of switches is not available; only the
// switch entry is then left out.
void CXApplication::AddCreateCustomType(QString name, QString createScript)
{
    SendMainFrameMessage(WM_IDE_ADD_CUSTOM_FILE_TYPE, WParam(&name), LParam(&createScript));
    // A new kind starts switched on; one the user switched off stays off.
    const DispatchRef<CXMapFile> switches = GetMapFile(false, ActiveFileTypesMap.toString(), true);
    Variant state;
    // The lookup reports whether an entry exists, not whether it is on, so a stored false counts
    // as present and is not overwritten.
    if (switches && !name.isEmpty() && !switches->LookupValue(name, state))
        switches->SetBool(name, true);
}

Variant CXApplication::GetDocumentTemplate(QString fileType)
{
    const CEditorMultiDocTemplate* found = CXDocumentTemplate::FindTemplate(fileType);
    return found ? CXDocumentTemplate::ObjectFor(*found) : Variant();
}

// The main window is asked for index 0, 1, 2 and so on until it answers null, so its templates
// must be numbered without gaps. Without a main window the first answer is already null, and the
// script receives an empty list rather than an empty value.
Variant CXApplication::GetDocumentTemplateList()
{
    DispatchRef<CXList> list(new CXList);
    for (WParam index = 0;; ++index) {
        const auto* found = reinterpret_cast<const CEditorMultiDocTemplate*>(
            SendMainFrameMessage(WM_IDE_FIND_DOC_TEMPLATE, index, 0));
        if (!found)
            break;
        list->AddTailVariant(CXDocumentTemplate::ObjectFor(*found));
    }
    return Variant(DispatchPtr(list));
}

Variant CXApplication::CreateDocumentType(QString typeName, QString documentName, QString filterName,
    QString filter, Variant baseKind, Variant templateName, Variant flag, Variant eventFolder)
{
    // Both argument checks come before any switch is written or message sent, so a call that
    // throws leaves no half-defined kind behind. The duplicate check goes by the extension, not by
    // the type name.
    if (CXDocumentTemplate::FindTemplate(filter))
        ThrowScriptError(u"A document template for of "_s + filter + u" type has already been defined.\n"_s
            + u"You must choose another type for this file type when calling Application.createDocumentType()."_s);
    const DispatchRef<CXMapFile> switches = GetMapFile(false, ActiveFileTypesMap.toString(), true);
    // An empty filter is allowed and defines a kind without an extension; "txt" is refused where
    // ".txt" passes.
    if (!filter.isEmpty() && !filter.startsWith(u'.'))
        ThrowScriptError(u"Invalid filter parameter in call to "_s + u"Application.createDocumentType()."_s
            + u" A filter must start with a '.'"_s);

    CDocTypeDefinition definition;
    definition.kindName = typeName;
    definition.documentName = documentName;
    definition.filterName = filterName;
    definition.filterExtension = filter;
    // Optional arguments fall back here: the definition name and the event folder take the type
    // name, and the kind is offered in File New unless the flag says otherwise.
    definition.baseKind = VariantToString(baseKind);
    definition.definitionName = VariantToString(templateName, typeName);
    definition.offerInFileNew = VariantToBool(flag, true) ? 1 : 0;
    definition.folderName = VariantToString(eventFolder, typeName);

    Variant state;
    // This must be read before the entry is added below: it records whether the kind was known
    // before this call. A new kind therefore counts as not listed and goes on to be defined, as
    // does any kind when there is no map.
    const bool listed = switches && switches->LookupValue(typeName, state);
    if (!listed && switches && !typeName.isEmpty())
        switches->SetBool(typeName, true);
    if (listed && !VariantToBool(state, true)) {
        // Switched off: the extension still names the kind, so that opening
        // such a file can offer to switch it on; nothing is defined.
        if (!filter.isEmpty())
            SendMainFrameMessage(WM_IDE_DEFINE_DOCUMENT_TYPE, 1, LParam(&definition));
    } else {
        SendMainFrameMessage(WM_IDE_DEFINE_DOCUMENT_TYPE, 0, LParam(&definition));
    }
    // The script receives a template object in every case, even for a kind that is switched off
    // and was not defined.
    return Variant(DispatchPtr(new CXDocumentTemplate(filter, typeName)));
}

// Sends the same request as a document type but leaves the kind name unset and keeps the group out
// of File New. No switch is looked up or stored for it.
void CXApplication::DefineFileGroup(QString filterName, QString filter)
{
    CDocTypeDefinition definition;
    definition.filterName = std::move(filterName);
    definition.filterExtension = std::move(filter);
    definition.offerInFileNew = 0;
    SendMainFrameMessage(WM_IDE_DEFINE_DOCUMENT_TYPE, 0, LParam(&definition));
}

// Folds the MD5 digest of the UTF-8 text to half its length: the 16 bytes are read as four
// little-endian words, and the first pair and the second pair are each combined by exclusive or.
// For "abc" the words 98500190 and B04FD23C give 281FD3AC, the other two give 0F4077FE, and the
// result is "281FD3AC0F4077FE". The zero padding keeps it at 16 digits, and the fixed byte order
// makes it the same on every machine.
QString CXApplication::Hash(QString text)
{
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5);
    quint32 words[4] = {};
    for (int i = 0; i < 4; ++i)
        words[i] = qFromLittleEndian<quint32>(digest.constData() + 4 * i);
    return u"%1%2"_s.arg(words[0] ^ words[1], 8, 16, QLatin1Char('0'))
        .arg(words[2] ^ words[3], 8, 16, QLatin1Char('0'))
        .toUpper();
}

// An unknown class name gives an empty text, which cannot be confused with a colour because those
// start with "#".
QString CXApplication::GetColorStyle(QString className)
{
    QString text;
    OnUiThread([&] {
        if (const CColorClass* colorClass = ColorClassTable().FindColorClass(className))
            text = ColorText(colorClass->m_color);
    });
    return text;
}

// Returns the colour that was replaced, in the form GetColorStyle uses. The result is empty, and
// nothing changes, when the text is not seven characters starting with "#" or the class is
// unknown.
QString CXApplication::SetColorStyle(QString className, QString color)
{
    QString old;
    if (color.size() != 7 || !color.startsWith(u'#'))
        return old;
    int parts[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        // The pairs start at characters 1, 3 and 5. A pair that is not a number counts as 0
        // instead of refusing the whole colour, so "#12GG34" sets 12, 00, 34.
        parts[i] = color.mid(1 + 2 * i, 2).toInt(&ok, 16);
        if (!ok)
            parts[i] = 0;
    }
    OnUiThread([&] {
        CColorClass* colorClass = ColorClassTable().FindColorClass(className);
        if (!colorClass)
            return;
        old = ColorText(colorClass->m_color);
        // The current and the pending colour are set together so that they agree; the old value
        // has to be taken before this.
        colorClass->m_color = colorClass->m_pendingColor = MakeColorRef(parts[0], parts[1], parts[2]);
    });
    return old;
}

QString CXApplication::GetNetAddress(QString dotted)
{
    quint64 total = 0;
    for (const QString& part : dotted.split(u'.')) {
        // Like atoi: leading blanks and a sign, then the digits up to the first other character.
        const QString trimmed = part.trimmed();
        qsizetype end = 0;
        if (end < trimmed.size() && (trimmed[end] == u'-' || trimmed[end] == u'+'))
            ++end;
        while (end < trimmed.size() && trimmed[end].isDigit())
            ++end;
        // Widening through a signed type lets a negative part subtract: "10.-1" gives 9999. A part
        // too large for an int converts to 0.
        total = total * 1000 + quint64(qint64(trimmed.left(end).toInt()));
    }
    return QString::number(total);
}

// An unset variable gives an empty value, while one that is set to nothing gives an empty text, so
// scripts can tell the two apart.
Variant CXApplication::GetEnvironmentVariable(QString name)
{
    const QByteArray key = name.toLocal8Bit();
    if (name.isEmpty() || !qEnvironmentVariableIsSet(key.constData()))
        return {};
    return Variant(qEnvironmentVariable(key.constData()));
}

Variant CXApplication::SetEnvironmentVariable(QString name, QString value)
{
    // In the environment "=" separates a name from its value, so it cannot be part of a name.
    if (name.isEmpty() || name.contains(u'='))
        return {};
    const QByteArray key = name.toLocal8Bit();
    // Read before the write replaces it. A variable that was not set before yields an empty text
    // here, whereas a refused or failed change returns an empty value.
    const QString previous = qEnvironmentVariable(key.constData());
    if (!qputenv(key.constData(), value.toLocal8Bit()))
        return {};
    return Variant(previous);
}

QString CXApplication::ExpandNamedDirectoryPath(QString path)
{
    return ExpandFolderAlias(path, false);
}
