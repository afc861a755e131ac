#pragma once

#include <QString>
#include <QStringView>

class CDocument;
class CMultiDocTemplate;

// The pieces of the names Save dialogs and backups give documents never saved.

// The text before the first of the characters.
QString CutAtAny(const QString& text, QStringView characters);
// The kind's filter extension as a name's ending: cut at a pattern
// character, with its dot; empty when nothing useful is left.
QString SaveExtension(const CMultiDocTemplate* docTemplate);
// The characters at which a title stops being a name.
inline constexpr QStringView SaveNameStops = u"#%;/\\*";
// The name a Save dialog proposes for a document without a path: its title
// cut at the first character a name cannot keep, plus the kind's extension.
QString ProposedSaveName(const CDocument& document);
