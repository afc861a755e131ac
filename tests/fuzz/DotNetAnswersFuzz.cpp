// The lines the .NET type information helper answers a "members" request
// with, as C# completion reads them: the first line names the type and the
// member asked about, the others are the answer.

#include "FuzzTarget.h"
#include "languages/csharp/DotNetAnswers.h"

#include <QByteArray>

TAVELIN_FUZZ_TARGET(dotnet_answers)
{
    QList<QByteArray> lines = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\n');
    const QString asked = QString::fromUtf8(lines.takeFirst());
    for (const unsigned include : { 0x0FFFu, 0x0004u, 0x0020u }) {
        const CSharpMemberFilter filter { include, include == 0x0004u ? 0x0020u : 0u, true, true, true, false,
            false };
        std::vector<DotNetMember> members;
        AppendAnsweredMembers(lines, asked, filter, members);
        FuzzCheck(members.size() <= std::size_t(lines.size()), "an answer line lists at most one member");
        for (const DotNetMember& member : members)
            FuzzCheck(member.attributes == 0x04 || (member.attributes & include) != 0,
                "a listed member passes the masks");
    }
    AnsweredMemberType(lines, asked);
}
