// The single-instance request channel: a second start's command line (its
// arguments separated by NUL bytes) becomes the request text it sends, and the
// running program must read back exactly the fields that were sent. The same
// bytes are also read as a request text of their own, as a script or another
// sender may write anything on the channel.

#include "FuzzTarget.h"
#include "app/DdeCommands.h"
#include "app/IdeCommandLineInfo.h"

#include <algorithm>

namespace {

void CheckRoundTrip(const CIdeCommandLineInfo& commandLine)
{
    const std::optional<CDdeCommand> back
        = ParseDdeCommand(BuildForwardRequest(commandLine, commandLine.m_strFileName));
    FuzzCheck(back.has_value(), "a forwarded request is not one of the own commands");
    if (!back)
        return;
    FuzzCheck(back->file == commandLine.m_strFileName, "the file or script name changed on the way");
    if (commandLine.m_exec) {
        FuzzCheck(back->kind == CDdeCommand::Kind::Exec, "an exec request reads as another command");
        FuzzCheck(back->function == commandLine.m_method, "the function name changed on the way");
        FuzzCheck(back->parameter == commandLine.m_param, "the parameter changed on the way");
        FuzzCheck(back->activate == commandLine.m_activate, "the activate flag changed on the way");
        return;
    }
    FuzzCheck(back->kind == CDdeCommand::Kind::Open, "an open request reads as another command");
    const bool withRow = commandLine.m_row >= 0;
    FuzzCheck(back->row == (withRow ? commandLine.m_row : -1), "the row changed on the way");
    FuzzCheck(
        back->column == (withRow ? std::max(commandLine.m_column, 0) : -1), "the column changed on the way");
}

} // namespace

TAVELIN_FUZZ_TARGET(instance_request)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    ParseDdeCommand(text);
    QStringList arguments;
    for (const QByteArrayView argument : bytes.toByteArray().split('\0'))
        arguments << QString::fromUtf8(argument);
    CIdeCommandLineInfo commandLine;
    commandLine.ParseCommandLine(arguments);
    CheckRoundTrip(commandLine);
}
