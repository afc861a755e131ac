/*
 * Plays the page's side of CExternalBridge: a request goes to Answer as JSON text, and the parsed
 * reply is checked. Requests carry the operation under "o", the object's number under "h", the
 * member's name under "n" and arguments or a new value under "a" or "v"; replies carry a value
 * under "v" or an error under "x". Number 0 is the object the bridge was built on, and other
 * objects get their numbers as they are handed out. One test runs on the real external object, the
 * other two on CEchoObject, whose behaviour is fixed here.
 */
#include "browser/ExternalBridge.h"

#include "browser/ExternalDispatch.h"
#include "platform/automation/SafeArray.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using platform::DispId;
using platform::Variant;

namespace {

// A program object with an "echo" method that gives back its one argument,
// a writable "value" property and a read-only "fixed" one.
class CEchoObject final : public platform::Dispatch {
public:
    std::optional<DispId> GetIdOfName(QStringView name) override
    {
        if (name.compare(u"echo", Qt::CaseInsensitive) == 0)
            return 1;
        if (name.compare(u"value", Qt::CaseInsensitive) == 0)
            return 2;
        if (name.compare(u"fixed", Qt::CaseInsensitive) == 0)
            return 3;
        return std::nullopt;
    }
    platform::HResult Invoke(DispId id, platform::InvokeFlags flags, platform::DispParams& params,
        Variant* result, platform::ExcepInfo* exception) override
    {
        if (id == 1) {
            if (params.Count() != 1)
                return platform::DISP_E_BADPARAMCOUNT;
            *result = params.Argument(0);
            return platform::S_OK;
        }
        // The put case has to come before the plain one: both arrive with id 2, and the flag alone
        // tells them apart.
        if (id == 2 && (flags & platform::DISPATCH_PROPERTYPUT)) {
            m_value = params.args[0];
            return platform::S_OK;
        }
        if (id == 2) {
            *result = m_value;
            return platform::S_OK;
        }
        // A refusal travels as a filled exception together with DISP_E_EXCEPTION, which the bridge
        // has to turn into the reply's "x" object.
        if (flags & platform::DISPATCH_PROPERTYPUT) {
            *exception = platform::DispatchException(u"fixed is read-only"_s).ToExcepInfo();
            return platform::DISP_E_EXCEPTION;
        }
        *result = Variant(7);
        return platform::S_OK;
    }

private:
    Variant m_value;
};

QJsonObject Ask(CExternalBridge& bridge, const QJsonObject& request)
{
    // Qt's JSON text is UTF-8 bytes while Answer takes and returns QString, hence the conversion
    // both ways. A reply that is no JSON object becomes an empty one, so a lookup in it yields an
    // undefined value.
    return QJsonDocument::fromJson(bridge.Answer(QString::fromUtf8(QJsonDocument(request).toJson())).toUtf8())
        .object();
}

} // namespace

TEST(CExternalBridge, HandsOutObjectsUnderOneNumberEach)
{
    CExternalBridge bridge(platform::DispatchPtr(CExternalDispatch::Create(BrowserVariant::Viewer)));
    const QJsonObject file = Ask(bridge, { { u"o"_s, u"get"_s }, { u"h"_s, 0 }, { u"n"_s, u"File"_s } });
    const int handle = file[u"v"_s][u"h"_s].toInt();
    // toInt gives 0 for a missing value, and 0 is also the external object's own number, so a
    // positive handle rules out both.
    EXPECT_GT(handle, 0);
    EXPECT_EQ(
        Ask(bridge, { { u"o"_s, u"get"_s }, { u"h"_s, 0 }, { u"n"_s, u"File"_s } })[u"v"_s][u"h"_s].toInt(),
        handle);
    EXPECT_NE(
        Ask(bridge, { { u"o"_s, u"get"_s }, { u"h"_s, 0 }, { u"n"_s, u"Host"_s } })[u"v"_s][u"h"_s].toInt(),
        handle);
    // A method is reported as one, so the page makes a function of it.
    EXPECT_EQ(
        Ask(bridge, { { u"o"_s, u"get"_s }, { u"h"_s, handle }, { u"n"_s, u"getDataPath"_s } })[u"m"_s], 1);
    // Unknown on the external object is an error, on another object "no such member".
    const QJsonObject unknown = Ask(bridge, { { u"o"_s, u"get"_s }, { u"h"_s, 0 }, { u"n"_s, u"host"_s } });
    EXPECT_TRUE(unknown[u"x"_s][u"d"_s].toString().contains(u"'host'"_s));
    EXPECT_EQ(
        Ask(bridge, { { u"o"_s, u"get"_s }, { u"h"_s, handle }, { u"n"_s, u"noSuchMember"_s } })[u"n"_s], 1);
    // A dropped object is gone for the page.
    const std::size_t before = bridge.HandleCount();
    Ask(bridge, { { u"o"_s, u"drop"_s }, { u"h"_s, handle } });
    EXPECT_EQ(bridge.HandleCount(), before - 1);
    EXPECT_TRUE(Ask(bridge, { { u"o"_s, u"get"_s }, { u"h"_s, handle }, { u"n"_s, u"getDataPath"_s } })
                    .contains(u"x"_s));
    // The external object itself cannot be dropped.
    Ask(bridge, { { u"o"_s, u"drop"_s }, { u"h"_s, 0 } });
    EXPECT_TRUE(Ask(bridge, { { u"o"_s, u"get"_s }, { u"h"_s, 0 }, { u"n"_s, u"XML"_s } }).contains(u"v"_s));
}

