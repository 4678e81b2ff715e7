/*
 * Exercises the stream classes through their public calls: memory streams for short and
 * all-or-nothing reads, gap filling, seeking and resizing, then CopyFrom, string streams in two
 * encodings, and file streams on disk, on bad paths and on a named pipe. Each test builds its own
 * streams or temporary folder, so the tests share only path16 and the support fixtures. Read
 * returns whatever bytes are there. ReadBuffer and CopyFrom either move the whole count or throw
 * EReadError.
 */
#include "platform/rtl/Streams.h"

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/rtl/StringList.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Pipes.h"

namespace {

// Turns a filesystem path into the String the streams take by decoding the path's narrow string as
// UTF-8.
String path16(const std::filesystem::path& p) { return Utf8ToString(p.string()); }

TEST(MemoryStream, ShortReadsAndAllOrNothingBuffers)
{
    TMemoryStream s;
    s.WriteBuffer("abcdef", 6);
    EXPECT_EQ(s.GetSize(), 6);
    // Writing leaves the position at the end, so every read below first moves it back.
    EXPECT_EQ(s.GetPosition(), 6);

    char buf[8] = {};
    s.SetPosition(4);
    // From position 4 only 2 of the 6 bytes remain, so Read returns 2 instead of failing, and the
    // next call at the end returns 0.
    EXPECT_EQ(s.Read(buf, 8), 2);
    EXPECT_EQ(std::string(buf, 2), "ef");
    EXPECT_EQ(s.Read(buf, 8), 0);

    s.SetPosition(4);
    // ReadBuffer needs the whole count: 3 bytes asked for at position 4, with 2 left, throws.
    EXPECT_THROW(s.ReadBuffer(buf, 3), EReadError);
    try {
        s.SetPosition(5);
        s.ReadBuffer(buf, 2);
        FAIL() << "no exception";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message, u"Stream read error");
    }
    // A zero-length read succeeds anywhere, also past the end.
    s.SetPosition(100);
    EXPECT_NO_THROW(s.ReadBuffer(buf, 0));
}

TEST(MemoryStream, WritingPastTheEndFillsTheGapWithZeros)
{
    TMemoryStream s;
    s.WriteBuffer("ab", 2);
    // Moves to position 4, two bytes past the end of the 2-byte data, without growing the stream.
    s.Seek(2, soCurrent);
    s.WriteBuffer("z", 1);
    // Size 5 is 'a' and 'b' at 0 and 1, zeros at 2 and 3, and 'z' at 4.
    ASSERT_EQ(s.GetSize(), 5);
    EXPECT_EQ(std::memcmp(s.GetMemory(), "ab\0\0z", 5), 0);
}

TEST(MemoryStream, SeekOriginsAndNegativeTargets)
{
    TMemoryStream s;
    s.WriteBuffer("0123456789", 10);
    // The rows run in order against one stream, so each soCurrent row and each refused target
    // depends on where the row before left the position.
    const struct {
        Int64 offset;
        TSeekOrigin origin;
        Int64 expected;
    } cases[] = {
        { 3, soBeginning, 3 },
        { 2, soCurrent, 5 },
        { -1, soEnd, 9 },
        { -20, soEnd, 9 }, // before the start: the position stays
        { -1, soBeginning, 9 },
        { 0, soEnd, 10 },
    };
    // Trace: 3; then 3 + 2 = 5; 10 - 1 = 9; 10 - 20 = -10 is refused and stays 9; -1 from the
    // start is refused and stays 9; 0 from the end is 10.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(s.Seek(c.offset, c.origin), c.expected);
    }
}

TEST(MemoryStream, SetSizeTruncatesAndClampsThePosition)
{
    TMemoryStream s;
    s.WriteBuffer("0123456789", 10);
    // Shrinking below the position pulls the position back to the new size, 4.
    s.SetSize(4);
    EXPECT_EQ(s.GetSize(), 4);
    EXPECT_EQ(s.GetPosition(), 4);
    // Growing again zero-fills: bytes 4 and 5, cut off before, come back as zeros and not as "45".
    s.SetSize(6);
    EXPECT_EQ(std::memcmp(s.GetMemory(), "0123\0\0", 6), 0);
    EXPECT_THROW(s.SetSize(-1), EStreamError);
    s.Clear();
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_EQ(s.GetPosition(), 0);
}

