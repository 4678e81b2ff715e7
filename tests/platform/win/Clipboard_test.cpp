/*
 * Tests the process clipboard and global-memory emulation through their Win32-style calls. Formats
 * enumerate in the order they were set, text is converted between the ANSI form (UTF-8 here) and
 * the Unicode form on request, and the clipboard takes ownership of the blocks handed to it and
 * frees them when they are replaced or at shutdown. The clipboard is process state shared by the
 * tests, so the tests that use it empty it first and close it when done.
 */
#include <cstring>

#include "platform/win/Clipboard.h"
#include "tests/platform/win/WinFixture.h"

namespace {

// The handle is returned unlocked; whoever receives it is responsible for it.
HGLOBAL Bytes(const void* data, std::size_t n)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
    std::memcpy(GlobalLock(h), data, n);
    GlobalUnlock(h);
    return h;
}

// GlobalSize counts the whole block, so a terminating zero is read too; e.g. "r1 c1" with its zero
// reads back as 6 bytes.
std::string Read(HANDLE h)
{
    const auto* p = static_cast<const char*>(GlobalLock(h));
    std::string s(p, GlobalSize(h));
    GlobalUnlock(h);
    return s;
}

} // namespace

TEST_F(WinTest, ClipboardRoundTripsPrivateFormatsInOrder)
{
    HWND a = Make("a", WS_POPUP, Bounds(0, 0, 10, 10));
    HWND b = Make("b", WS_POPUP, Bounds(0, 0, 10, 10));
    // Registered formats start at 0xC000, and registering the same name again gives back the same
    // number.
    const UINT grid = RegisterClipboardFormat(u"Grid Cells");
    EXPECT_GE(grid, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormat(u"Grid Cells"), grid);
    // While the clipboard is closed the set fails, so the block is still the caller's to free;
    // GlobalFree returns null when it succeeds.
    HGLOBAL refused = Bytes("x", 1);
    EXPECT_EQ(SetClipboardData(grid, refused), nullptr); // not open: the caller keeps the block
    EXPECT_EQ(GlobalFree(refused), nullptr);

    ASSERT_TRUE(OpenClipboard(a));
    EXPECT_FALSE(OpenClipboard(b)); // someone else holds it
    ASSERT_TRUE(EmptyClipboard());
    // The data holds an embedded zero; sizeof counts it and the final zero, so all 9 bytes must
    // come back, not a C string.
    const char cells[] = "r1\tc1\0r2";
    ASSERT_NE(SetClipboardData(grid, Bytes(cells, sizeof cells)), nullptr);
    const char16_t text[] = u"r1 c1";
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, Bytes(text, sizeof text)), nullptr);
    // Passing the last format returns 0, which ends the enumeration.
    EXPECT_EQ(EnumClipboardFormats(0), grid);
    EXPECT_EQ(EnumClipboardFormats(grid), CF_UNICODETEXT);
    EXPECT_EQ(EnumClipboardFormats(CF_UNICODETEXT), 0u);
    EXPECT_TRUE(CloseClipboard());
    // The window that had the clipboard open when it was filled stays its owner after closing.
    EXPECT_EQ(GetClipboardOwner(), a);

    ASSERT_TRUE(OpenClipboard(b));
    EXPECT_TRUE(IsClipboardFormatAvailable(grid));
    EXPECT_EQ(Read(GetClipboardData(grid)), std::string(cells, sizeof cells));
    // The ANSI text is made from the Unicode text (UTF-8 here).
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    // Five characters plus the zero give 6 bytes.
    EXPECT_EQ(Read(GetClipboardData(CF_TEXT)), std::string("r1 c1", 6));
    EXPECT_TRUE(EmptyClipboard());
    // Emptying removes private formats as well as text.
    EXPECT_FALSE(IsClipboardFormatAvailable(grid));
    CloseClipboard();
}

