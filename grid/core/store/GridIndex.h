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

// The grid's own libraries are built with QT_GRID_OWN_CODE: there the
// public members that take a stored column as a plain int are reported
// when called, so the grid's code passes its stored columns typed and a
// shown column cannot slip in unconverted. Programs using the grid call
// them as they are.
#ifdef QT_GRID_OWN_CODE
#define GRID_PUBLIC_INT_COL [[deprecated("inside the grid, pass the stored column as TRealCol")]]
#else
#define GRID_PUBLIC_INT_COL
#endif

template<class Tag>
struct TGridIndex {
    int Value { 0 };
    constexpr TGridIndex() = default;
    constexpr explicit TGridIndex(int v) : Value(v) { }
    bool operator==(const TGridIndex&) const = default;
    auto operator<=>(const TGridIndex&) const = default;
};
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

// Where the line at i stands once the line at From moved to To (the lines
// between close up).
template<class Tag>
constexpr TGridIndex<Tag> MovedIndex(TGridIndex<Tag> i, TGridIndex<Tag> From, TGridIndex<Tag> To)
{
    if (i == From)
        return To;
    if (From < i && i <= To)
        return TGridIndex<Tag>(i.Value - 1);
    if (To <= i && i < From)
        return TGridIndex<Tag>(i.Value + 1);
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
    // move up.
    void Remove(const std::vector<Index>& Gone)
    {
        std::size_t Out = 0, k = 0;
        for (std::size_t i = 0; i < FItems.size(); ++i) {
            while (k < Gone.size() && Gone[k].Value < int(i))
                ++k;
            if (k < Gone.size() && Gone[k].Value == int(i))
                continue;
            FItems[Out++] = FItems[i];
        }
        FItems.resize(Out);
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
                Found.push_back(Index(int(i)));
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
