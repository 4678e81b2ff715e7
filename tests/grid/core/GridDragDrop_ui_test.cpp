// The grid family's OLE drag and drop: what a drop target accepts and hands
// to its hooks, what a drag's data object offers, how dropped blocks are
// read (and refused when they contradict their size), and drags through the
// platform's drag loop driven by synthetic input.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "grid/core/input/GridDragDrop.h"
#include "grid/core/settings/GridSettings.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Clipboard.h"
#include "platform/win/DragDrop.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

namespace {

using TBytes8 = std::vector<std::uint8_t>;

// Two bytes per UTF-16 code unit in memory order, plus two zero bytes unless Terminated is false:
// u"x" gives four bytes, the last two zero.
TBytes8 Wide(const String& s, bool Terminated = true)
{
    TBytes8 B(s.size() * 2);
    std::memcpy(B.data(), s.data(), B.size());
    if (Terminated)
        B.insert(B.end(), { 0, 0 });
    return B;
}

// The value's four bytes come first, then Tail. The cell blocks here are a payload byte count,
// four zero bytes, then the payload: Int32(2, {0,0,0,0,'x','y','z'}) is such a block.
TBytes8 Int32(std::int32_t V, const TBytes8& Tail = {})
{
    TBytes8 B(4 + Tail.size());
    std::memcpy(B.data(), &V, 4);
    std::copy(Tail.begin(), Tail.end(), B.begin() + 4);
    return B;
}

// A data object offering each (format, bytes) pair as a global memory block.
TComPtr<TDataObject> DataWith(const std::vector<std::pair<CLIPFORMAT, TBytes8>>& Blocks)
{
    TComPtr<TDataObject> D(new TDataObject);
    for (const auto& [Format, Bytes] : Blocks) {
        // GHND memory starts zeroed, so an empty block is still a valid handle of size zero and
        // needs no copy.
        HGLOBAL H = GlobalAlloc(GHND, Bytes.size());
        if (!Bytes.empty()) {
            std::memcpy(GlobalLock(H), Bytes.data(), Bytes.size());
            GlobalUnlock(H);
        }
        FORMATETC F;
        F.cfFormat = Format;
        STGMEDIUM M;
        M.tymed = TYMED_HGLOBAL;
        M.hGlobal = H;
        // With the release flag TRUE the data object takes ownership of H, so the helper never
        // frees it.
        EXPECT_EQ(D->SetData(&F, &M, TRUE), S_OK);
    }
    return D;
}

// Returns a copy of a real drop-files block so tests can corrupt its bytes; the handle itself is
// freed at once.
TBytes8 FileList(const std::vector<String>& Files)
{
    HGLOBAL H = CreateDropFiles(Files, true);
    TBytes8 B(GlobalSize(H));
    std::memcpy(B.data(), GlobalLock(H), B.size());
    GlobalUnlock(H);
    GlobalFree(H);
    return B;
}

// Logs every hook call.
struct TLogTarget : TDOUDropTarget {
    std::vector<std::string> Log;
    // DropText's return value; the drop cases show that a false answer lets a file list through
    // afterwards and ends with DROPEFFECT_NONE.
    bool TextAnswer = true;
    bool DropText(TPoint, const String& s) override
    {
        Log.push_back("text " + StringToUtf8(s));
        return TextAnswer;
    }
    void DropStream(TPoint, std::unique_ptr<TMemoryStream> ms) override
    {
        // The whole stream is read into a string, so the logged line shows the payload bytes, e.g.
        // "stream ab".
        std::string Bytes(std::size_t(ms->GetSize()), '\0');
        ms->Read(Bytes.data(), ms->GetSize());
        Log.push_back("stream " + Bytes);
    }
    void DropCol(TPoint, int Col) override { Log.push_back("col " + std::to_string(Col)); }
    void DropRTF(TPoint, const String& s) override { Log.push_back("rtf " + StringToUtf8(s)); }
    void DropFiles(TPoint, TStrings* Files) override { Log.push_back("files " + StringToUtf8(Files->GetCommaText())); }
    void DropURL(TPoint, const String& s) override { Log.push_back("url " + StringToUtf8(s)); }
    void DragMouseEnter() override { Log.push_back("enter"); }
    void DragMouseLeave() override { Log.push_back("leave"); }
};

struct TRtfScope {
    // This initializer runs before the constructor body, so Old holds the switch as it was before
    // EnableRTFDrop changes it; the destructor puts it back so one test's setting does not carry
    // into the next.
    bool Old = RTFDropEnabled();
    explicit TRtfScope(bool On) { EnableRTFDrop(On); }
    ~TRtfScope() { EnableRTFDrop(Old); }
};

// OLE is started for each test and stopped after it; F refers to the registered custom clipboard
// formats used to build blocks.
struct GridDragDrop : ::testing::Test {
    THeadlessSession Session;
    const TDragDropFormats& F = DragDropFormats();
    void SetUp() override { OleInitialize(); }
    void TearDown() override { OleUninitialize(); }
};

} // namespace

