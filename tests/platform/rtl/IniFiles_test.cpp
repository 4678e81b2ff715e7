/*
 * Exercises the ini-file classes by writing raw bytes into a fresh temporary directory, driving
 * the objects, then checking either the values read back or the exact bytes on disk. Tests that
 * loop over kKinds run the same checks against both TMemIniFile and TIniFile through a factory, so
 * the two must behave alike. The tests cover typed round trips, parsing fallbacks to the default,
 * rewrites that keep layout, and enumeration and deletion. They also cover refused writes,
 * buffering and encoding in TMemIniFile, live rereads in TIniFile, and the profile-string calls.
 */
#include "platform/rtl/IniFiles.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <sys/stat.h>

#include "platform/rtl/Streams.h"
#include "platform/rtl/StringList.h"
#include "tests/support/Fixtures.h"

namespace {

using Factory = std::function<std::unique_ptr<TCustomIniFile>(const String&)>;

// Pairs a SCOPED_TRACE label with a factory, so a failure names which class produced it.
struct Kind {
    const char* name;
    Factory make;
};

const Kind kKinds[] = {
    { "TMemIniFile", [](const String& f) { return std::unique_ptr<TCustomIniFile>(new TMemIniFile(f)); } },
    { "TIniFile", [](const String& f) { return std::unique_ptr<TCustomIniFile>(new TIniFile(f)); } },
};

std::string readFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Binary mode stops "\n" from being widened to CR LF on Windows, so the fixtures on disk hold
// exactly the bytes written here.
void writeFile(const std::filesystem::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

String IniPath(const std::filesystem::path& p) { return Utf8ToString(p.string()); }

// Copies a TStrings into a vector so a whole list can be compared, and printed on failure, with a
// single EXPECT_EQ.
std::vector<String> lines(const TStrings& s)
{
    std::vector<String> r;
    for (int i = 0; i < s.GetCount(); ++i)
        r.push_back(s[i]);
    return r;
}

TEST(IniFiles, TypedValuesRoundTripThroughTheFile)
{
    for (const auto& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        testsupport::TempDir dir;
        String name = IniPath(dir / "settings.ini");
        // Uses a leap day and a 250 ms part, so the date and time round trips must keep the day
        // and sub-second precision.
        const TDateTime when = EncodeDateTime(2024, 2, 29, 13, 5, 7, 250);
        TMemoryStream blob;
        blob.WriteBuffer("\x00\x7f\xff", 3);
        blob.SetPosition(1);
        {
            auto ini = kind.make(name);
            ini->WriteString(u"Main", u"Text", u"  padded \u00e9 ");
            ini->WriteString(u"Main", u"Quoted", u"\"q\"");
            ini->WriteInteger(u"Main", u"Int", -42);
            ini->WriteBool(u"Main", u"Flag", true);
            ini->WriteFloat(u"Main", u"Float", 0.1);
            ini->WriteDate(u"Main", u"Date", when);
            ini->WriteTime(u"Main", u"Time", when);
            ini->WriteDateTime(u"Main", u"Stamp", when);
            ini->WriteBinaryStream(u"Main", u"Blob", blob);
            EXPECT_EQ(blob.GetPosition(), 1);
            ini->UpdateFile();
        }
        auto ini = kind.make(name);
        // Reads with lower-case section and key names, so lookup must ignore case, and the value's
        // leading and trailing spaces must survive.
        EXPECT_EQ(ini->ReadString(u"main", u"text", u"?"), u"  padded \u00e9 ");
        EXPECT_EQ(ini->ReadString(u"Main", u"Quoted", u"?"), u"\"q\"");
        EXPECT_EQ(ini->ReadInteger(u"Main", u"Int", 0), -42);
        EXPECT_TRUE(ini->ReadBool(u"Main", u"Flag", false));
        EXPECT_EQ(ini->ReadFloat(u"Main", u"Float", 0), 0.1);
        EXPECT_EQ(ini->ReadDate(u"Main", u"Date", 0), EncodeDate(2024, 2, 29));
        EXPECT_NEAR(ini->ReadTime(u"Main", u"Time", 0), EncodeTime(13, 5, 7, 250), 1e-9);
        EXPECT_NEAR(ini->ReadDateTime(u"Main", u"Stamp", 0), when, 1e-9);
        TMemoryStream back;
        // Prefills the target so that ReadBinaryStream writes at position 2. It returns 2 bytes,
        // leaves the position at 2, and grows the size to 4 ("ab", 7F, FF).
        back.WriteBuffer("ab", 2);
        EXPECT_EQ(ini->ReadBinaryStream(u"Main", u"Blob", back), 2);
        EXPECT_EQ(back.GetPosition(), 2);
        EXPECT_EQ(back.GetSize(), 4);
        EXPECT_EQ(std::string(static_cast<char*>(back.GetMemory()), 4), std::string("ab\x7f\xff", 4));
        EXPECT_NE(readFile(dir / "settings.ini").find("Blob=7FFF"), std::string::npos);
    }
}

// Only TMemIniFile is used here, since the checks concern parsing, not file handling.
TEST(IniFiles, ValueParsingAndDefaults)
{
    testsupport::TempDir dir;
    writeFile(dir / "v.ini",
        "[N]\n"
        "hex1=$FF\nhex2=0x10\nneg=-7\nbig=99999999999\nword=abc\nspaced=  12  \nminhex=$FFFFFFFF\n"
        "comma=2,5\nexp=1e3\nbad=1.2.3\n"
        "date=2024-13-01\nleap=2023-02-29\ntime=25:00\nhm=07:30\n");
    TMemIniFile ini(IniPath(dir / "v.ini"));
    const struct {
        const char16_t* key;
        Integer expected;
    } ints[] = {
        { u"hex1", 255 }, { u"hex2", 16 }, { u"neg", -7 }, { u"big", 5 }, { u"word", 5 },
        { u"spaced", 12 }, { u"minhex", -1 }, { u"missing", 5 },
    };
    for (const auto& c : ints) {
        SCOPED_TRACE(StringToUtf8(c.key));
        EXPECT_EQ(ini.ReadInteger(u"N", c.key, 5), c.expected);
    }
    // A comma is accepted as the decimal separator, and a malformed number such as "1.2.3" yields
    // the default.
    EXPECT_EQ(ini.ReadFloat(u"N", u"comma", 0), 2.5);
    EXPECT_EQ(ini.ReadFloat(u"N", u"exp", 0), 1000.0);
    EXPECT_EQ(ini.ReadFloat(u"N", u"bad", -1), -1.0);
    // Month 13, 29 February in a non-leap year and hour 25 are all rejected and give the default
    // 3, while "07:30" parses without seconds.
    EXPECT_EQ(ini.ReadDate(u"N", u"date", 3), 3.0);
    EXPECT_EQ(ini.ReadDate(u"N", u"leap", 3), 3.0);
    EXPECT_EQ(ini.ReadTime(u"N", u"time", 3), 3.0);
    EXPECT_NEAR(ini.ReadTime(u"N", u"hm", 0), EncodeTime(7, 30, 0, 0), 1e-12);
    EXPECT_FALSE(ini.ReadBool(u"N", u"word", false));
    // Any nonzero integer, here -7, reads as true.
    EXPECT_TRUE(ini.ReadBool(u"N", u"neg", false));
}

TEST(IniFiles, RewriteKeepsCommentsOrderAndLineBreaks)
{
    for (const auto& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        testsupport::TempDir dir;
        // CR LF endings, a leading comment, a "#" comment and a blank line must all come through
        // the rewrite unchanged.
        writeFile(dir / "c.ini",
            "; leading comment\r\n"
            "[First]\r\n"
            "# about a\r\n"
            "A = 1\r\n"
            "B=2\r\n"
            "\r\n"
            "[Second]\r\n"
            "X=old\r\n");
        {
            auto ini = kind.make(IniPath(dir / "c.ini"));
            ini->WriteString(u"first", u"a", u"10");
            ini->WriteString(u"First", u"C", u"3");
            ini->WriteString(u"SECOND", u"x", u"new");
            ini->WriteString(u"Third", u"Z", u"z");
            ini->UpdateFile();
        }
        // Updated keys keep the file's casing ("A", "[Second]") even though they were written as
        // "a", "first" and "SECOND". "A = 1" is normalised to "A=10". The new key C goes after the
        // last key of First, before the blank line, and the new section is appended after a blank
        // separator line.
        EXPECT_EQ(readFile(dir / "c.ini"),
            "; leading comment\r\n"
            "[First]\r\n"
            "# about a\r\n"
            "A=10\r\n"
            "B=2\r\n"
            "C=3\r\n"
            "\r\n"
            "[Second]\r\n"
            "X=new\r\n"
            "\r\n"
            "[Third]\r\n"
            "Z=z\r\n");
    }
}

TEST(IniFiles, SectionsKeysAndErasure)
{
    for (const auto& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        testsupport::TempDir dir;
        // The input includes a commented-out key, a quoted value and a section with no keys.
        writeFile(dir / "s.ini", "[A]\nk1=v1\n;k9=comment\nk2=\"v2\"\n[B]\nx=1\n[Empty]\n");
        auto ini = kind.make(IniPath(dir / "s.ini"));
        TStringList list;
        ini->ReadSections(list);
        EXPECT_EQ(lines(list), (std::vector<String> { u"A", u"B", u"Empty" }));
        ini->ReadSection(u"a", list);
        // The ";k9" line is a comment, so it is not listed as a key. ValueExists is false for it
        // as well.
        EXPECT_EQ(lines(list), (std::vector<String> { u"k1", u"k2" }));
        ini->ReadSectionValues(u"A", list);
        EXPECT_EQ(lines(list), (std::vector<String> { u"k1=v1", u"k2=v2" }));
        EXPECT_TRUE(ini->SectionExists(u"empty"));
        EXPECT_FALSE(ini->SectionExists(u"C"));
        EXPECT_TRUE(ini->ValueExists(u"A", u"K2"));
        EXPECT_FALSE(ini->ValueExists(u"A", u"k9"));

        ini->DeleteKey(u"A", u"K1");
        ini->EraseSection(u"b");
        ini->UpdateFile();
        // DeleteKey removes only the k1 line and keeps the neighbouring comment. EraseSection
        // drops the header together with its keys.
        EXPECT_EQ(readFile(dir / "s.ini"), "[A]\n;k9=comment\nk2=\"v2\"\n[Empty]\n");
    }
}

TEST(IniFiles, TextThatWouldBreakTheFileIsRefused)
{
    testsupport::TempDir dir;
    writeFile(dir / "r.ini", "[S]\nk=v\n");
    // Each case contains a line break, "=", "]", a comment prefix or a blank key. Any of these
    // would change how the file parses, or inject new sections, if it were written as given.
    const struct {
        const char* what;
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
    } cases[] = {
        { "line break in value", u"S", u"k", u"a\r\n[Evil]\r\nx=1" },
        { "equals in key", u"S", u"a=b", u"v" },
        { "empty key", u"S", u"  ", u"v" },
        { "comment key", u"S", u";k", u"v" },
        { "bracket in section", u"S]x", u"k", u"v" },
        { "line break in section", u"S\nT", u"k", u"v" },
    };
    for (const auto& kind : kKinds) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.what);
            // A fresh object for each case ensures that one rejected write cannot affect the next.
            // The unchanged file after UpdateFile shows that a refused write leaves nothing
            // behind.
            auto ini = kind.make(IniPath(dir / "r.ini"));
            EXPECT_THROW(ini->WriteString(c.section, c.key, c.value), EIniFileException);
            ini->UpdateFile();
            EXPECT_EQ(readFile(dir / "r.ini"), "[S]\nk=v\n");
        }
    }
}

