#pragma once
// Column and row indexes as shown and as stored, and the lists the grid
// keeps by a stored index. The two coincide until the string grid hides
// lines; the distinct types keep one from being passed for the other, so a
// list kept by stored row is read and written only with a stored row and
// a shown one needs a visible conversion first.

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

// The grid's own libraries are built with QT_GRID_OWN_CODE, and there a
// deprecation is an error. Two things are deprecated inside them:
// - the public members that take a column or row as a plain int: the
//   grid's code calls their typed forms, so a shown index cannot reach a
//   stored one unconverted;
// - making an index from a plain int: inside the grid an index comes from
//   the shown/stored maps, from a typed range whose bounds are the count of
//   its own space, or, where an int enters from outside (a public member's
//   argument, an event's answer, a setting, a file), from a conversion that
//   names the space the int is in (StoredColOf, ShownColOf, StoredRowOf,
//   ShownRowOf).
// Programs using the grid call and make them as they are.
#ifdef QT_GRID_OWN_CODE
#define GRID_PUBLIC_INT [[deprecated("inside the grid, pass the typed index (TRealCol, TDisplayRow, ...)")]]
#define GRID_INDEX_FROM_INT [[deprecated("inside the grid, make an index by a map, a typed range or a named conversion")]]
#else
#define GRID_PUBLIC_INT
#define GRID_INDEX_FROM_INT
#endif

// The typed form of an overridable public member calls its int form, so
// that an override sees every call; that one call is not reported.
#define GRID_CALLS_PUBLIC_INT(Call)                                                                                    \
    do {                                                                                                               \
        _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wdeprecated-declarations\"") Call;         \
        _Pragma("GCC diagnostic pop")                                                                                  \
    } while (false)

template<class Tag>
struct TGridIndex;

namespace GridIndexLayer {
// The index layer's own way to make an index; only the named conversions
// and the ranges below use it.
template<class Index>
constexpr Index Make(int v);
} // namespace GridIndexLayer

template<class Tag>
struct TGridIndex {
    int Value { 0 };
    constexpr TGridIndex() = default;
    GRID_INDEX_FROM_INT constexpr explicit TGridIndex(int v) : Value(v) { }
    bool operator==(const TGridIndex&) const = default;
    auto operator<=>(const TGridIndex&) const = default;
    // Steps within one space: the line n further on is a line of the same
    // space (a stored column plus one is the next stored column).
    constexpr TGridIndex operator+(int n) const { return Made(Value + n); }
    constexpr TGridIndex operator-(int n) const { return Made(Value - n); }
    constexpr TGridIndex& operator+=(int n)
    {
        Value += n;
        return *this;
    }
    constexpr TGridIndex& operator-=(int n)
    {
        Value -= n;
        return *this;
    }
    constexpr TGridIndex& operator++()
    {
        ++Value;
        return *this;
    }
    constexpr TGridIndex& operator--()
    {
        --Value;
        return *this;
    }
    // How many lines of the space lie from o to this one.
    constexpr int operator-(TGridIndex o) const { return Value - o.Value; }

private:
    struct TLayer { };
    constexpr TGridIndex(TLayer, int v) : Value(v) { }
    static constexpr TGridIndex Made(int v) { return TGridIndex(TLayer {}, v); }
    template<class Index>
    friend constexpr Index GridIndexLayer::Make(int v);
};

template<class Index>
constexpr Index GridIndexLayer::Make(int v)
{
    return Index(typename Index::TLayer {}, v);
}

struct TDisplayColTag;
struct TRealColTag;
struct TDisplayRowTag;
struct TRealRowTag;
using TDisplayCol = TGridIndex<TDisplayColTag>;
using TRealCol = TGridIndex<TRealColTag>;
using TDisplayRow = TGridIndex<TDisplayRowTag>;
using TRealRow = TGridIndex<TRealRowTag>;
// A row as the disjunct row selection keeps it: its stored row while the
// selection persists, its row in view otherwise. Only the grid, which
// knows which of the two holds, turns a shown or stored row into one.
struct TSelRowTag;
using TSelRow = TGridIndex<TSelRowTag>;

// A cell of the store: by stored column and shown row.
struct TStoredCell {
    TRealCol Col;
    TDisplayRow Row;
    bool operator==(const TStoredCell&) const = default;
};

// A cell by stored column and stored row, wherever its row stands.
struct TStoredRowCell {
    TRealCol Col;
    TRealRow Row;
    bool operator==(const TStoredRowCell&) const = default;
};

