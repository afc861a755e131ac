#include "base/Utilities.h"

#include "base/FileNames.h"
#include "base/FolderLayout.h"
#include "base/HelperPreferences.h"
#include "platform/Sync.h"
#include "platform/automation/Dispatch.h"

#include <QFile>
#include <atomic>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

std::atomic<bool> g_shutdownError { false };

platform::Guarded<TemplateTabSizeLookup>& Lookup()
{
    static platform::Guarded<TemplateTabSizeLookup> lookup;
    return lookup;
}

bool IsAsciiSpace(QChar c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

} // namespace

std::int32_t CallDispatchMethod(platform::Dispatch* object, const QString& method, const QString& argument)
{
    if (!object)
        return platform::E_POINTER;
    const std::optional<platform::DispId> id = object->GetIdOfName(method);
    if (!id)
        return platform::DISP_E_UNKNOWNNAME;
    platform::DispParams params = platform::DispParams::FromArguments({ platform::Variant(argument) });
    return object->Invoke(*id, platform::DISPATCH_METHOD, params, nullptr, nullptr);
}

void WriteLogText(const QString& text)
{
    const QString path = GetLogFilePath();
    if (path.isEmpty())
        return;
    QFile log(path);
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write(text.toUtf8());
}

void SetShutdownErrorFlag(bool set)
{
    g_shutdownError = set;
}

bool IsShutdownErrorFlagged()
{
    return g_shutdownError;
}

void SetTemplateTabSizeLookup(TemplateTabSizeLookup lookup)
{
    Lookup().Set(std::move(lookup));
}

int GetTabSizeForFile(const QString& fileName)
{
    if (fileName.isEmpty())
        return GetGlobalTabSize();
    const qsizetype dot = FindFileExtension(fileName);
    const QString extension = dot < 0 ? u"."_s : fileName.mid(dot);
    const TemplateTabSizeLookup lookup = Lookup().Get();
    const std::optional<int> tabSize = lookup ? lookup(extension) : std::nullopt;
    return tabSize && *tabSize > 0 ? *tabSize : GetGlobalTabSize();
}

bool IsBlankText(QStringView text)
{
    for (const QChar c : text) {
        if (!IsAsciiSpace(c))
            return false;
    }
    return true;
}

bool HasVisibleChars(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80 || (c.unicode() > 0x20 && c.unicode() != 0x7F))
            return true;
    }
    return false;
}

bool EndsWithBackslash(QStringView text)
{
    return !text.isEmpty() && text.back() == u'\\';
}

void SplitStringToList(const QString& text, QChar separator, QStringList& list)
{
    list.append(text.split(separator, Qt::KeepEmptyParts));
}

void SplitStringToPtrList(QStringView text, QChar separator, QList<QStringView>& list)
{
    list.append(text.split(separator, Qt::KeepEmptyParts));
}

bool MatchWildcard(QStringView text, QStringView pattern, CaseSensitivity caseSensitivity)
{
    // Characters, not UTF-16 units: '?' takes a whole surrogate pair.
    const QList<uint> chars = text.toUcs4();
    const QList<uint> wild = pattern.toUcs4();
    const auto same = [caseSensitivity](uint a, uint b) {
        return caseSensitivity == CaseSensitivity::Sensitive
            ? a == b
            : QChar::toCaseFolded(a) == QChar::toCaseFolded(b);
    };
    // Greedy matching that remembers the last star: on a mismatch the star
    // takes one more character and the rest is tried again.
    qsizetype t = 0;
    qsizetype p = 0;
    qsizetype starPattern = -1;
    qsizetype starText = 0;
    while (t < chars.size()) {
        if (p < wild.size() && wild[p] == U'*') {
            starPattern = p++;
            starText = t;
        } else if (p < wild.size() && (wild[p] == U'?' || same(wild[p], chars[t]))) {
            ++p;
            ++t;
        } else if (starPattern >= 0) {
            p = starPattern + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < wild.size() && wild[p] == U'*')
        ++p;
    return p == wild.size();
}

bool MatchesWildcard(QStringView name, QStringView pattern)
{
    return MatchWildcard(name.isEmpty() ? u"." : name, pattern, CaseSensitivity::Insensitive);
}

bool GetSystemErrorText(int errorCode, QString& result)
{
    char buffer[512] = {};
    const char* text = strerror_r(errorCode, buffer, sizeof buffer);
    const QString message = QString::fromLocal8Bit(text ? text : "");
    if (message.isEmpty())
        return !result.isEmpty();
    result = message;
    return true;
}