TEST(Stream, CopyFromZeroCopiesTheWholeSourceFromItsStart)
{
    TStringStream source(u"hello world");
    source.SetPosition(6);
    TMemoryStream dest;
    // A count of 0 copies all 11 bytes from the start and ignores the position 6 set above.
    EXPECT_EQ(dest.CopyFrom(source, 0), 11);
    EXPECT_EQ(std::string(static_cast<char*>(dest.GetMemory()), 11), "hello world");

    // A positive count copies from the current position, and a source too
    // short for the count raises instead of copying half.
    source.SetPosition(6);
    TMemoryStream part;
    EXPECT_EQ(part.CopyFrom(source, 5), 5);
    EXPECT_EQ(std::string(static_cast<char*>(part.GetMemory()), 5), "world");
    // From position 8 only 3 bytes remain for a count of 5.
    source.SetPosition(8);
    EXPECT_THROW(part.CopyFrom(source, 5), EReadError);
}

TEST(Stream, CopyFromCrossesChunkBoundaries)
{
    // The byte pattern i * 7 makes a lost or misplaced stretch show up in the memcmp below.
    TBytes big(200000);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = std::uint8_t(i * 7);
    TBytesStream source(big);
    TMemoryStream dest;
    EXPECT_EQ(dest.CopyFrom(source, 0), Int64(big.size()));
    EXPECT_EQ(std::memcmp(dest.GetMemory(), big.data(), big.size()), 0);
}

TEST(StringStream, EncodesAndDecodesItsText)
{
    // In UTF-16 the two characters take 2 bytes each, 4 in all.
    TStringStream s(u"a\u00e9", TEncoding::Unicode());
    EXPECT_EQ(s.GetSize(), 4);
    EXPECT_EQ(s.GetDataString(), u"a\u00e9");
    // Seeks to the end so the write appends instead of overwriting.
    s.Seek(0, soEnd);
    s.WriteString(u"!");
    EXPECT_EQ(s.GetDataString(), u"a\u00e9!");
    // Byte 2 is the first byte after "a" in UTF-16, so the read gives the rest; 100 is more than
    // remains.
    s.SetPosition(2);
    EXPECT_EQ(s.ReadString(100), u"\u00e9!");

    // Without an encoding argument the text is stored as UTF-8, where é takes 2 bytes.
    TStringStream ansi(u"\u00e9");
    EXPECT_EQ(ansi.GetSize(), 2); // UTF-8 bytes
}

TEST(FileStream, WritesReadsAndReopens)
{
    testsupport::TempDir dir;
    String name = path16(dir / "data.bin");
    {
        // fmCreate writes 10 bytes, then SetSize cuts the file to "01234567".
        TFileStream f(name, fmCreate);
        f.WriteBuffer("0123456789", 10);
        f.SetSize(8);
        EXPECT_EQ(f.GetSize(), 8);
    }
    {
        // Reopened for writing without truncation, so the last two bytes, "67", are overwritten
        // with "AB".
        TFileStream f(name, fmOpenReadWrite | fmShareDenyNone);
        f.Seek(-2, soEnd);
        f.WriteBuffer("AB", 2);
    }
    TFileStream f(name, fmOpenRead);
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, 16), 8);
    EXPECT_EQ(std::string(buf, 8), "012345AB");
    // A stream opened with fmOpenRead refuses writes with EWriteError.
    EXPECT_THROW(f.WriteBuffer("x", 1), EWriteError);
}

