/*
 * Checks that the colour settings reader copes with format versions 1 to 6 and with damaged input,
 * and that the encoder and the save call give back what was set. A case lays out bytes with
 * CBytes, passes them through the fixture's Read into a fresh CColorClassTable, and then inspects
 * the table and the returned CSyntaxColorsLoad. The desktop colours are shared static state which
 * reading consults, so a case that needs other colours overrides them before it reads. The
 * keepFile flag of a load is meant to be handed on to the save that follows, which decides by it
 * whether the file on disk may be replaced.
 */
#include "languages/SyntaxColorsFile.h"

#include "languages/ColorClassTable.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The colour settings file, read from bytes laid out by hand as each version
// of the format has them, and written back in version 6.

namespace {

// The first value is the desktop text colour. Most cases store 0 as the remembered text colour,
// which equals this one, so no desktop change is seen while they read.
const CSystemColors FixedColors { 0x000000, 0xFFFFFF };

// Little-endian numbers and counted 8-bit strings, as the format stores them.
class CBytes {
public:
    // Appends four bytes, lowest first: Int(0x0A0B0C) gives 0C 0B 0A 00. Negative numbers are cast
    // to quint32 by the caller and so keep their two's complement bits.
    CBytes& Int(quint32 value)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.append(char((value >> (8 * i)) & 0xFF));
        return *this;
    }
    CBytes& Byte(int value)
    {
        m_bytes.append(char(value));
        return *this;
    }
    // The count comes before the characters, with no terminator after them. Up to 254 it is one
    // byte; from 255 on, a 0xFF byte is followed by the count in two bytes, low byte first, so 300
    // characters start with FF 2C 01.
    CBytes& Text(const QByteArray& text)
    {
        if (text.size() < 0xFF)
            Byte(int(text.size()));
        else {
            Byte(0xFF);
            Byte(int(text.size() & 0xFF)).Byte(int(text.size() >> 8));
        }
        m_bytes.append(text);
        return *this;
    }
    // Five numbers and eight single bytes make 28 bytes ahead of the counted face name, so a
    // record with the face "Face" takes 28 + 1 + 4 = 33 bytes. The truncated case further down
    // relies on that size.
    CBytes& LogFont(qint32 height, qint32 weight, const QByteArray& face)
    {
        Int(quint32(height)).Int(0).Int(0).Int(0).Int(quint32(weight));
        for (int value : { 0, 0, 0, 0, 3, 2, 1, 49 })
            Byte(value);
        return Text(face);
    }
    // The height is in twips here but in pixels in LogFont. The cases pair them at 15 twips to a
    // pixel, as 96 pixels per inch gives (1440 / 96), so -14 goes with 210.
    CBytes& CharFormat(qint32 twips, ColorRef color, const QByteArray& face)
    {
        Int(0xE000000F).Int(0).Int(quint32(twips)).Int(0).Byte(0).Byte(49).Int(color);
        return Text(face);
    }
    // The desktop text colour remembered from the last save comes first. The cases keep the other
    // two different unless they test equality, because equal selection colours are replaced while
    // reading.
    CBytes& Colors(ColorRef windowText, ColorRef selected, ColorRef highlight)
    {
        return Int(windowText).Int(selected).Int(highlight);
    }
    // A class record of the given record version, with the fields that version has.
    CBytes& Class(int version, const QByteArray& name, const QByteArray& text, ColorRef color, quint32 kind,
        const QByteArray& face = "Mono")
    {
        // The name is written twice: once ahead of the record, where the list's end mark would
        // otherwise stand, and once as the record's own first field. The version sits between
        // them, so a reader knows the name before it learns whether it can read the rest.
        Text(name).Int(quint32(version)).Text(name).Text(text).Int(color).Int(1);
        if (version >= 2)
            Int(kind);
        if (version >= 4)
            LogFont(-16, 700, face);
        return *this;
    }
    // An empty name where the next class name would stand ends the list. It is a single zero byte.
    CBytes& End() { return Text({}); }
    const QByteArray& Data() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// The override outlives a test, so it is set anew before each one and removed after it. Without
// this the expected colours would depend on the desktop running the tests, or on the test that ran
// before.
class SyntaxColorsFileTest : public ::testing::Test {
protected:
    void SetUp() override { CSystemColors::Override(FixedColors); }
    void TearDown() override { CSystemColors::Override(std::nullopt); }

