/*
 * Checks the Base64 coder against fixed vectors, the coreutils base64 tool and irregular input.
 * Encoded and Decoded make a new coder for each call, so no buffer carries over between cases;
 * tests that look at lengths, capacity or storage hold their own coder. Random data comes from
 * fixed seeds, so a failure can be repeated.
 */
#include "base/Base64Coder.h"

#include "support/TestSupport.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray Encoded(const QByteArray& data)
{
    CBase64Coder coder;
    coder.Encode(data);
    return coder.GetEncodedBuffer();
}

QByteArray Decoded(const QByteArray& text)
{
    CBase64Coder coder;
    coder.Decode(text);
    return coder.GetDecodedBuffer();
}

} // namespace

TEST(CBase64Coder, MatchesTheStandardVectors)
{
    // Lengths 0 to 6 meet each padding case at least twice: one byte left over gives two signs,
    // two give one, and a multiple of three gives none.
    const struct {
        const char* plain;
        const char* encoded;
    } vectors[] = { { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" }, { "foob", "Zm9vYg==" },
        { "fooba", "Zm9vYmE=" }, { "foobar", "Zm9vYmFy" } };
    for (const auto& vector : vectors) {
        EXPECT_EQ(Encoded(vector.plain), QByteArray(vector.encoded)) << vector.plain;
        EXPECT_EQ(Decoded(vector.encoded), QByteArray(vector.plain)) << vector.encoded;
    }
}

TEST(CBase64Coder, AgreesWithCoreutilsOnRandomData)
{
    QRandomGenerator random(1321);
    // 57 bytes make exactly 76 characters, one full wrapped line, and 4095 to 4097 lie on both
    // sides of a 4096 byte boundary.
    for (int size : { 1, 2, 3, 4, 57, 100, 1000, 4095, 4096, 4097, 20000 }) {
        const QByteArray data = testsupport::RandomBytes(random, size);
        const auto expected = testsupport::RunTool(u"base64"_s, { u"-w"_s, u"0"_s }, data);
        ASSERT_TRUE(expected.has_value());
        EXPECT_EQ(Encoded(data), expected->trimmed()) << size;
        // Wrapped output with CR LF line breaks decodes to the same bytes.
        auto wrapped = testsupport::RunTool(u"base64"_s, { u"-w"_s, u"76"_s }, data);
        ASSERT_TRUE(wrapped.has_value());
        wrapped->replace("\n", "\r\n");
        EXPECT_EQ(Decoded(*wrapped), data) << size;
        EXPECT_EQ(testsupport::RunTool(u"base64"_s, { u"-d"_s }, Encoded(data)), data) << size;
    }
}

// Three bytes fill four characters exactly, so padding plays no part here and all 24 bits must
// survive.
TEST(CBase64Coder, EveryThreeBytesRoundTrip)
{
    QRandomGenerator random(4648);
    for (int i = 0; i < 2000; ++i) {
        const QByteArray data = testsupport::RandomBytes(random, 3);
        ASSERT_EQ(Decoded(Encoded(data)), data);
    }
}

TEST(CBase64Coder, SkipsCharactersOutsideTheAlphabetAndCountsTrueLength)
{
    // Without padding, the Yg in Zm9vYg holds 12 bits: one byte, and four bits that are dropped.
    // The zero bytes are built with an explicit length because a C string would end at the first
    // one.
    const struct {
        const char* encoded;
        QByteArray plain;
    } cases[] = {
        { "Zm9v*YmFy", "foobar" }, { "Zm 9v\tYm\nFy", "foobar" }, { "Zm9vYg", "foob" }, // padding left out
        { "Zm9vY", "foo" }, // a lone sixth-bit character makes no byte
        { "Zm8=", "fo" }, { "AAAA", QByteArray(3, '\0') }, // binary zeros keep their length
        { "Zm8=Zm8=", "fo" }, // padding ends the data
    };
    for (const auto& testCase : cases) {
        CBase64Coder coder;
        coder.Decode(testCase.encoded);
        EXPECT_EQ(coder.GetDecodedBuffer(), testCase.plain) << testCase.encoded;
        EXPECT_EQ(coder.GetDecodedLength(), testCase.plain.size()) << testCase.encoded;
    }
}

TEST(CBase64Coder, DecodedBufferIsZeroFilledInWholePages)
{
    // 5000 bytes need two pages of 4096, hence a capacity of 8192 with 3192 zeros after the data.
    const QByteArray text(5000, 'x');
    CBase64Coder coder;
    coder.Decode(Encoded(text));
    EXPECT_EQ(coder.GetDecodedLength(), 5000);
    EXPECT_EQ(coder.GetDecodedCapacity(), 8192);
    const QByteArray storage = coder.DecodedStorage();
    EXPECT_EQ(storage.left(5000), text);
    EXPECT_EQ(storage.mid(5000), QByteArray(8192 - 5000, '\0'));
    // Read as a NUL-ended text, the buffer ends at the data.
    EXPECT_EQ(qstrlen(storage.constData()), 5000u);
}

TEST(CBase64Coder, NullTextsDoNothing)
{
    CBase64Coder coder;
    coder.Encode(static_cast<const char*>(nullptr));
    coder.Decode(static_cast<const char*>(nullptr));
    EXPECT_EQ(coder.GetEncodedLength(), 0);
    EXPECT_EQ(coder.GetDecodedLength(), 0);
    // The bell character counts as white space here, unlike in the standard isspace, so the two
    // are not interchangeable.
    EXPECT_TRUE(CBase64Coder::IsWhiteSpace('\r'));
    EXPECT_TRUE(CBase64Coder::IsWhiteSpace('\a'));
    EXPECT_FALSE(CBase64Coder::IsWhiteSpace('A'));
}