// The doors: an int from outside the grid's own code becomes an index of
// the space it is in. Use them where the int enters, once.
constexpr TRealCol StoredColOf(int c) { return GridIndexLayer::Make<TRealCol>(c); }
constexpr TDisplayCol ShownColOf(int c) { return GridIndexLayer::Make<TDisplayCol>(c); }
constexpr TRealRow StoredRowOf(int r) { return GridIndexLayer::Make<TRealRow>(r); }
constexpr TDisplayRow ShownRowOf(int r) { return GridIndexLayer::Make<TDisplayRow>(r); }
// A row of the disjunct row selection as a caller names it (a shown row,
// or a stored one while the selection persists).
constexpr TSelRow SelectionRowOf(int r) { return GridIndexLayer::Make<TSelRow>(r); }
// The maps' own steps, nowhere else: with no line out of view a shown line
// is the stored line of its number; a row of a selection that persists
// is the stored row of its number, one that does not the shown row.
constexpr TRealRow SameStoredRow(TDisplayRow r) { return GridIndexLayer::Make<TRealRow>(r.Value); }
constexpr TRealCol SameStoredCol(TDisplayCol c) { return GridIndexLayer::Make<TRealCol>(c.Value); }
constexpr TRealRow KeptStoredRow(TSelRow r) { return GridIndexLayer::Make<TRealRow>(r.Value); }
constexpr TDisplayRow KeptShownRow(TSelRow r) { return GridIndexLayer::Make<TDisplayRow>(r.Value); }

// The lines First..Last of one space, both included (none when Last <
// First), walked in order: `for (TRealCol c : IndexRange(First, Last))`.
template<class Index>
class TIndexRange {
public:
    class TIter {
    public:
        constexpr explicit TIter(Index i) : I(i) { }
        constexpr Index operator*() const { return I; }
        constexpr TIter& operator++()
        {
            ++I;
            return *this;
        }
        constexpr bool operator!=(const TIter& o) const { return I != o.I; }

    private:
        Index I;
    };
    constexpr TIndexRange(Index First, Index Last) : FFirst(First), FEnd(Last < First ? First : Last + 1) { }
    constexpr TIter begin() const { return TIter(FFirst); }
    constexpr TIter end() const { return TIter(FEnd); }
    constexpr bool Empty() const { return FEnd == FFirst; }
    constexpr int Count() const { return FEnd - FFirst; }
    constexpr Index First() const { return FFirst; }
    constexpr Index Last() const { return FEnd - 1; }
    constexpr bool Holds(Index i) const { return FFirst <= i && i < FEnd; }
    // Without Head lines at the start and Tail at the end.
    constexpr TIndexRange Inner(int Head, int Tail) const { return TIndexRange(FFirst + Head, FEnd - 1 - Tail); }
    // From line From on (a later start only).
    constexpr TIndexRange From(Index First) const { return TIndexRange(std::max(FFirst, First), FEnd - 1); }
    // Up to line Last (an earlier end only).
    constexpr TIndexRange To(Index Last) const { return TIndexRange(FFirst, std::min(FEnd - 1, Last)); }

private:
    Index FFirst, FEnd;
};

template<class Index>
constexpr TIndexRange<Index> IndexRange(Index First, Index Last)
{
    return TIndexRange<Index>(First, Last);
}

// A rectangle of shown cells, both corners included: the range selection,
// the cells a drag of the selection started from, the cells a drop wrote.
// The corners stand as given (a selection made upwards has Top below
// Bottom); Normalised puts them in order.
struct TShownRect {
    TDisplayCol Left;
    TDisplayRow Top;
    TDisplayCol Right;
    TDisplayRow Bottom;
    bool operator==(const TShownRect&) const = default;
    constexpr TShownRect Normalised() const
    {
        return { std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right), std::max(Top, Bottom) };
    }
    // The columns and rows between the corners, in order.
    constexpr TIndexRange<TDisplayCol> Cols() const;
    constexpr TIndexRange<TDisplayRow> Rows() const;
    constexpr bool Holds(TDisplayCol c, TDisplayRow r) const
    {
        const TShownRect N = Normalised();
        return N.Left <= c && c <= N.Right && N.Top <= r && r <= N.Bottom;
    }
};

constexpr TIndexRange<TDisplayCol> TShownRect::Cols() const
{
    return TIndexRange<TDisplayCol>(std::min(Left, Right), std::max(Left, Right));
}
constexpr TIndexRange<TDisplayRow> TShownRect::Rows() const
{
    return TIndexRange<TDisplayRow>(std::min(Top, Bottom), std::max(Top, Bottom));
}

// The whole of each space of a grid, bounded by that space's own count:
// every stored column (hidden ones too), the shown columns, every stored
// row (the rows hidden in the store too) and the rows in view.
template<class G>
constexpr TIndexRange<TRealCol> StoredCols(const G& Grid)
{
    return TIndexRange<TRealCol>(StoredColOf(0), StoredColOf(Grid.TotalColCount() - 1));
}
template<class G>
constexpr TIndexRange<TDisplayCol> ShownCols(const G& Grid)
{
    return TIndexRange<TDisplayCol>(ShownColOf(0), ShownColOf(Grid.GetColCount() - 1));
}
template<class G>
constexpr TIndexRange<TRealRow> StoredRows(const G& Grid)
{
    return TIndexRange<TRealRow>(StoredRowOf(0), StoredRowOf(Grid.TotalRowCount() - 1));
}
template<class G>
constexpr TIndexRange<TDisplayRow> ShownRows(const G& Grid)
{
    return TIndexRange<TDisplayRow>(ShownRowOf(0), ShownRowOf(Grid.GetRowCount() - 1));
}