    CSyntaxColorsLoad Read(CColorClassTable& table, const CBytes& bytes)
    {
        return ReadColorClasses(table, bytes.Data(), u"SyntaxColors.bin"_s);
    }
};

} // namespace

TEST_F(SyntaxColorsFileTest, VersionSixReadsEveryFontColourAndClass)
{
    CBytes bytes;
    bytes.Int(6)
        .LogFont(-10, 400, "Output Face")
        .CharFormat(150, 0, "Output Face")
        .LogFont(-14, 700, "Editor Face")
        .CharFormat(210, 0, "Editor Face")
        .LogFont(-8, 400, "Printer Face")
        .CharFormat(120, 0, "Printer Face")
        .Colors(0x000000, 0x00FF00, 0x0000FF)
        .Class(5, "comment", "comment", 0x445566, 0x20000)
        .Class(5, "javascript keywords", "javascript\\keywords", 0x010203, 1)
        .End();
    CColorClassTable table;
    const CSyntaxColorsLoad result = Read(table, bytes);
    EXPECT_TRUE(result.message.isEmpty()) << result.message.toStdString();
    EXPECT_FALSE(result.keepFile);
    EXPECT_EQ(table.m_outputFont.logFont.faceName, u"Output Face"_s);
    EXPECT_EQ(table.m_editorFont.logFont.height, -14);
    EXPECT_EQ(table.m_editorFont.charFormat.height, 210);
    EXPECT_EQ(table.m_printerFont.charFormat.faceName, u"Printer Face"_s);
    EXPECT_EQ(table.m_selectedTextColor, 0x00FF00u);
    EXPECT_EQ(table.m_highlightColor, 0x0000FFu);
    CColorClass* comment = table.FindColorClass(u"comment");
    ASSERT_NE(comment, nullptr);
    // The stored record fills the built-in entry instead of adding a second one of the same name,
    // so the pointer held by BuiltIn() stays the one that lookup finds.
    EXPECT_EQ(comment, table.BuiltIn().comment);
    EXPECT_EQ(comment->m_color, 0x445566u);
    EXPECT_TRUE(comment->m_scriptable);
    EXPECT_EQ(comment->LogFont().weight, 700);
    CColorClass* keywords = table.FindColorClass(u"javascript keywords");
    ASSERT_NE(keywords, nullptr);
    EXPECT_EQ(keywords->m_text, u"javascript\\keywords"_s);
    // Read but not yet defined in this session.
    EXPECT_FALSE(keywords->m_active);
    // The 15 built-in classes plus "javascript keywords"; "comment" is one of the 15 already.
    EXPECT_EQ(table.Count(), 16);
}

TEST_F(SyntaxColorsFileTest, OlderVersionsReadTheFontSettingsTheyHold)
{
    // A table that has read nothing supplies the values expected wherever an old version lacks a
    // setting.
    CColorClassTable defaults;
    const CFontSetting defaultFont = defaults.m_editorFont;

    CColorClassTable five;
    Read(five,
        CBytes()
            .Int(5)
            .LogFont(-14, 400, "Editor")
            .CharFormat(210, 0, "Editor")
            .LogFont(-8, 400, "Printer")
            .CharFormat(120, 0, "Printer")
            .Colors(0, 1, 2)
            .End());
    // Version 5 has no output font, so the default stays. Its two font records are the editor's
    // and then the printer's.
    EXPECT_EQ(five.m_outputFont, defaultFont);
    EXPECT_EQ(five.m_editorFont.logFont.faceName, u"Editor"_s);
    EXPECT_EQ(five.m_printerFont.logFont.faceName, u"Printer"_s);

    CColorClassTable four;
    Read(
        four, CBytes().Int(4).LogFont(-14, 400, "Editor").CharFormat(210, 0, "Editor").Colors(0, 1, 2).End());
    // Version 4 holds a single font, which serves both the editor and the printer.
    EXPECT_EQ(four.m_printerFont, four.m_editorFont);
    EXPECT_EQ(four.m_editorFont.logFont.height, -14);

    // Versions 2 and 3 hold only the character format; the description is derived from it.
    CColorClassTable three;
    Read(three, CBytes().Int(3).CharFormat(240, 0, "Old Face").Colors(0, 1, 2).End());
    EXPECT_EQ(three.m_editorFont.charFormat.faceName, u"Old Face"_s);
    EXPECT_EQ(three.m_editorFont.logFont.faceName, u"Old Face"_s);
    // 240 twips at 15 to the pixel are 16 pixels, stored as a negative height.
    EXPECT_EQ(three.m_editorFont.logFont.height, -16);
    EXPECT_EQ(three.m_printerFont.charFormat.faceName, u"Old Face"_s);
    // The printer takes over only the character format; its description is not derived from it and
    // keeps the default.
    EXPECT_EQ(three.m_printerFont.logFont, defaultFont.logFont);
    EXPECT_EQ(three.m_selectedTextColor, 1u);

    CColorClassTable one;
    // Version 1 goes straight from the version number to the class records, without fonts or
    // colours. A version 1 record has neither kind nor font, so the 0 passed here is never
    // written; the class gets kind 1 and the editor's font.
    Read(one, CBytes().Int(1).Class(1, "mine", "mine", 0x0A0B0C, 0).End());
    EXPECT_EQ(one.m_editorFont, defaultFont);
    EXPECT_EQ(one.m_selectedTextColor, defaults.m_selectedTextColor);
    ASSERT_NE(one.FindColorClass(u"mine"), nullptr);
    EXPECT_EQ(one.FindColorClass(u"mine")->m_kind, 1u);
    EXPECT_EQ(one.FindColorClass(u"mine")->LogFont(), one.m_editorFont.logFont);
}