TEST(IniFiles, MemIniFileWritesOnlyOnUpdateAndKeepsItsEncoding)
{
    testsupport::TempDir dir;
    // A UTF-8 byte order mark selects UTF8 encoding, and é decodes from its two UTF-8 bytes.
    writeFile(dir / "m.ini", "\xEF\xBB\xBF[S]\nname=caf\xC3\xA9\n");
    TMemIniFile ini(IniPath(dir / "m.ini"));
    EXPECT_EQ(ini.GetEncoding(), TEncoding::UTF8());
    EXPECT_EQ(ini.ReadString(u"S", u"name", u""), u"caf\u00e9");
    ini.WriteString(u"S", u"more", u"1");
    // TMemIniFile holds writes in memory, so the file on disk does not change until UpdateFile.
    // The save keeps the BOM.
    EXPECT_EQ(readFile(dir / "m.ini"), "\xEF\xBB\xBF[S]\nname=caf\xC3\xA9\n");
    ini.UpdateFile();
    EXPECT_EQ(readFile(dir / "m.ini"), "\xEF\xBB\xBF[S]\nname=caf\xC3\xA9\nmore=1\n");

    TStringList copy;
    ini.GetStrings(copy);
    // GetStrings yields the lines without the BOM.
    EXPECT_EQ(lines(copy), (std::vector<String> { u"[S]", u"name=caf\u00e9", u"more=1" }));
    copy.SetText(u"[T]\r\nz=26");
    // SetStrings replaces the whole content, so the old section S is gone.
    ini.SetStrings(copy);
    EXPECT_EQ(ini.ReadInteger(u"T", u"z", 0), 26);
    EXPECT_FALSE(ini.SectionExists(u"S"));

    // A file that cannot be written raises rather than pretending.
    ini.Rename(IniPath(dir / "no" / "such" / "dir.ini"), false);
    EXPECT_THROW(ini.UpdateFile(), EFCreateError);
}

