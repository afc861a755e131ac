/*
 * Runs the hunspell command-line tool over a text to get the unknown words that the engine's own
 * answers are compared with, and tells whether the dictionary for it is installed.
 */
#include "HunspellPeer.h"

#include "spelling/SpellDictionaries.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

QStringList HunspellUnknownWords(const QByteArray& text)
{
    const std::optional<QByteArray> output = testsupport::RunTool(u"hunspell"_s,
        { u"-d"_s, SystemDictionaryFolder() + u"/en_US"_s, u"-i"_s, u"UTF-8"_s, u"-p"_s, u"/dev/null"_s,
            u"-l"_s },
        text);
    EXPECT_TRUE(output.has_value()) << "hunspell could not be run (scripts/install-deps installs it)";
    // After a failed run the list is empty, and the failure is already recorded above.
    return output ? QString::fromUtf8(*output).split(u'\n', Qt::SkipEmptyParts) : QStringList();
}

bool HasEnglishDictionary()
{
    return QFileInfo::exists(SystemDictionaryFolder() + u"/en_US.aff"_s);
}