TEST_F(SyntaxColorsFileTest, RecordVersionsDecideKindAndFont)
{
    // The version of a record is independent of the file's: a version 6 file here holds records of
    // versions 3 and 4. The version 3 record has no font and falls back to the editor's face "E".
    // Its kind 16 is kept as it is, whereas a version 2 record's 16 would be translated to 32.
    CColorClassTable table;
    Read(table,
        CBytes()
            .Int(6)
            .LogFont(-12, 400, "E")
            .CharFormat(180, 0, "E")
            .LogFont(-12, 400, "E")
            .CharFormat(180, 0, "E")
            .LogFont(-12, 400, "E")
            .CharFormat(180, 0, "E")
            .Colors(0, 1, 2)
            .Class(3, "three", "three", 5, 16)
            .Class(4, "four", "four", 6, 32, "Four Face")
            .End());
    CColorClass* three = table.FindColorClass(u"three");
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->m_kind, 16u);
    EXPECT_EQ(three->LogFont().faceName, u"E"_s);
    EXPECT_EQ(table.FindColorClass(u"four")->LogFont().faceName, u"Four Face"_s);
}

TEST_F(SyntaxColorsFileTest, VersionFourBackgroundBlockBecomesBackgroundScriptBlock)
{
    CColorClassTable table;
    // Both the name and the text are replaced, and the stored colour moves along with them.
    Read(table,
        CBytes()
            .Int(4)
            .LogFont(-12, 400, "E")
            .CharFormat(180, 0, "E")
            .Colors(0, 1, 2)
            .Class(4, "Background Block", "Background Block", 0x00AA00, 0x40000000)
            .End());
    CColorClass* script = table.FindColorClass(u"background script block");
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->m_color, 0x00AA00u);
    EXPECT_EQ(script->m_text, u"background script block"_s);
    // The class of that name today is a new one with its default colour.
    EXPECT_EQ(table.BuiltIn().backgroundBlock->m_color, 0x00FFFFu);
}

TEST_F(SyntaxColorsFileTest, VersionTwoKindsAreTranslated)
{
    // Each pair is the stored kind and the kind expected after reading. Single high bits move up:
    // 0x2000000 becomes 0x10000000, three places higher, and 0x80000000 has no counterpart and
    // gives 0. So of 0xFF000000 only the lower four bits survive, and 0x0F000000 moved by three
    // places is 0x78000000. The value 77 matches nothing and gives 0, while a stored 0 gives 1.
    const std::pair<quint32, quint32> kinds[] = { { 3, 1 }, { 5, 2 }, { 12, 4 }, { 13, 8 }, { 15, 16 },
        { 16, 32 }, { 256, 128 }, { 0xF00, 2048 }, { 0x8000, 0x8000 }, { 0x3F00, 0x3F80 },
        { 0x10000, 0x20000 }, { 0x100000, 0x400000 }, { 0x2000000, 0x10000000 }, { 0x8000000, 0x40000000 },
        { 0x80000000u, 0 }, { 0xFF000000u, 0x78000000 }, { 77, 0 }, { 0, 1 } };
    CBytes bytes;
    bytes.Int(2).CharFormat(180, 0, "E").Colors(0, 1, 2);
    for (std::size_t i = 0; i < std::size(kinds); ++i)
        bytes.Class(2, "c" + QByteArray::number(qulonglong(i)), "t", 1, kinds[i].first);
    // Plain text is the exception to the last pair: its stored 0 stays 0, where the class "c17"
    // with the same 0 becomes 1.
    bytes.Class(2, "plain text", "plain text", 0x111111, 0);
    CColorClassTable table;
    Read(table, bytes.End());
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        const CColorClass* found = table.FindColorClass(u"c"_s + QString::number(i));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->m_kind, kinds[i].second) << "stored " << std::hex << kinds[i].first;
    }
    EXPECT_EQ(table.BuiltIn().plainText->m_kind, 0u);
}