TEST(FileStream, ReportsTheFileAndTheReason)
{
    testsupport::TempDir dir;
    String missing = path16(dir / "missing.txt");
    try {
        TFileStream f(missing, fmOpenRead);
        FAIL() << "no exception";
    } catch (const EFOpenError& e) {
        // rfind at position 0 is a starts-with test: the quoted name comes first, and the size
        // check below needs a reason after it.
        EXPECT_EQ(e.Message.rfind(u"Cannot open file \"" + missing + u"\". ", 0), 0u) << StringToUtf8(e.Message);
        EXPECT_GT(e.Message.size(), missing.size() + 20);
    }
    // A folder cannot be opened as a file stream.
    EXPECT_THROW(TFileStream(path16(dir.path()), fmOpenRead), EFOpenError);
    String inMissingFolder = path16(dir / "no" / "file.txt");
    try {
        // A missing parent folder makes creation fail with EFCreateError, not EFOpenError.
        TFileStream f(inMissingFolder, fmCreate);
        FAIL() << "no exception";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message.rfind(u"Cannot create file \"" + inMissingFolder + u"\". ", 0), 0u);
    }
}

// A file stream made on a pipe: refused at once when no program reads it
// (a window saving there would freeze), written whole when one does.
TEST(FileStream, CreatingOnAPipeNeverWaitsForAReader)
{
    testsupport::TempDir dir;
    TMemoryStream memory;
    TBytes data(200000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = Byte(i * 7);
    memory.WriteBuffer(data.data(), Int64(data.size()));
    TStringList lines;
    lines.Add(u"line");
    // Two savers of different classes, each run against a pipe nobody reads.
    const struct {
        const char* name;
        std::function<void(const String&)> save;
    } cases[] = {
        { "TMemoryStream::SaveToFile", [&](const String& f) { memory.SaveToFile(f); } },
        { "TStrings::SaveToFile", [&](const String& f) { lines.SaveToFile(f); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pipe = dir / c.name;
        // A case passes when the result shows no wait and carries the no-reader message. The first
        // case's pipe is reused below.
        const auto result = testsupport::SaveToUnreadPipe(pipe, [&] { c.save(path16(pipe)); });
        EXPECT_FALSE(result.Waited);
        EXPECT_NE(result.Message.find("No program is reading from the pipe"), std::string::npos) << result.Message;
    }

    // More than the pipe holds at once reaches a reader that takes it.
    const auto pipe = dir / "TMemoryStream::SaveToFile";
    // O_NONBLOCK keeps this open from waiting for a writer, and the reader exists before
    // SaveToFile runs, so the save finds it.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    TBytes received;
    std::thread drain([&] {
        Byte buf[4096];
        pollfd p { reader, POLLIN, 0 };
        // The loop ends after 5 s with nothing to read, on end of file (read gives 0 once the
        // writer closes), or on an error other than EAGAIN.
        while (::poll(&p, 1, 5000) > 0) {
            const ssize_t n = ::read(reader, buf, sizeof buf);
            if (n > 0)
                received.insert(received.end(), buf, buf + n);
            else if (n == 0 || errno != EAGAIN)
                break;
        }
    });
    // The 200000 bytes are more than the pipe takes at once, so the save only completes while the
    // thread drains it.
    memory.SaveToFile(path16(pipe));
    drain.join();
    ::close(reader);
    EXPECT_EQ(received, data);
}

TEST(MemoryStream, SavesAndLoadsFiles)
{
    testsupport::TempDir dir;
    String name = path16(dir / "m.bin");
    TMemoryStream out;
    out.WriteBuffer("\0\1\2", 3);
    out.SaveToFile(name);
    TMemoryStream in;
    // Older, longer content checks that LoadFromFile replaces the data whole: the size becomes 3
    // and the position 0.
    in.WriteBuffer("old content", 11);
    in.LoadFromFile(name);
    EXPECT_EQ(in.GetSize(), 3);
    EXPECT_EQ(in.GetPosition(), 0);
    EXPECT_EQ(std::memcmp(in.GetMemory(), "\0\1\2", 3), 0);
}

} // namespace