TEST_F(GridDragDrop, DragEnterAcceptsByFormatAndSwitch)
{
    TRtfScope Rtf(true);
    const auto Text = std::make_pair(CLIPFORMAT(CF_UNICODETEXT), Wide(u"x"));
    const auto Files = std::make_pair(CLIPFORMAT(CF_HDROP), FileList({ u"/tmp/a" }));
    const auto Url = std::make_pair(F.URL, Wide(u"http://x"));
    const auto Col = std::make_pair(F.Col, Int32(3));
    const auto Cells = std::make_pair(F.GridCells, Int32(1, { 0, 0, 0, 0, 'c' }));
    const auto Rtf1 = std::make_pair(F.RTF, TBytes8 { '{', '}', 0 });
    struct TCase {
        const char* What;
        std::vector<std::pair<CLIPFORMAT, TBytes8>> Blocks;
        bool AcceptText, AcceptFiles, AcceptURLs, AcceptCols;
        DWORD Keys, Effect;
        TDropFormats Formats;
    };
    // Rows read: formats offered, the four accept switches, key state, expected effect and formats
    // seen. Ctrl turns move into copy, a URL accepted forces a link and adds the URL formats,
    // cells need no switch, and RTF needs text accepted.
    const TCase Cases[] = {
        { "text, move allowed", { Text }, true, true, true, false, 0, DROPEFFECT_MOVE, { dfText } },
        { "text with Ctrl", { Text }, true, true, true, false, MK_CONTROL, DROPEFFECT_COPY, { dfText } },
        { "text refused", { Text }, false, true, true, false, 0, DROPEFFECT_NONE, { dfText } },
        { "only files, files refused", { Files }, true, false, true, false, 0, DROPEFFECT_NONE, { dfFile } },
        { "files", { Files }, false, true, false, false, 0, DROPEFFECT_MOVE, { dfFile } },
        { "a URL links whatever the keys", { Url, Text }, true, true, true, false, MK_CONTROL, DROPEFFECT_LINK,
            { dfText, dfURL, dfURI } },
        { "a URL refused stays text", { Url, Text }, true, true, false, false, 0, DROPEFFECT_MOVE, { dfText } },
        { "column refused", { Col }, true, true, true, false, 0, DROPEFFECT_NONE, { dfCol } },
        { "column accepted", { Col }, true, true, true, true, 0, DROPEFFECT_MOVE, { dfCol } },
        { "cells with every switch off", { Cells }, false, false, false, false, 0, DROPEFFECT_MOVE, { dfGridCells } },
        { "RTF needs text accepted", { Rtf1 }, false, true, true, true, 0, DROPEFFECT_NONE, { dfRTF } },
        { "RTF", { Rtf1 }, true, false, false, false, 0, DROPEFFECT_MOVE, { dfRTF } },
    };
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.What);
        TComPtr<TLogTarget> T(new TLogTarget);
        T->AcceptText = c.AcceptText;
        T->AcceptFiles = c.AcceptFiles;
        T->AcceptURLs = c.AcceptURLs;
        T->AcceptCols = c.AcceptCols;
        auto D = DataWith(c.Blocks);
        // Both DragEnter and DragOver overwrite Effect, so it is reset to the full offer before
        // each call.
        DWORD Effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        EXPECT_EQ(T->DragEnter(D.get(), c.Keys, { 5, 5 }, &Effect), S_OK);
        EXPECT_EQ(Effect, c.Effect);
        EXPECT_EQ(T->GetDropFormats(), c.Formats);
        // DragOver answers the same.
        Effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        T->DragOver(c.Keys, { 6, 6 }, &Effect);
        EXPECT_EQ(Effect, c.Effect);
        // Neither DragEnter nor DragOver may run a drop hook; only the enter notice is logged.
        EXPECT_EQ(T->Log, std::vector<std::string> { "enter" });
    }
}