TEST_F(SyntaxColorsFileTest, EqualSelectionColoursBecomeComplementsOfTheDesktop)
{
    CSystemColors::Override(CSystemColors { 0x102030, 0xF0E0D0 });
    CColorClassTable table;
    Read(table, CBytes().Int(4).LogFont(-12, 400, "E").CharFormat(180, 0, "E").Colors(0x102030, 7, 7).End());
    // Each complement is taken over 24 bits: 0xFFFFFF - 0x102030 = 0xEFDFCF from the desktop's
    // first colour, and 0xFFFFFF - 0xF0E0D0 = 0x0F1F2F from its second. The stored 7 is dropped in
    // both places.
    EXPECT_EQ(table.m_selectedTextColor, 0xEFDFCFu);
    EXPECT_EQ(table.m_highlightColor, 0x0F1F2Fu);
}

TEST_F(SyntaxColorsFileTest, ANewDesktopTextColourReachesPlainTextUnlessItWasBlack)
{
    CBytes bytes;
    bytes.Int(4)
        .LogFont(-12, 400, "E")
        .CharFormat(180, 0x000000, "E")
        .Colors(0x000000, 1, 2)
        .Class(5, "plain text", "plain text", 0x333333, 0)
        .End();
    // The file remembers text colour 0 while the desktop now has 0x404040. The difference between
    // the two is what starts the update, so the override must come before the read.
    CSystemColors::Override(CSystemColors { 0x404040, 0xFFFFFF });
    CColorClassTable changed;
    Read(changed, bytes);
    EXPECT_EQ(changed.m_rememberedWindowText, 0x404040u);
    EXPECT_EQ(changed.m_editorFont.charFormat.textColor, 0x404040u);
    // The stored 0x333333 is not black, so it gives way to the new desktop colour.
    EXPECT_EQ(changed.BuiltIn().plainText->m_color, 0x404040u);

    // The same file except that plain text is black. That colour is kept although the desktop
    // differs in the same way.
    CBytes black;
    black.Int(4)
        .LogFont(-12, 400, "E")
        .CharFormat(180, 0, "E")
        .Colors(0x000000, 1, 2)
        .Class(5, "plain text", "plain text", 0, 0)
        .End();
    CColorClassTable kept;
    Read(kept, black);
    EXPECT_EQ(kept.BuiltIn().plainText->m_color, 0u);
}

TEST_F(SyntaxColorsFileTest, NewerRecordsStopReadingAndKeepWhatWasRead)
{
    // The data stops right after the version of the second record. Version 6 is one above the
    // newest record version used here, 5, and must be recognised before any field of the record is
    // read.
    CBytes bytes;
    bytes.Int(6)
        .LogFont(-12, 400, "E")
        .CharFormat(180, 0, "E")
        .LogFont(-12, 400, "E")
        .CharFormat(180, 0, "E")
        .LogFont(-12, 400, "E")
        .CharFormat(180, 0, "E")
        .Colors(0, 1, 2)
        .Class(5, "first", "first", 9, 1)
        .Text("second")
        .Int(6);
    CColorClassTable table;
    const CSyntaxColorsLoad result = Read(table, bytes);
    // The file holds more than was understood, so it must not be overwritten unasked, even though
    // the classes before the newer record are used.
    EXPECT_TRUE(result.keepFile);
    EXPECT_FALSE(result.message.isEmpty());
    ASSERT_NE(table.FindColorClass(u"first"), nullptr);
    EXPECT_EQ(table.FindColorClass(u"second"), nullptr);
    EXPECT_NE(table.BuiltIn().plainText, nullptr);
}