// Where the line at i stands once the line at From moved to To (the lines
// between close up).
template<class Tag>
constexpr TGridIndex<Tag> MovedIndex(TGridIndex<Tag> i, TGridIndex<Tag> From, TGridIndex<Tag> To)
{
    if (i == From)
        return To;
    if (From < i && i <= To)
        return i - 1;
    if (To <= i && i < From)
        return i + 1;
    return i;
}

// A list of values by one kind of index. Entries beyond the list (and at
// negative indexes) read as the default; writing grows the list. Rows that
// come, go, move or trade places carry their entries along in one pass.
template<class Index, class T>
class TIndexedList {
    // Plain bytes for flags: entries trade places in place, no proxies.
    using TSlot = std::conditional_t<std::is_same_v<T, bool>, std::uint8_t, T>;

public:
    TIndexedList() = default;
    explicit TIndexedList(T Default) : FDefault(Default) { }

    int Count() const { return int(FItems.size()); }
    // The indexes the list holds an entry for.
    TIndexRange<Index> Indexes() const
    {
        return TIndexRange<Index>(GridIndexLayer::Make<Index>(0), GridIndexLayer::Make<Index>(Count() - 1));
    }
    bool Holds(Index i) const { return i.Value >= 0 && i.Value < Count(); }
    T Get(Index i) const { return Holds(i) ? T(FItems[std::size_t(i.Value)]) : FDefault; }
    void Set(Index i, T Value)
    {
        if (i.Value < 0)
            return;
        Grow(i.Value + 1);
        FItems[std::size_t(i.Value)] = TSlot(Value);
    }
    // The two entries trade places (nothing to do while both read as the
    // default).
    void Exchange(Index A, Index B)
    {
        if (A.Value < 0 || B.Value < 0 || A == B || (!Holds(A) && !Holds(B)))
            return;
        Grow(std::max(A.Value, B.Value) + 1);
        std::swap(FItems[std::size_t(A.Value)], FItems[std::size_t(B.Value)]);
    }
    // N default entries at At; the entries from At on move down.
    void Insert(Index At, int N)
    {
        if (!Holds(At) || N <= 0)
            return;
        FItems.insert(FItems.begin() + At.Value, std::size_t(N), TSlot(FDefault));
    }
    // The entries at the listed indexes (ascending) go; those after them
    // move up. The entries before the first one gone stay where they are
    // and the runs between gone entries move as blocks.
    void Remove(const std::vector<Index>& Gone)
    {
        const auto Items = FItems.begin();
        const std::size_t n = FItems.size();
        std::size_t Out = n, From = 0; // Out: n until an entry goes
        for (Index g : Gone) {
            if (g.Value < 0 || std::size_t(g.Value) < From)
                continue;
            const std::size_t At = std::size_t(g.Value);
            if (At >= n)
                break;
            Out = Out == n ? At : std::size_t(std::copy(Items + From, Items + At, Items + Out) - Items);
            From = At + 1;
        }
        if (Out == n)
            return;
        FItems.erase(std::copy(Items + From, FItems.end(), Items + Out), FItems.end());
    }
    // The entries at At (ascending) turn so that the one at At[Middle]
    // comes first; entries elsewhere stay.
    void Rotate(const std::vector<Index>& At, int Middle)
    {
        if (At.empty() || Middle <= 0 || Middle >= int(At.size()) || !Holds(At.front()))
            return;
        std::vector<T> Values;
        Values.reserve(At.size());
        for (Index i : At)
            Values.push_back(Get(i));
        std::rotate(Values.begin(), Values.begin() + Middle, Values.end());
        for (std::size_t k = 0; k < At.size(); ++k)
            if (Holds(At[k]) || Values[k] != FDefault)
                Set(At[k], Values[k]);
    }
    void Clear() { FItems.clear(); }
    int CountOf(T Value) const { return int(std::count(FItems.begin(), FItems.end(), TSlot(Value))); }
    // The entries holding Value before End.
    int CountOf(T Value, Index End) const
    {
        const auto Last = FItems.begin() + std::clamp(End.Value, 0, Count());
        return int(std::count(FItems.begin(), Last, TSlot(Value)));
    }
    // The indexes whose entry holds Value, ascending.
    std::vector<Index> IndexesOf(T Value) const
    {
        std::vector<Index> Found;
        for (std::size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i] == TSlot(Value))
                Found.push_back(GridIndexLayer::Make<Index>(int(i)));
        return Found;
    }

private:
    void Grow(int N)
    {
        if (Count() < N)
            FItems.resize(std::size_t(N), TSlot(FDefault));
    }
    std::vector<TSlot> FItems;
    T FDefault {};
};