TEST_F(GridDragDrop, DropRunsTheFirstMatchingHookThenAcceptedFilesAndAddresses)
{
    TRtfScope Rtf(false);
    const auto Text = std::make_pair(CLIPFORMAT(CF_UNICODETEXT), Wide(u"t"));
    const auto Files = std::make_pair(CLIPFORMAT(CF_HDROP), FileList({ u"/tmp/a", u"/tmp/b" }));
    const auto Url = std::make_pair(F.URL, Wide(u"http://x"));
    const auto Col = std::make_pair(F.Col, Int32(2));
    const auto Cells = std::make_pair(F.GridCells, Int32(2, { 0, 0, 0, 0, 'a', 'b' }));
    struct TCase {
        const char* What;
        std::vector<std::pair<CLIPFORMAT, TBytes8>> Blocks;
        bool AcceptFiles, AcceptURLs, TextAnswer;
        std::vector<std::string> Log;
        DWORD Effect;
    };
    // A URL is delivered from the text block ("url t"), a column wins over everything, and cells
    // win over text but still let an accepted file list follow.
    const TCase Cases[] = {
        { "URL and text: only the URL, from the text", { Url, Text, Files }, true, true, true, { "url t" },
            DROPEFFECT_MOVE },
        { "column before anything else", { Col, Text, Cells }, true, true, true, { "col 2" }, DROPEFFECT_MOVE },
        { "cells before text, then files", { Text, Cells, Files }, true, true, true,
            { "stream ab", "files /tmp/a,/tmp/b" }, DROPEFFECT_MOVE },
        { "a refused text lets the files through", { Text, Files }, true, true, false,
            { "text t", "files /tmp/a,/tmp/b" }, DROPEFFECT_NONE },
        { "files refused", { Text, Files }, false, true, true, { "text t" }, DROPEFFECT_MOVE },
        { "URL refused: neither URL nor link", { Url, Text }, true, false, true, { "text t" }, DROPEFFECT_MOVE },
    };
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.What);
        TComPtr<TLogTarget> T(new TLogTarget);
        T->AcceptFiles = c.AcceptFiles;
        T->AcceptURLs = c.AcceptURLs;
        T->AcceptCols = true;
        T->TextAnswer = c.TextAnswer;
        auto D = DataWith(c.Blocks);
        DWORD Effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        // Acceptance is decided at enter, so each drop is preceded by one; clearing the log after
        // it leaves only the drop's hooks.
        T->DragEnter(D.get(), 0, { 1, 1 }, &Effect);
        T->Log.clear();
        Effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        EXPECT_EQ(T->Drop(D.get(), 0, { 1, 1 }, &Effect), S_OK);
        EXPECT_EQ(T->Log, c.Log);
        EXPECT_EQ(Effect, c.Effect);
    }
    // Without acceptance at the enter nothing runs.
    TComPtr<TLogTarget> T(new TLogTarget);
    T->AcceptFiles = false;
    auto D = DataWith({ Files });
    DWORD Effect = DROPEFFECT_COPY;
    // Files refused at enter: the drop afterwards runs no hook and answers DROPEFFECT_NONE.
    T->DragEnter(D.get(), 0, { 1, 1 }, &Effect);
    T->Drop(D.get(), 0, { 1, 1 }, &Effect);
    EXPECT_EQ(Effect, DROPEFFECT_NONE);
    EXPECT_EQ(T->Log, std::vector<std::string> { "enter" });
}