TEST_F(SyntaxColorsFileTest, DamagedOrNewerFilesGiveTheDefaultsAndAMessage)
{
    CBytes full;
    full.Int(6)
        .LogFont(-14, 400, "Face")
        .CharFormat(210, 0, "Face")
        .LogFont(-14, 400, "Face")
        .CharFormat(210, 0, "Face")
        .LogFont(-14, 400, "Face")
        .CharFormat(210, 0, "Face")
        .Colors(0, 1, 2)
        .Class(5, "comment", "comment", 0x445566, 0x20000)
        .End();
    // A version number and a LogFont whose face name claims more than is there: the 0xFF byte and
    // the 0xFFFF after it lead to a four-byte count, 00 00 10 00, which is 1048576 characters,
    // with a single byte following.
    QByteArray lengthPastEnd = full.Data().left(4);
    lengthPastEnd += CBytes().Int(0).Int(0).Int(0).Int(0).Int(400).Data();
    lengthPastEnd += QByteArray(8, '\0');
    lengthPastEnd += testsupport::Bytes({ 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x10, 0x00, 'a' });
    const QByteArray longFace = CBytes().Int(6).LogFont(-12, 400, QByteArray(32, 'F')).Data();
    // The cut at 37 bytes is the 4 of the version plus the 33 of the first LogFont, so the data
    // ends where its CharFormat should begin.
    const QByteArray cases[] = {
        full.Data().left(full.Data().size() - 1), // the end mark is missing
        full.Data().left(37), // cut inside the first font record
        CBytes().Int(7).Data(), // a newer format
        CBytes().Int(0).Data(),
        lengthPastEnd,
        longFace,
        QByteArray("\x06\x00"),
        QByteArray(),
    };
    for (const QByteArray& bytes : cases) {
        CColorClassTable table;
        const CSyntaxColorsLoad result = ReadColorClasses(table, bytes, u"colours.bin"_s);
        EXPECT_TRUE(result.keepFile) << bytes.toHex().toStdString();
        EXPECT_TRUE(result.message.contains(u"colours.bin"_s)) << result.message.toStdString();
        CColorClassTable defaults;
        defaults.DefineBuiltInClasses();
        EXPECT_EQ(table.m_editorFont, defaults.m_editorFont);
        // Nothing of a damaged file is kept. The first case holds a complete "comment" record with
        // colour 0x445566, yet the default colour is expected, unlike a file with a newer record,
        // which keeps what came before.
        EXPECT_EQ(table.BuiltIn().comment->m_color, 0x008000u);
        EXPECT_EQ(table.Count(), 15);
    }
}

TEST_F(SyntaxColorsFileTest, WrittenFileReadsBackAndWritesTheSameBytes)
{
    CColorClassTable table;
    table.DefineBuiltInClasses();
    table.m_outputFont.logFont.faceName = u"Out"_s;
    table.m_highlightColor = 0x00FF00;
    CColorClass* keywords = table.DefineColorClass(8, u"html keywords", u"html\\keywords");
    keywords->m_color = 0x123456;
    keywords->m_scriptable = true;
    CLogFont bold = table.EditorLogFont();
    bold.weight = 700;
    keywords->SetLogFont(bold);
    // A name with a letter outside ASCII has to survive the way through the format's 8-bit
    // strings.
    table.SetColorClass(table.MakeClass(u"Caf\u00e9 Rule"_s, QString(), 1), u"Caf\u00e9 Rule");

    QByteArray first;
    ASSERT_TRUE(EncodeColorClasses(table, first));
    CColorClassTable reread;
    const CSyntaxColorsLoad result = ReadColorClasses(reread, first, u"x"_s);
    ASSERT_TRUE(result.message.isEmpty()) << result.message.toStdString();
    QByteArray second;
    ASSERT_TRUE(EncodeColorClasses(reread, second));
    // Equal bytes also show that the order of the classes is stable across a reading.
    EXPECT_EQ(first, second);

    // A field the encoder left out would be missing from both byte arrays and go unnoticed above,
    // so the changed values are checked one by one as well.
    const CColorClass* back = reread.FindColorClass(u"html keywords");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_color, 0x123456u);
    EXPECT_TRUE(back->m_scriptable);
    EXPECT_EQ(back->m_kind, 8u);
    EXPECT_EQ(back->LogFont().weight, 700);
    EXPECT_NE(reread.FindColorClass(u"Caf\u00e9 Rule"), nullptr);
    EXPECT_TRUE(reread.BuiltIn().controlsText->UsesSystemFont());
    EXPECT_EQ(reread.m_outputFont.logFont.faceName, u"Out"_s);
    EXPECT_EQ(reread.m_highlightColor, 0x00FF00u);
}