TEST(CExternalBridge, ValuesCrossBothWays)
{
    CExternalBridge bridge(platform::DispatchPtr(new CEchoObject));
    const QDateTime when = QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10, 250));
    // 4294967296 is 2 to the power 32, too large for a 32-bit integer, and has to come back as the
    // same number. The objects are special forms: "e" for an empty value, "d" for a date in
    // milliseconds, whose 250 ms would be lost if it were cut to seconds, and "h" for an object,
    // here the echo object itself under its number 0.
    const QJsonValue values[] = {
        QJsonValue(u"text with \u00e9 and \U0001F600"_s),
        QJsonValue(42),
        QJsonValue(-2.5),
        QJsonValue(4294967296.0),
        QJsonValue(true),
        QJsonValue(QJsonValue::Null),
        QJsonObject { { u"e"_s, 1 } },
        QJsonObject { { u"d"_s, double(when.toMSecsSinceEpoch()) } },
        QJsonArray { 1, u"two"_s, QJsonArray { 3 } },
        QJsonObject { { u"h"_s, 0 } },
    };
    for (const QJsonValue& value : values) {
        const QJsonObject answer = Ask(bridge,
            { { u"o"_s, u"call"_s }, { u"h"_s, 0 }, { u"n"_s, u"echo"_s },
                { u"a"_s, QJsonArray { value } } });
        EXPECT_EQ(answer[u"v"_s], value) << QJsonDocument(answer).toJson().toStdString();
    }
    // A page function cannot be handed over; the page is told so.
    const QJsonObject function = Ask(bridge,
        { { u"o"_s, u"call"_s }, { u"h"_s, 0 }, { u"n"_s, u"echo"_s },
            { u"a"_s, QJsonArray { QJsonObject { { u"f"_s, 1 } } } } });
    EXPECT_TRUE(function.contains(u"x"_s));
}

TEST(CExternalBridge, PropertiesAndErrorsReachThePage)
{
    CExternalBridge bridge(platform::DispatchPtr(new CEchoObject));
    EXPECT_EQ(
        Ask(bridge, { { u"o"_s, u"put"_s }, { u"h"_s, 0 }, { u"n"_s, u"value"_s }, { u"v"_s, u"set"_s } }),
        QJsonObject({ { u"v"_s, QJsonObject { { u"e"_s, 1 } } } }));
    EXPECT_EQ(Ask(bridge, { { u"o"_s, u"get"_s }, { u"h"_s, 0 }, { u"n"_s, u"value"_s } })[u"v"_s], u"set"_s);
    const QJsonObject refused
        = Ask(bridge, { { u"o"_s, u"put"_s }, { u"h"_s, 0 }, { u"n"_s, u"fixed"_s }, { u"v"_s, 1 } });
    // The exception's text arrives under "d" and its code under "n"; 1000 is the code expected for
    // a DispatchException made from a text alone.
    EXPECT_EQ(refused[u"x"_s][u"n"_s].toInt(), 1000);
    EXPECT_EQ(refused[u"x"_s][u"d"_s].toString(), u"fixed is read-only"_s);
    const QJsonObject badCount = Ask(
        bridge, { { u"o"_s, u"call"_s }, { u"h"_s, 0 }, { u"n"_s, u"echo"_s }, { u"a"_s, QJsonArray {} } });
    EXPECT_TRUE(badCount.contains(u"x"_s));
    // Four unusable requests: no text, an array instead of an object, an operation that does not
    // exist, and text that does not parse. Answer still has to return a JSON object with "x", so
    // the page can read the failure like other errors.
    for (const QString& broken : { u""_s, u"[1,2]"_s, u"{\"o\":\"fly\",\"h\":0}"_s, u"{not json"_s })
        EXPECT_TRUE(QJsonDocument::fromJson(bridge.Answer(broken).toUtf8()).object().contains(u"x"_s))
            << broken.toStdString();
}