TEST_F(GridDragDrop, MalformedBlocksAreReadWithinTheirSizeOrRefused)
{
    TBytes8 BadList = FileList({ u"/tmp/a" });
    // 0xFF in the first four bytes makes the list offset point far past the block.
    std::memset(BadList.data(), 0xFF, 4); // list offset far past the block
    TBytes8 Unterminated = FileList({ u"/tmp/a" });
    // Dropping the last four bytes removes the list's closing terminator.
    Unterminated.erase(Unterminated.end() - 4, Unterminated.end()); // the end mark is cut off
    struct TCase {
        const char* What;
        std::vector<std::pair<CLIPFORMAT, TBytes8>> Blocks;
        String Text;
        int Col;
        int StreamSize; // -1: no stream
        int FileCount;
    };
    // Empty text, Col -1, StreamSize -1 and FileCount 0 mean the reader refused or found nothing.
    // A cell block with count 2 and payload "xyz" yields a two-byte stream, while counts above the
    // payload or below zero are refused.
    const TCase Cases[] = {
        { "text without its NUL", { { CLIPFORMAT(CF_UNICODETEXT), Wide(u"abc", false) } }, u"abc", -1, -1, 0 },
        { "text with an odd last byte", { { CLIPFORMAT(CF_UNICODETEXT), TBytes8 { 'a', 0, 'b' } } }, u"a", -1, -1, 0 },
        { "column shorter than 4 bytes", { { F.Col, TBytes8 { 1, 0 } } }, u"", -1, -1, 0 },
        { "cells longer than the block", { { F.GridCells, Int32(100, { 0, 0, 0, 0, 'x' }) } }, u"", -1, -1, 0 },
        { "cells of negative size", { { F.GridCells, Int32(-1, { 0, 0, 0, 0 }) } }, u"", -1, -1, 0 },
        { "cells without their header", { { F.GridCells, TBytes8 { 1, 0 } } }, u"", -1, -1, 0 },
        { "cells that fit", { { F.GridCells, Int32(2, { 0, 0, 0, 0, 'x', 'y', 'z' }) } }, u"", -1, 2, 0 },
        { "file list offset past the end", { { CLIPFORMAT(CF_HDROP), BadList } }, u"", -1, -1, 0 },
        { "file list without its end mark", { { CLIPFORMAT(CF_HDROP), Unterminated } }, u"", -1, -1, 0 },
        { "file list", { { CLIPFORMAT(CF_HDROP), FileList({ u"/a", u"/b" }) } }, u"", -1, -1, 2 },
    };
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.What);
        auto D = DataWith(c.Blocks);
        // Each reader is tried on its own, so one block's refusal is independent of the others.
        TEnumFormats E(D.get());
        EXPECT_EQ(E.Text(), c.Text);
        EXPECT_EQ(E.Col(), c.Col);
        auto S = E.Stream();
        EXPECT_EQ(S ? int(S->GetSize()) : -1, c.StreamSize);
        EXPECT_EQ(E.Files()->GetCount(), c.FileCount);
    }
    // A drop of refused cells goes on as a drop of the text beside them.
    TComPtr<TLogTarget> T(new TLogTarget);
    auto D = DataWith(
        { { F.GridCells, Int32(100, { 0, 0, 0, 0 }) }, { CLIPFORMAT(CF_UNICODETEXT), Wide(u"plain") } });
    DWORD Effect = DROPEFFECT_COPY;
    T->DragEnter(D.get(), 0, {}, &Effect);
    T->Drop(D.get(), 0, {}, &Effect);
    EXPECT_EQ(T->Log.back(), "text plain");
}