TEST_F(SyntaxColorsFileTest, SavingReplacesTheFileWholeAndKeepsAFileThatCouldNotBeRead)
{
    QTemporaryDir folder;
    const QString path = SyntaxColorsPath(folder.path());
    CColorClassTable table;
    table.DefineBuiltInClasses();
    table.BuiltIn().comment->m_color = 0x0A0B0C;
    ASSERT_TRUE(SaveColorClasses(table, path, false, UserSaved::No));

    CColorClassTable loaded;
    const CSyntaxColorsLoad result = LoadColorClasses(loaded, path);
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_EQ(loaded.BuiltIn().comment->m_color, 0x0A0B0Cu);

    // A damaged file stays as it is at exit, and is replaced once the user saves colours.
    const QByteArray damaged("\x06\x00\x00\x00garbage", 11);
    ASSERT_TRUE(testsupport::WriteFile(path, damaged));
    CColorClassTable fallback;
    const CSyntaxColorsLoad bad = LoadColorClasses(fallback, path);
    ASSERT_TRUE(bad.keepFile);
    // Leaving the file alone counts as success: with keepFile set and no save by the user, the
    // call returns true and writes nothing.
    ASSERT_TRUE(SaveColorClasses(fallback, path, bad.keepFile, UserSaved::No));
    EXPECT_EQ(testsupport::ReadFile(path), damaged);
    ASSERT_TRUE(SaveColorClasses(fallback, path, bad.keepFile, UserSaved::Yes));
    EXPECT_NE(testsupport::ReadFile(path), damaged);

    // A save that cannot write says so.
    const platform::FileResult failed
        = SaveColorClasses(table, folder.filePath(u"missing/SyntaxColors.bin"_s), false, UserSaved::No);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(failed.message.contains(u"missing/SyntaxColors.bin"_s)) << failed.message.toStdString();
}

TEST_F(SyntaxColorsFileTest, ASaveOnAFullDiskFailsAndKeepsTheOldFileWhole)
{
    testsupport::SmallDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason().toStdString();
    const QString path = disk.FilePath(u"SyntaxColors.bin"_s);
    CColorClassTable table;
    table.DefineBuiltInClasses();
    ASSERT_TRUE(SaveColorClasses(table, path, false, UserSaved::Yes));
    const QByteArray saved = testsupport::ReadFile(path);

    // The extra classes make the new contents larger than the saved ones and different from them,
    // which the last comparison needs.
    for (int i = 0; i < 40; ++i)
        table.DefineColorClass(1, u"Extra class with a long enough name %1"_s.arg(i), u"extra"_s);
    disk.Fill();
    const platform::FileResult failed = SaveColorClasses(table, path, false, UserSaved::Yes);
    EXPECT_FALSE(failed);
    // The old bytes must still be there in full, so a failed save may not have shortened or partly
    // overwritten the file.
    EXPECT_EQ(testsupport::ReadFile(path), saved);
    // With the space given back, the same call on the same table succeeds, so the failure came
    // from the full disk alone.
    disk.Empty();
    EXPECT_TRUE(SaveColorClasses(table, path, false, UserSaved::Yes));
    EXPECT_NE(testsupport::ReadFile(path), saved);
}

TEST_F(SyntaxColorsFileTest, AMissingFileLeavesTheDefaults)
{
    CColorClassTable table;
    const CSyntaxColorsLoad result = LoadColorClasses(table, u"/nonexistent/SyntaxColors.bin"_s);
    EXPECT_TRUE(result.message.isEmpty());
    // No file is no error: there is nothing to protect, so a later save may create it, and the
    // table still gets its 15 built-in classes.
    EXPECT_FALSE(result.keepFile);
    EXPECT_EQ(table.Count(), 15);
}

TEST_F(SyntaxColorsFileTest, FaceNamesThatDoNotFitAreRefusedWhenSaving)
{
    CColorClassTable table;
    table.DefineBuiltInClasses();
    table.m_printerFont.logFont.faceName = QString(40, u'x');
    QByteArray bytes;
    // Encoding itself refuses the name, before any file is involved, and the message quotes the
    // face so that the user can tell which font is meant.
    const platform::FileResult result = EncodeColorClasses(table, bytes);
    EXPECT_FALSE(result);
    EXPECT_TRUE(result.message.contains(QString(40, u'x')));
}
