#pragma once

#include <QString>
#include <QStringView>
#include <span>

class QWidget;

namespace platform {
class Profile;
}

// The JDK tools whose path and options the user configures, and the
// openers of their dialogs and of the additional class paths. The values
// live in the profile's [Java] section: <key>ToolPath, <key>ToolOptions,
// <key>ToolParameters (the program's own, for the tools that run one) and
// ExtraClassPaths; JavaHelpFolder names the folder of the tools' help pages
// (empty: no help). UI thread only.
struct CJavaTool {
    QStringView key; // "Compile"
    QStringView title; // the dialog's caption
    QStringView program; // the tool in the JDK's bin folder
    bool runsProgram; // asks for the Java program's own parameters too
};
std::span<const CJavaTool> JavaTools();

// The configured path, by default the tool in the JDK's bin folder (the
// bare program name when no JDK is found), and the custom options.
QString JavaToolPath(const platform::Profile& profile, const CJavaTool& tool);
QString JavaToolOptions(const platform::Profile& profile, const CJavaTool& tool);
// The program's parameters of a tool that runs one, its lines joined by
// blanks so that each line gives further arguments.
QString JavaToolParameters(const platform::Profile& profile, const CJavaTool& tool);
// The tool of the key ("Compile", "Run", "Debug"); null for another key.
const CJavaTool* FindJavaTool(QStringView key);

// Shows the tool's dialog with its path, options and program parameters;
// after Continue a changed path, the options and the parameters are stored.
// True after Continue.
bool ConfigureJavaTool(QWidget* owner, platform::Profile& profile, const CJavaTool& tool);

// Shows "Classpaths" with the additional class paths; OK stores the list
// for the class lookups and in the profile. True after OK.
bool EditExtraClassPaths(QWidget* owner, platform::Profile& profile);