TEST(IniFiles, IniFileSeesChangesMadeBehindItsBack)
{
    testsupport::TempDir dir;
    TIniFile ini(IniPath(dir / "live.ini"));
    EXPECT_EQ(ini.ReadString(u"S", u"k", u"none"), u"none");
    writeFile(dir / "live.ini", "[S]\nk=outside\n");
    // TIniFile rereads the file on each read, so a file created after construction is seen.
    EXPECT_EQ(ini.ReadString(u"S", u"k", u"none"), u"outside");

    TIniFile readOnly(IniPath(dir / "missing" / "x.ini"));
    // Writing through TIniFile fails at once with EIniFileException when the file's directory does
    // not exist.
    EXPECT_THROW(readOnly.WriteString(u"S", u"k", u"v"), EIniFileException);
}

TEST(IniFiles, ProfileCalls)
{
    testsupport::TempDir dir;
    String file = IniPath(dir / "p.ini");
    EXPECT_TRUE(WritePrivateProfileString(u"App", u"Key", u"value", file.c_str()));
    EXPECT_TRUE(WritePrivateProfileString(u"App", u"Other", u"2", file.c_str()));
    EXPECT_TRUE(WritePrivateProfileString(u"Gone", u"K", u"1", file.c_str()));
    // A null key deletes the whole section, and a null value deletes one key. A value containing a
    // line break is refused with false.
    EXPECT_TRUE(WritePrivateProfileString(u"Gone", nullptr, nullptr, file.c_str()));
    EXPECT_TRUE(WritePrivateProfileString(u"App", u"Other", nullptr, file.c_str()));
    EXPECT_FALSE(WritePrivateProfileString(u"App", u"K", u"a\nb", file.c_str()));

    Char buf[64];
    // Section and key lookup ignores case. The return value 5 is the length of "value", without
    // the terminator.
    EXPECT_EQ(GetPrivateProfileString(u"app", u"KEY", u"def", buf, 64, file.c_str()), 5u);
    EXPECT_EQ(String(buf), u"value");
    EXPECT_EQ(GetPrivateProfileString(u"App", u"none", u"def", buf, 64, file.c_str()), 3u);
    EXPECT_EQ(String(buf), u"def");
    // With a buffer of 4, three characters fit beside the terminator, so the value is cut to "val"
    // and 3 is returned.
    EXPECT_EQ(GetPrivateProfileString(u"App", u"Key", u"", buf, 4, file.c_str()), 3u);
    EXPECT_EQ(String(buf), u"val");

    WritePrivateProfileString(u"Second", u"a", u"1", file.c_str());
    // With a null section and key, the section names come back NUL-separated with an extra final
    // NUL. The count 11 excludes that final NUL, hence the n + 1.
    DWORD n = GetPrivateProfileString(nullptr, nullptr, u"", buf, 64, file.c_str());
    EXPECT_EQ(String(buf, n + 1), String(u"App\0Second\0\0", 12));
    // In 6 characters only "App" fits whole, so 4 is returned. The test expects the rest of the
    // buffer to be zeroed, overwriting the "Se" left by the previous call.
    n = GetPrivateProfileString(nullptr, nullptr, u"", buf, 6, file.c_str());
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(String(buf, 6), String(u"App\0\0\0", 6));
}

} // namespace
