/*
 * Keeps one program-wide text of extra class paths behind a mutex and converts it to and from a
 * list. Loading fills it from the profile; storing sets it first and then writes the profile.
 * WithExtraClassPaths reads the current text each time it extends a caller's list.
 */
#include "java/classes/ExtraClassPaths.h"

#include "platform/Profile.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex g_lock;
QString g_extraClassPaths;

} // namespace

QStringList SplitClassPaths(const QString& text)
{
    return text.split(u';', Qt::SkipEmptyParts);
}

QString JoinClassPaths(const QStringList& entries)
{
    QString text;
    for (QString entry : entries) {
        if (entry.endsWith(u'\\') || entry.endsWith(u'/'))
            entry.chop(1);
        text += entry + u';';
    }
    return text;
}

QString ExtraClassPaths()
{
    QMutexLocker locker(&g_lock);
    return g_extraClassPaths;
}

void SetExtraClassPaths(const QString& text)
{
    QMutexLocker locker(&g_lock);
    g_extraClassPaths = text;
}

QStringList WithExtraClassPaths(QStringList classPaths)
{
    // ExtraClassPaths returns a copy made under the lock, so the loop runs without holding it.
    for (const QString& extra : SplitClassPaths(ExtraClassPaths())) {
        if (!classPaths.contains(extra))
            classPaths << extra;
    }
    return classPaths;
}

void LoadExtraClassPaths(const platform::Profile& profile)
{
    SetExtraClassPaths(profile.GetString(u"Java", u"ExtraClassPaths"));
}

void StoreExtraClassPaths(platform::Profile& profile, const QString& text)
{
    SetExtraClassPaths(text);
    profile.WriteString(u"Java", u"ExtraClassPaths", text);
}