TEST_F(GridDragDrop, TheDragsDataObjectOffersItsFormatsInOrderAsGlobalMemoryOnly)
{
    TRtfScope Rtf(true);
    const String Text = u"Z\u00fcrich \u65e5\u672c"; // 2- and 3-byte UTF-8 characters
    TMemoryStream Cells;
    Cells.Write("cells!", 6);
    struct TCase {
        const char* What;
        int Col;
        TStream* Stream;
        std::vector<CLIPFORMAT> Formats;
    };
    // Text, Unicode text and RTF are always offered, the column only when Col is not -1, and cells
    // only with a stream, always last.
    const TCase Cases[] = {
        { "text only", -1, nullptr, { CF_TEXT, CF_UNICODETEXT, F.RTF } },
        { "with a column", 4, nullptr, { CF_TEXT, CF_UNICODETEXT, F.RTF, F.Col } },
        { "cells come last", 4, &Cells, { CF_TEXT, CF_UNICODETEXT, F.RTF, F.Col, F.GridCells } },
    };
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.What);
        TComPtr<TSourceDataObject> D(new TSourceDataObject(Text, u"{\\rtf1 \u00e9}", c.Col, c.Stream));
        IEnumFORMATETC* Raw = nullptr;
        ASSERT_EQ(D->EnumFormatEtc(DATADIR_GET, &Raw), S_OK);
        auto E = TComPtr<IEnumFORMATETC>::Adopt(Raw);
        std::vector<FORMATETC> Got(8);
        ULONG N = 0;
        // Asking for 8 when fewer exist returns S_FALSE with N set to the number actually filled.
        EXPECT_EQ(E->Next(8, Got.data(), &N), S_FALSE);
        ASSERT_EQ(N, c.Formats.size());
        for (ULONG i = 0; i < N; ++i) {
            EXPECT_EQ(Got[i].cfFormat, c.Formats[i]);
            EXPECT_EQ(Got[i].ptd, nullptr);
            EXPECT_EQ(Got[i].dwAspect, DVASPECT_CONTENT);
            EXPECT_EQ(Got[i].lindex, -1);
            EXPECT_EQ(Got[i].tymed, TYMED_HGLOBAL);
        }
        // Skip past the end, Reset, and a clone keeps the position.
        EXPECT_EQ(E->Reset(), S_OK);
        // After Reset and Skip(1) the clone's first item is CF_UNICODETEXT, so the clone starts
        // where the original stood.
        EXPECT_EQ(E->Skip(1), S_OK);
        IEnumFORMATETC* CloneRaw = nullptr;
        ASSERT_EQ(E->Clone(&CloneRaw), S_OK);
        auto Clone = TComPtr<IEnumFORMATETC>::Adopt(CloneRaw);
        FORMATETC One;
        EXPECT_EQ(Clone->Next(1, &One, nullptr), S_OK);
        EXPECT_EQ(One.cfFormat, CF_UNICODETEXT);
        // Skipping past the end returns S_FALSE, and the enumerator is then exhausted.
        EXPECT_EQ(E->Skip(10), S_FALSE);
        EXPECT_EQ(E->Next(1, &One, nullptr), S_FALSE);

        FORMATETC Q;
        Q.cfFormat = F.GridCells;
        EXPECT_EQ(D->QueryGetData(&Q), c.Stream ? S_OK : DV_E_FORMATETC);
        Q.cfFormat = F.Col;
        EXPECT_EQ(D->QueryGetData(&Q), c.Col != -1 ? S_OK : DV_E_FORMATETC);
    }

    TComPtr<TSourceDataObject> D(new TSourceDataObject(Text, u"{\\rtf1 \u00e9}", -1, &Cells));
    FORMATETC Q;
    Q.cfFormat = CF_TEXT;
    // A request asking for any medium beyond HGLOBAL is refused here, as is an icon aspect below.
    Q.tymed = TYMED_HGLOBAL | TYMED_ISTREAM;
    EXPECT_EQ(D->QueryGetData(&Q), DV_E_FORMATETC);
    Q.tymed = TYMED_HGLOBAL;
    Q.dwAspect = DVASPECT_ICON;
    EXPECT_EQ(D->QueryGetData(&Q), DV_E_FORMATETC);
    IEnumFORMATETC* None = nullptr;
    EXPECT_EQ(D->EnumFormatEtc(DATADIR_SET, &None), E_NOTIMPL);
    EXPECT_EQ(D->DAdvise(&Q, 0, nullptr, nullptr), OLE_E_ADVISENOTSUPPORTED);

    // Each block holds exactly its encoded bytes and a terminator.
    auto Block = [&](CLIPFORMAT Format) {
        FORMATETC G;
        G.cfFormat = Format;
        STGMEDIUM M;
        EXPECT_EQ(D->GetData(&G, &M), S_OK);
        TBytes8 B(GlobalSize(M.hGlobal));
        std::memcpy(B.data(), GlobalLock(M.hGlobal), B.size());
        GlobalUnlock(M.hGlobal);
        ReleaseStgMedium(&M);
        return B;
    };
    // The CF_TEXT block holds the UTF-8 bytes of the text plus one zero byte, as the next checks
    // expect.
    const std::string Utf8 = StringToUtf8(Text);
    TBytes8 Ansi(Utf8.begin(), Utf8.end());
    Ansi.push_back(0);
    EXPECT_EQ(Block(CF_TEXT), Ansi);
    EXPECT_EQ(Block(CF_UNICODETEXT), Wide(Text));
    const std::string RtfUtf8 = StringToUtf8(u"{\\rtf1 \u00e9}");
    TBytes8 RtfBytes(RtfUtf8.begin(), RtfUtf8.end());
    RtfBytes.push_back(0);
    EXPECT_EQ(Block(F.RTF), RtfBytes);
    // Count 6, four zero bytes, then the six stream bytes.
    EXPECT_EQ(Block(F.GridCells), Int32(6, { 0, 0, 0, 0, 'c', 'e', 'l', 'l', 's', '!' }));

    // The cell block comes back as the same stream, and the text as the same text.
    TEnumFormats E(D.get());
    auto S = E.Stream();
    ASSERT_TRUE(S);
    std::string Back(6, '\0');
    S->Read(Back.data(), 6);
    EXPECT_EQ(Back, "cells!");
    EXPECT_EQ(E.Text(), Text);
    EXPECT_EQ(E.RTF(), u"{\\rtf1 \u00e9}");
}

