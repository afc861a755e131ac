/*
 * Derives the names and extensions of a companion template kind from its source kind by text
 * replacement alone.
 */
#include "languages/CalTemplateKinds.h"

using namespace Qt::StringLiterals;

CalTemplateKindRecord MakeCalTemplateKindRecord(const CCalSourceKind& source)
{
    CalTemplateKindRecord record;
    record.displayName = source.fileNewName;
    // A name without " file" stays unchanged.
    record.displayName.replace(u" file"_s, u" CAL Template file"_s);
    record.typeName = source.filterExtension + u" Template"_s;
    record.typeName.remove(u'.');
    record.extension = source.filterExtension + u"-template"_s;
    record.extension2 = record.extension;
    // The default extension wins over the filter extension; "htm" becomes ".htm" through the dot
    // added below.
    record.baseExtension
        = source.defaultExtension.isEmpty() ? source.filterExtension : source.defaultExtension;
    if (!record.baseExtension.startsWith(u'.'))
        record.baseExtension.prepend(u'.');
    record.baseKindText = source.kindText;
    record.eventFolder = u"CAL Template file"_s;
    return record;
}

QString CalCompanionDirectiveChars()
{
    return u"#$\\"_s;
}