TEST_F(WinTest, AnsiTextBecomesUnicodeText)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // These UTF-8 bytes must come back as the UTF-16 text compared below, ending at the copied
    // zero.
    const char utf8[] = "Gr\xC3\xB6\xC3\x9F" "e";
    SetClipboardData(CF_TEXT, Bytes(utf8, sizeof utf8));
    HANDLE h = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(String(static_cast<const char16_t*>(GlobalLock(h))), u"Größe");
    GlobalUnlock(h);
    EmptyClipboard();
    CloseClipboard();
}

TEST_F(WinTest, GlobalMemoryRejectsHandlesItDidNotMake)
{
    // GHND gives a movable, zero-filled block, checked by counting 16 zero bytes.
    HGLOBAL h = GlobalAlloc(GHND, 16);
    EXPECT_EQ(GlobalSize(h), 16u);
    const auto* p = static_cast<const unsigned char*>(GlobalLock(h));
    EXPECT_EQ(std::count(p, p + 16, 0), 16);
    EXPECT_FALSE(GlobalUnlock(h)); // the lock count went back to zero
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalFree(h), h); // already gone
    // A freed handle can no longer be locked.
    EXPECT_EQ(GlobalLock(h), nullptr);
    int local = 0;
    // A pointer that GlobalAlloc never returned reports size 0.
    EXPECT_EQ(GlobalSize(&local), 0u);
}

// An empty block is empty text, in whichever text format it was set.
TEST_F(WinTest, EmptyTextBlocksAreEmptyText)
{
    for (UINT Set : { UINT(CF_UNICODETEXT), UINT(CF_TEXT) }) {
        SCOPED_TRACE(Set);
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        // A zero-byte block has no terminator at all, yet the clipboard still accepts it.
        ASSERT_NE(SetClipboardData(Set, GlobalAlloc(GMEM_MOVEABLE, 0)), nullptr);
        HANDLE Wide = GetClipboardData(CF_UNICODETEXT);
        ASSERT_NE(Wide, nullptr);
        // Only the converted format is read as text; the block that was set has no bytes to read.
        if (Set != CF_UNICODETEXT) {
            EXPECT_EQ(String(static_cast<const char16_t*>(GlobalLock(Wide))), u"");
            GlobalUnlock(Wide);
        }
        HANDLE Narrow = GetClipboardData(CF_TEXT);
        ASSERT_NE(Narrow, nullptr);
        if (Set != CF_TEXT) {
            // The converted ANSI text is a single zero byte: an empty string with its terminator.
            EXPECT_EQ(Read(Narrow), std::string(1, '\0'));
        }
        EXPECT_TRUE(CloseClipboard()); // hands the text to the desktop
    }
    // Leaves the clipboard empty and closed for the tests that follow.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
}

// The process clipboard owns the blocks set on it: replaced ones go at
// once, the rest when the program shuts it down.
TEST_F(WinTest, ClipboardFreesItsBlocksWhenReplacedAndAtShutdown)
{
    const UINT Cells = RegisterClipboardFormat(u"Grid Cells");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL First = Bytes("one", 3);
    // SetClipboardData returns the block it took over.
    ASSERT_EQ(SetClipboardData(Cells, First), First);
    HGLOBAL Second = Bytes("two", 3);
    ASSERT_EQ(SetClipboardData(Cells, Second), Second);
    EXPECT_EQ(GlobalSize(First), 0u) << "the replaced block is freed";
    const char16_t Text[] = u"t";
    HGLOBAL Wide = Bytes(Text, sizeof Text);
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, Wide), nullptr);
    HANDLE Made = GetClipboardData(CF_TEXT); // made by the clipboard from the text
    ASSERT_NE(Made, nullptr);
    CloseClipboard();

    // Shutdown also frees the CF_TEXT block the clipboard made itself, and clears the owner.
    ShutdownClipboard();
    for (HANDLE h : { HANDLE(Second), HANDLE(Wide), Made })
        EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(CountClipboardFormats(), 0);
    EXPECT_EQ(GetClipboardOwner(), nullptr);
    EXPECT_FALSE(IsClipboardFormatAvailable(Cells));
    // Still usable afterwards.
    ASSERT_TRUE(OpenClipboard(nullptr));
    // After shutdown the clipboard can be opened and emptied again.
    EXPECT_TRUE(EmptyClipboard());
    CloseClipboard();
}
