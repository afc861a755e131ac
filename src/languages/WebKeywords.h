#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

class CColorClassTable;
class CKeywordMap;

// The keyword data of the page and script scanners, one set for the whole
// process: the keyword maps of HTML, JavaScript, VBScript, PHP, Java (for
// JSP code) and VRML (with the VRML editor's own JavaScript map), and the
// excluded-tag lists of HTML editors. The loaders fill a map only while it is
// empty, so each runs its files once however often editors ask; a missing
// folder or file leaves its map or list empty. UI thread only.

CKeywordMap& HtmlKeywordMap(); // tag names as "<TABLE", end tags, attributes, enabling entries
CKeywordMap& JavaScriptKeywordMap(); // case-sensitive
CKeywordMap& VBScriptKeywordMap(); // words as the files give them; scanners look up lower case
CKeywordMap& PhpKeywordMap(); // lower-cased when loaded
CKeywordMap& JavaKeywordMap(); // filled by the Java editor; empty until then
CKeywordMap& VrmlKeywordMap();
CKeywordMap& VrmlJavaScriptKeywordMap();

// The "html", "javascript", "vbscript" and "php" maps, the excluded-tag lists
// and the class "velocity keywords".
void LoadHtmlKeywords();
void LoadHtmlKeywords(CColorClassTable& table, const QString& toolsFolder);
void LoadJavaScriptKeywords();
void LoadVBScriptKeywords();
void LoadVrmlKeywords();
void LoadVrmlKeywords(CColorClassTable& table, const QString& toolsFolder);

// "Data/Keywords/html/ExcludedTags/open.data" and "close.data" of the Tools
// folder, each line cut at its first control character, empty lines left out.
void LoadExcludedTags(const QString& toolsFolder);
const QStringList& ExcludedOpenTags();
const QStringList& ExcludedCloseTags();
// Replaces both lists (tests and the reload of the keyword files).
void SetExcludedTags(QStringList open, QStringList close);

// The tests of an HTML editor with the tag flags of its template: with XML
// rules (flag 1) every "<!" and "<?" tag opens nothing and every end tag
// closes a level; otherwise the lists decide.
bool IsExcludedOpenTagText(QStringView text, quint32 tagFlags);
bool IsExcludedCloseTagText(QStringView text, quint32 tagFlags);
