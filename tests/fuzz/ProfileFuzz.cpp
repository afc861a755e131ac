// Profiles (the settings file, master.ini, other .ini files): parse, read
// every key, and write one. An unchanged profile serialises to the bytes it
// was read from; a written key reads back after a new parse.

#include "FuzzTarget.h"
#include "platform/Profile.h"

using namespace platform;
using namespace Qt::StringLiterals;

TAVELIN_FUZZ_TARGET(profile)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    Profile profile;
    profile.Parse(bytes);
    FuzzCheck(profile.Serialize() == bytes, "an unchanged profile does not serialise to its bytes");
    for (const QString& section : profile.Sections()) {
        for (const QString& key : profile.Keys(section)) {
            profile.GetString(section, key);
            profile.GetInt(section, key, 7);
            profile.GetBinary(section, key);
        }
    }
    if (profile.WriteString(u"Fuzz Section"_s, u"Written Key"_s, u"value \u00e9"_s)) {
        Profile reread;
        reread.Parse(profile.Serialize());
        FuzzCheck(reread.GetString(u"fuzz section"_s, u"written key"_s) == u"value \u00e9"_s,
            "a written key does not read back");
    }
}