namespace {

// A shown form with a logging target registered on it; drags are driven by
// input queued before the drag loop starts.
struct GridDragLoop : GridDragDrop {
    std::unique_ptr<TForm> Form;
    TComPtr<TLogTarget> Target { new TLogTarget };
    void SetUp() override
    {
        GridDragDrop::SetUp();
        // Installed before the form is created, so the form has something to paint with when
        // shown.
        InstallDeviceContextFactory();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetPosition(poDesigned);
        Form->SetBounds(100, 100, 300, 200);
        Form->Show();
        // Lets the show complete so the form has a window handle to register the target on.
        Application->ProcessMessages();
        ASSERT_EQ(RegisterDragDrop(Form->GetHandle(), Target.get()), S_OK);
    }
    void TearDown() override
    {
        // Revoked while the handle still exists, before the form is destroyed.
        RevokeDragDrop(Form->GetHandle());
        Form.reset();
        GridDragDrop::TearDown();
    }
    // The headless input functions take screen positions, so client points are converted through
    // the form.
    TPoint At(int X, int Y) { return Form->ClientToScreen(TPoint(X, Y)); }
    void Press(TPoint Screen)
    {
        Headless::MouseDown(Screen);
        // The press is handled before the drag loop starts; the moves and release queued
        // afterwards are consumed by that loop.
        Headless::PumpUntilIdle();
    }
};

} // namespace

TEST_F(GridDragLoop, TextAndCellsTravelThroughTheDragLoop)
{
    TMemoryStream Cells;
    Cells.Write("\x01\x02\x03", 3);
    Press(At(20, 20));
    Headless::MouseMove(At(40, 40));
    // The release over the form ends the drag with a drop on the registered target.
    Headless::MouseUp(At(60, 50));
    TComPtr<TDOUDropSource> Source(new TDOUDropSource);
    DWORD Effect = 0;
    EXPECT_EQ(
        StartTextDoDragDrop(Source.get(), u"\u00e9t\u00e9", u"", &Cells, DROPEFFECT_COPY | DROPEFFECT_MOVE, Effect),
        DRAGDROP_S_DROP);
    EXPECT_EQ(Effect, DROPEFFECT_MOVE);
    // Cells win over the text, so only the stream hook runs after the enter notice.
    EXPECT_EQ(Target->Log, (std::vector<std::string> { "enter", "stream \x01\x02\x03" }));
    // The caller's stream is left as it was.
    EXPECT_EQ(Cells.GetSize(), 3);
}

TEST_F(GridDragLoop, EscapeOrNoTakerCancels)
{
    struct TCase {
        const char* What;
        bool Escape;
        bool Refuse;
    };
    for (const TCase c : { TCase { "escape", true, false }, TCase { "nobody takes it", false, true } }) {
        SCOPED_TRACE(c.What);
        Target->Log.clear();
        // A column drag also lists the text formats (empty), so a refusing
        // target refuses text too.
        Target->AcceptCols = !c.Refuse;
        Target->AcceptText = !c.Refuse;
        Press(At(20, 20));
        Headless::MouseMove(At(30, 30));
        if (c.Escape)
            Headless::Key(VK_ESCAPE);
        Headless::MouseUp(At(40, 40));
        TComPtr<TDOUDropSource> Source(new TDOUDropSource);
        DWORD Effect = 0;
        EXPECT_EQ(StartColDoDragDrop(Source.get(), 3, DROPEFFECT_COPY | DROPEFFECT_MOVE, Effect), DRAGDROP_S_CANCEL);
        EXPECT_EQ(Effect, DROPEFFECT_NONE);
        EXPECT_EQ(std::count(Target->Log.begin(), Target->Log.end(), "col 3"), 0);
        // Drains leftover input and releases the mouse capture so the next case starts from a
        // clean input state.
        Headless::PumpUntilIdle();
        ReleaseCapture();
    }
}
