#pragma once
// Doubling benches of the grid's readers (see bench/Doubling.h). A reader
// takes what the grid's own writer made of a grid of one shape, at n and
// at 2n, into an empty grid. The shapes are what a user can make as large
// as he likes: many rows, many columns, one long field, one field of many
// lines, many merged cells, many nodes. Before the timed runs each size is
// read once and compared with the grid it was written from.

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "bench/Doubling.h"
#include "bench/ListingRows.h"
#include "grid/core/DedOzovedUrad.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Streams.h"

namespace benchgrid {

// A stream over bytes held elsewhere, read where they lie.
class TBytesView : public TCustomMemoryStream {
public:
    explicit TBytesView(const std::string& Bytes) { SetPointer(const_cast<char*>(Bytes.data()), Int64(Bytes.size())); }
    Int64 Write(const void*, Int64) override { return 0; }
};

// A file a writer made in the private temporary folder, deleted with its
// last holder.
class TWrittenFile {
public:
    template<class Save>
    TWrittenFile(const String& Name, Save&& SaveTo) : FName(GetPrivateTempDirectory() + Name)
    {
        SaveTo(FName);
    }
    TWrittenFile(TWrittenFile&& From) noexcept : FName(std::exchange(From.FName, String())) { }
    TWrittenFile& operator=(TWrittenFile&& From) noexcept
    {
        std::swap(FName, From.FName);
        return *this;
    }
    ~TWrittenFile()
    {
        if (!FName.empty())
            DeleteFile(FName);
    }
    const String& Name() const { return FName; }

private:
    String FName;
};

// The bytes a writer put into a file of the private temporary folder.
template<class Save>
std::string WrittenBytes(const String& Name, Save&& SaveTo)
{
    const TWrittenFile File(Name, SaveTo);
    TFileStream In(File.Name(), fmOpenRead | fmShareDenyNone);
    std::string Bytes(std::size_t(In.GetSize()), '\0');
    if (!Bytes.empty())
        In.ReadBuffer(Bytes.data(), Int64(Bytes.size()));
    return Bytes;
}

enum class TShape { Rows, Columns, Field, Lines, Merged, Nodes };

struct TShapeSize {
    TShape Shape;
    long N;
};

inline const char* ShapeName(TShape Shape)
{
    switch (Shape) {
    case TShape::Rows: return "rows";
    case TShape::Columns: return "columns";
    case TShape::Field: return "one long field";
    case TShape::Lines: return "one field of many lines";
    case TShape::Merged: return "rows with merged cells";
    default: return "rows in nodes";
    }
}

constexpr int kWideRows = 40;
constexpr int kNodeRows = 10;

// A grid of the shape at size n: n rows of 15 listing fields (one in ten
// with a field of two lines); forty rows of n listing fields; one field of
// n characters with commas, semicolons, quotes and tabs among its words;
// one field of n lines; n rows with two cells merged and a colour in each;
// n rows under a node every ten rows.
inline void FillShape(TDedOzovedUrad& G, TShape Shape, long N)
{
    G.BeginUpdate();
    switch (Shape) {
    case TShape::Rows:
    case TShape::Merged:
    case TShape::Nodes:
        G.SetColCount(15);
        G.SetRowCount(int(N));
        for (int r = 0; r < N; ++r)
            for (int c = 0; c < 15; ++c)
                G.SetCellEx(c, r, benchrows::ExportField(c, r));
        for (int r = 0; Shape == TShape::Merged && r < N; ++r) {
            G.MergeCells(1, r, 2, 1);
            G.SetColors(3, r, r % 2 ? clYellow : clAqua);
        }
        for (int r = 0; Shape == TShape::Nodes && r < N; r += kNodeRows)
            G.AddNode(r, kNodeRows);
        break;
    case TShape::Columns:
        G.SetColCount(int(N));
        G.SetRowCount(kWideRows);
        for (int r = 0; r < kWideRows; ++r)
            for (int c = 0; c < N; ++c)
                G.SetCellEx(c, r, benchrows::ExportField(c % 15, r * int(N) + c));
        break;
    case TShape::Field: {
        static const String Words = u"Level 3, \"Kent\" Street;\tSydney ";
        String Text;
        Text.reserve(std::size_t(N));
        while (Text.size() < std::size_t(N))
            Text += Words;
        Text.resize(std::size_t(N));
        G.SetCellEx(0, 0, Text);
        break;
    }
    case TShape::Lines: {
        String Text;
        for (long i = 0; i < N; ++i)
            Text += (i ? u"\r\nline " : u"line ") + IntToStr(int(i));
        G.SetCellEx(0, 0, Text);
        break;
    }
    }
    G.EndUpdate();
}

// A grid as the benches read into: no fixed lines, one row and column,
// editing on, which a paste needs, and every line of a cell read back.
inline std::unique_ptr<TDedOzovedUrad> EmptyGrid()
{
    auto G = std::make_unique<TDedOzovedUrad>(nullptr);
    G->SetFixedRows(0);
    G->SetFixedCols(0);
    G->SetColCount(1);
    G->SetRowCount(1);
    G->SetOptions(G->GetOptions() + goEditing);
    G->SetMultilinecells(true);
    return G;
}

// The inputs of a file reader: what Save(grid, file name) writes into a
// file named after the size; and the reader, Load(grid, file name).
template<class Save>
auto FileWriter(const char* Suffix, Save SaveTo)
{
    return [Suffix, SaveTo](TDedOzovedUrad& G, long n) {
        return TWrittenFile(u"doubling" + IntToStr(int(n)) + Utf8ToString(Suffix),
            [&](const String& File) { SaveTo(G, File); });
    };
}

template<class Load>
auto FileReader(Load LoadFrom)
{
    return [LoadFrom](const TWrittenFile& File, TDedOzovedUrad& G) { LoadFrom(G, File.Name()); };
}

// The same for a stream reader: the bytes Save(grid, stream) writes, and the
// reader, Load(grid, stream), over them where they lie.
template<class Save>
auto StreamWriter(Save SaveTo)
{
    return [SaveTo](TDedOzovedUrad& G, long) {
        TMemoryStream Stream;
        SaveTo(G, Stream);
        return std::string(static_cast<const char*>(Stream.GetMemory()), std::size_t(Stream.GetSize()));
    };
}

template<class Load>
auto StreamReader(Load LoadFrom)
{
    return [LoadFrom](const std::string& Bytes, TDedOzovedUrad& G) {
        TBytesView Stream(Bytes);
        LoadFrom(G, Stream);
    };
}

// Whether To holds From's cells (To may be larger).
inline bool SameCells(TDedOzovedUrad& From, TDedOzovedUrad& To)
{
    if (To.GetColCount() < From.GetColCount() || To.GetRowCount() < From.GetRowCount())
        return false;
    for (int r = 0; r < From.GetRowCount(); ++r)
        for (int c = 0; c < From.GetColCount(); ++c)
            if (From.GetCellEx(c, r) != To.GetCellEx(c, r))
                return false;
    return true;
}

// Reader reads Write(source grid, n)'s input into an empty grid: Stage
// (untimed) makes the input ready before each run, Read reads it.
template<class Write, class Stage, class Read>
void Measure(const std::string& Reader, TShapeSize S, Write&& WriteInput, Stage&& StageInput, Read&& ReadInto)
{
    using TInput = decltype(WriteInput(std::declval<TDedOzovedUrad&>(), 0L));
    std::map<long, std::pair<std::unique_ptr<TDedOzovedUrad>, TInput>> Sizes;
    const std::string Name = Reader + ", " + ShapeName(S.Shape);
    bool Same = true;
    for (long n : { S.N, 2 * S.N }) {
        auto Source = EmptyGrid();
        FillShape(*Source, S.Shape, n);
        TInput Input = WriteInput(*Source, n);
        auto Target = EmptyGrid();
        StageInput(Input);
        ReadInto(Input, *Target);
        Same = Same && SameCells(*Source, *Target);
        Sizes.emplace(n, std::make_pair(std::move(Source), std::move(Input)));
    }
    if (!Same)
        std::printf("%s: THE GRID READ DIFFERS FROM THE GRID WRITTEN\n", Name.c_str());
    struct TRun {
        const TInput* Input { nullptr };
        std::unique_ptr<TDedOzovedUrad> Grid;
    };
    benchdoubling::Print(benchdoubling::MeasureFresh(
        Name, S.N,
        [&](long n) {
            TRun Run { &Sizes.at(n).second, EmptyGrid() };
            StageInput(*Run.Input);
            return Run;
        },
        [&](TRun& Run) { ReadInto(*Run.Input, *Run.Grid); }));
}

// The same for inputs that need no staging.
template<class Write, class Read>
void Measure(const std::string& Reader, TShapeSize S, Write&& WriteInput, Read&& ReadInto)
{
    Measure(Reader, S, WriteInput, [](const auto&) { }, ReadInto);
}

} // namespace benchgrid
