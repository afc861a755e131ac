#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

class CColorClass;
class CColorClassTable;
class CKeywordMap;

// Keyword files: plain text lists under "Data/Keywords/<language>/" of the
// Tools folder, one word per line and one file per colour class. Words may
// hold blanks (multi-word keywords); there is no comment syntax. Folder and
// file names are matched without regard to case when the exact spelling does
// not exist. UI thread only (the colour-class table is).

enum class KeywordCase { Sensitive, Insensitive };

// The longest line a keyword file holds; a longer line goes on as the next word.
constexpr int MaxKeywordLineLength = 259;

// The words of a keyword file's bytes (UTF-8, or Windows-1252 when not valid
// UTF-8): lines end at LF, CR LF or a lone CR and are split after 259
// characters; each is cut at its first control character; empty ones are
// skipped.
QStringList ReadKeywordLines(QByteArrayView bytes);

// "<tools>/Data/Keywords" and the files under it.
QString KeywordsFolder(const QString& toolsFolder);

// Loads every "*.data" file of the language's folder (in name order, without
// regard to case) into the map: each file defines the class "<language>
// <file stem>" with the text "<language>\<file stem>" and the kinds 1, 2, 4,
// 8, 16, 32, 1, ... in turn. Missing folders and unreadable files are skipped.
// Answers the number of files loaded.
int LoadKeywordClasses(QStringView language, CKeywordMap& map, KeywordCase keywordCase,
    CColorClassTable& table, const QString& toolsFolder);
// The same with the program's table and Tools folder.
int LoadKeywordClasses(QStringView language, CKeywordMap& map, KeywordCase keywordCase);

// Loads one file, given relative to the keywords folder with its extension,
// mapping each word to the class. False when the file cannot be read.
bool LoadKeywordFile(QStringView relativePath, CKeywordMap& map, CColorClass* colorClass,
    KeywordCase keywordCase, const QString& toolsFolder);

// The keyword file of a keyword class ("<keywords folder>/<class text>.data")
// when it exists, for the Syntax Colors dialog to open.
std::optional<QString> KeywordFilePath(const CColorClass& colorClass, const QString& toolsFolder);

// The keyword-context script for a word of a class: "on<word>.script" in the
// class's folder under "EventHandlers/Keywords", else "onKeywordContext.script"
// there; nothing when the class is not scriptable or neither script exists.
// The word is reduced to its letters, digits and blanks (at most 260), so no
// text of a document can lead the path elsewhere.
std::optional<QString> KeywordContextScriptPath(
    QStringView word, const CColorClass& colorClass, const QString& toolsFolder);
// Runs that script as a command script; false when there is none.
bool RunKeywordContextScript(QStringView word, const CColorClass& colorClass);
