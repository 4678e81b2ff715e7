#include "grid/core/editors/RirEvozUndoRedo.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "grid/core/store/BaseGrid.h"

QT_PUBLISHED(TUndoRedoItem, QT_PROP(Row), QT_PROP(Col), QT_PROP(Value), QT_PROP(OrigValue), QT_PROP(SequenceStart),
    QT_PROP(SequenceStop))
QT_PUBLISHED(TUndoRedoCollection)
QT_PUBLISHED(TRirEvozUndoRedo, QT_PROP(MaxLevel), QT_EVENT(OnUndo), QT_EVENT(OnRedo))

TRirEvozUndoRedo::TRirEvozUndoRedo(TComponent* AOwner)
    : TComponent(AOwner)
    , FItems(std::make_unique<TUndoRedoCollection>())
{
}

// Going unlinks the grid through the free notification.
TRirEvozUndoRedo::~TRirEvozUndoRedo() = default;

void TRirEvozUndoRedo::SetGrid(TBaseGrid* Value)
{
    if (FGrid == Value)
        return;
    if (FGrid)
        FGrid->RemoveFreeNotification(this);
    FGrid = Value;
    if (FGrid)
        FGrid->FreeNotification(this);
}

void TRirEvozUndoRedo::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FGrid)
        FGrid = nullptr;
}

// The grid's side of the link.
void TBaseGrid::SetUndoRedo(TRirEvozUndoRedo* Value)
{
    if (FUndoRedo == Value)
        return;
    TRirEvozUndoRedo* Old = FUndoRedo;
    FUndoRedo = Value;
    if (Old && Old->GetGrid() == this)
        Old->SetGrid(nullptr);
    if (Value)
        Value->SetGrid(this);
}

namespace {

// The line's tag, made when it has none yet.
template<class Index>
int TagOf(TIndexedList<Index, int>& Tags, Index Line, int& Last)
{
    if (Line.Value < 0)
        return 0;
    int Tag = Tags.Get(Line);
    if (Tag == 0)
        Tags.Set(Line, Tag = ++Last);
    return Tag;
}

template<class Index>
void PlacesOf(const TIndexedList<Index, int>& Tags, std::unordered_map<int, int>& Places)
{
    for (const Index i : Tags.Indexes())
        if (const int Tag = Tags.Get(i))
            Places[Tag] = i.Value;
}

} // namespace

int TBaseGrid::UndoRowTag(TRealRow ARow) { return TagOf(FUndoRowTags, ARow, FUndoTagCount); }
int TBaseGrid::UndoColTag(TRealCol ACol) { return TagOf(FUndoColTags, ACol, FUndoTagCount); }

void TBaseGrid::UndoTagPlaces(std::unordered_map<int, int>& Rows, std::unordered_map<int, int>& Cols) const
{
    PlacesOf(FUndoRowTags, Rows);
    PlacesOf(FUndoColTags, Cols);
}

void TBaseGrid::UndoCellsExchanged(TStoredRowCell Cell1, TStoredRowCell Cell2)
{
    if (!FUndoRedo || FUndoRedo->GetItems()->Count() == 0 || Cell1 == Cell2 || Cell1.Row.Value < 0
        || Cell2.Row.Value < 0)
        return;
    // An entry tags its cell's row and column when it is made: two cells
    // neither of whose lines is tagged are named by no entry.
    const bool Tagged1 = FUndoColTags.Get(Cell1.Col) != 0 && FUndoRowTags.Get(Cell1.Row) != 0;
    const bool Tagged2 = FUndoColTags.Get(Cell2.Col) != 0 && FUndoRowTags.Get(Cell2.Row) != 0;
    if (!Tagged1 && !Tagged2)
        return;
    FUndoRedo->CellsExchanged(
        UndoColTag(Cell1.Col), UndoRowTag(Cell1.Row), UndoColTag(Cell2.Col), UndoRowTag(Cell2.Row));
}

void TBaseGrid::SetStoredRowCell(TRealCol ACol, TRealRow ARow, const String& Value, bool CheckBoxStep)
{
    if (CheckBoxStep && CellHasCheckBox(ACol, ShownRowOf(ARow.Value)))
        SetCheckBoxFromText(ACol, ARow, Value);
    else
        SetCellEx(ACol, ShownRowOf(ARow.Value), Value); // the base grid keeps no row out of view
}

void TBaseGrid::Notification(TComponent* AComponent, TOperation Operation)
{
    TObjStringGrid::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FUndoRedo)
        FUndoRedo = nullptr;
}

// ---- recording ----

void TRirEvozUndoRedo::DiscardRedoTail()
{
    if (FLevel >= FItems->Count())
        return;
    const int Keep = FLevel;
    int i = 0;
    FItems->DeleteWhere([&](TCollectionItem*) { return i++ >= Keep; });
}

TUndoRedoItem* TRirEvozUndoRedo::Append(TRealCol ACol, TRealRow ARow)
{
    DiscardRedoTail();
    TUndoRedoItem* Item = FItems->Add();
    Item->SetRealCol(ACol);
    Item->SetRealRow(ARow);
    return Item;
}

void TRirEvozUndoRedo::Appended()
{
    FLevel = FItems->Count();
    TrimToMaxLevel();
}

// Whole steps go from the oldest end: a sequence with its markers or one
// change. The newest step and a sequence still being recorded stay, so a
// step is never left without its start marker.
void TRirEvozUndoRedo::TrimToMaxLevel()
{
    if (FMaxLevel <= 0)
        return;
    while (FItems->Count() > FMaxLevel) {
        int StepEnd = 0; // the last entry of the oldest step
        if (Entry(0)->GetSequenceStart()) {
            StepEnd = -1;
            for (int i = 1; i < FItems->Count(); ++i)
                if (Entry(i)->IsMarker()) {
                    if (Entry(i)->GetSequenceStop())
                        StepEnd = i;
                    break;
                }
            if (StepEnd < 0)
                break; // the sequence being recorded
        }
        if (StepEnd >= FItems->Count() - 1)
            break; // the newest step
        int i = 0;
        FItems->DeleteWhere([&](TCollectionItem*) { return i++ <= StepEnd; });
        FLevel = std::max(0, FLevel - (StepEnd + 1));
    }
}

void TRirEvozUndoRedo::RegisterChange(
    TRealCol ACol, TRealRow ARow, const String& OldValue, const String& NewValue, TUndoKind Kind)
{
    FRegisteringKind = Kind;
    struct TReset {
        TUndoKind& K;
        ~TReset() { K = ukAsCell; }
    } Reset { FRegisteringKind };
    RegisterChange(ACol, ARow, OldValue, NewValue);
}

void TRirEvozUndoRedo::RegisterBoxRemoved(TRealCol ACol, TRealRow ARow, const TUndoBox& Box, const String& State)
{
    FRegisteringBox = Box;
    RegisterChange(ACol, ARow, State, String(), ukBoxObject);
}

void TRirEvozUndoRedo::RegisterChange(int ACol, int ARow, const String& OldValue, const String& NewValue)
{
    const TUndoKind Kind = std::exchange(FRegisteringKind, ukAsCell);
    TRealCol Col = StoredColOf(ACol);
    TRealRow Row = StoredRowOf(ARow);
    // A change through a covered cell of a merged area changed the area's
    // base: that cell is the one to give its text back. A box belongs to
    // its own cell.
    if (FGrid && Kind != ukCheckBox && Kind != ukBoxObject) {
        const TStoredRowCell Base = FGrid->StoredBaseOf(Col, Row);
        Col = Base.Col;
        Row = Base.Row;
    }
    TUndoRedoItem* Item = Append(Col, Row);
    if (FGrid)
        Item->SetTags(FGrid->UndoColTag(Col), FGrid->UndoRowTag(Row));
    Item->SetValue(NewValue);
    Item->SetOrigValue(OldValue);
    Item->SetKind(Kind);
    if (Kind == ukBoxObject)
        Item->SetBox(std::exchange(FRegisteringBox, TUndoBox()));
    Appended();
}

void TRirEvozUndoRedo::WithdrawEntry(int ID)
{
    const TUndoRedoItem* Item = EntryByID(ID);
    if (!Item)
        return;
    const int Index = Item->GetIndex();
    if (Index < FLevel)
        --FLevel;
    FItems->Delete(Index);
}

void TRirEvozUndoRedo::StartSequence()
{
    Append(StoredColOf(-1), StoredRowOf(-1))->SetSequenceStart(true);
    Appended();
}

void TRirEvozUndoRedo::StopSequence()
{
    Append(StoredColOf(-1), StoredRowOf(-1))->SetSequenceStop(true);
    Appended();
}

void TRirEvozUndoRedo::CellsExchanged(int ColTag1, int RowTag1, int ColTag2, int RowTag2)
{
    for (int i = 0; i < FItems->Count(); ++i) {
        TUndoRedoItem* E = Entry(i);
        if (E->IsMarker())
            continue;
        if (E->GetColTag() == ColTag1 && E->GetRowTag() == RowTag1)
            E->SetTags(ColTag2, RowTag2);
        else if (E->GetColTag() == ColTag2 && E->GetRowTag() == RowTag2)
            E->SetTags(ColTag1, RowTag1);
    }
}

void TRirEvozUndoRedo::End(TUndoRedoItem& E)
{
    E.SetTags(-1, -1);
    E.SetHeld(false);
}

std::unordered_set<int> TRirEvozUndoRedo::RowTagsOf(const std::vector<TRealRow>& Rows) const
{
    std::unordered_set<int> Tags;
    for (const TRealRow Row : Rows)
        if (const int Tag = FGrid->UndoRowTagAt(Row))
            Tags.insert(Tag);
    return Tags;
}

void TRirEvozUndoRedo::ForColumnEntries(
    TRealCol ACol, const std::unordered_set<int>* RowTags, const std::function<void(TUndoRedoItem&)>& Visit)
{
    const int ColTag = FGrid ? FGrid->UndoColTagAt(ACol) : 0;
    if (ColTag == 0)
        return;
    for (int i = 0; i < FItems->Count(); ++i)
        if (TUndoRedoItem* E = Entry(i);
            !E->IsMarker() && E->GetColTag() == ColTag && (!RowTags || RowTags->contains(E->GetRowTag())))
            Visit(*E);
}

void TRirEvozUndoRedo::EndEntriesOf(TRealCol ACol, TRealRow ARow)
{
    if (ARow.Value < 0)
        ForColumnEntries(ACol, nullptr, End);
    else
        EndEntriesOf(ACol, { ARow });
}

void TRirEvozUndoRedo::EndEntriesOf(TRealCol ACol, const std::vector<TRealRow>& Rows, bool BoxesOnly)
{
    if (!FGrid || FItems->Count() == 0)
        return;
    const std::unordered_set<int> Tags = RowTagsOf(Rows);
    if (!Tags.empty())
        ForColumnEntries(ACol, &Tags, [BoxesOnly](TUndoRedoItem& E) {
            if (!BoxesOnly || E.GetKind() == ukCheckBox)
                End(E);
        });
}

void TRirEvozUndoRedo::EndTextEntriesOf(const std::vector<TStoredRowCell>& Cells)
{
    if (!FGrid || FItems->Count() == 0)
        return;
    // The texts went from the cells' areas' bases, which the entries name.
    auto Key = [](int ColTag, int RowTag) { return std::uint64_t(std::uint32_t(ColTag)) << 32 | std::uint32_t(RowTag); };
    std::unordered_set<std::uint64_t> Emptied;
    for (const TStoredRowCell& Cell : Cells) {
        const TStoredRowCell Base = FGrid->StoredBaseOf(Cell.Col, Cell.Row);
        const int ColTag = FGrid->UndoColTagAt(Base.Col), RowTag = FGrid->UndoRowTagAt(Base.Row);
        if (ColTag != 0 && RowTag != 0)
            Emptied.insert(Key(ColTag, RowTag));
    }
    for (int i = 0; i < FItems->Count() && !Emptied.empty(); ++i)
        if (TUndoRedoItem* E = Entry(i); !E->IsMarker() && (E->GetKind() == ukText || E->GetKind() == ukAsCell)
            && Emptied.contains(Key(E->GetColTag(), E->GetRowTag())))
            End(*E);
}

void TRirEvozUndoRedo::HoldEntriesOf(TRealCol ACol, const std::vector<TRealRow>* Rows)
{
    if (!FGrid || FItems->Count() == 0)
        return;
    std::unordered_set<int> Tags;
    if (Rows && (Tags = RowTagsOf(*Rows)).empty())
        return;
    ForColumnEntries(ACol, Rows ? &Tags : nullptr, [](TUndoRedoItem& E) { E.SetHeld(true); });
}

void TRirEvozUndoRedo::ReleaseEntriesOf(TRealCol ACol, const std::vector<TRealRow>& Refilled)
{
    if (!FGrid || FItems->Count() == 0)
        return;
    const std::unordered_set<int> Tags = RowTagsOf(Refilled);
    ForColumnEntries(ACol, nullptr, [&Tags](TUndoRedoItem& E) {
        if (E.GetHeld())
            E.SetHeld(false);
        else if (Tags.contains(E.GetRowTag()))
            End(E);
    });
}

void TRirEvozUndoRedo::Reset()
{
    FItems->Clear();
    FLevel = 0;
}

// ---- stepping ----

namespace {

// The start marker that belongs to the stop marker at Stop: the nearest
// marker below it, when that is a start marker; -1 otherwise.
int StartOf(const TUndoRedoCollection& Items, int Stop)
{
    for (int i = Stop - 1; i >= 0; --i)
        if (Items.GetItems(i)->IsMarker())
            return Items.GetItems(i)->GetSequenceStart() ? i : -1;
    return -1;
}

// The stop marker that belongs to the start marker at Start, or -1.
int StopOf(const TUndoRedoCollection& Items, int Start)
{
    for (int i = Start + 1; i < Items.Count(); ++i)
        if (Items.GetItems(i)->IsMarker())
            return Items.GetItems(i)->GetSequenceStop() ? i : -1;
    return -1;
}

} // namespace

// Where the grid's tagged lines stand, asked once per undo or redo step.
struct TRirEvozUndoRedo::TPlaces {
    explicit TPlaces(TBaseGrid& G) : Grid(G) { }
    TBaseGrid& Grid;
    bool Known { false };
    std::unordered_map<int, int> Rows, Cols;

    // The entry's cell as it stands now; false when its row or column went.
    bool Find(const TUndoRedoItem& E, TRealCol& Col, TRealRow& Row)
    {
        Col = E.GetRealCol();
        Row = E.GetRealRow();
        if (E.GetRowTag() == 0 && E.GetColTag() == 0)
            return true;
        if (!Known) {
            Grid.UndoTagPlaces(Rows, Cols);
            Known = true;
        }
        const auto R = Rows.find(E.GetRowTag());
        const auto C = Cols.find(E.GetColTag());
        if (R == Rows.end() || C == Cols.end())
            return false;
        Row = StoredRowOf(R->second);
        Col = StoredColOf(C->second);
        return true;
    }
};

int TRirEvozUndoRedo::Apply(TUndoRedoItem* E, bool Back, bool CheckBoxStep, TPlaces& Places)
{
    TRealCol Col;
    TRealRow Row;
    // A cell made read-only since its change takes the undo all the same:
    // the application calls undo and redo, and its own writes reach such
    // a cell. A row that went, or the footer's calculated row, takes none.
    if (!Places.Find(*E, Col, Row) || !FGrid->TakesUndo(Row))
        return -1;
    E->SetRealCol(Col);
    E->SetRealRow(Row);
    const String& NewValue = Back ? E->GetOrigValue() : E->GetValue();
    if (const TRirEvozUndoRedoEvent& Handler = Back ? OnUndo : OnRedo)
        Handler(this, FGrid, Col.Value, Row.Value, FGrid->GetStoredRowCell(Col, Row), NewValue);
    // An entry of a named kind sets what it changed, inside a sequence or
    // not; CheckBoxStep decides for the others.
    if (E->GetKind() == ukBoxObject)
        FGrid->SetStoredRowBox(Col, Row, Back ? &E->GetBox() : nullptr, NewValue);
    else
        FGrid->SetStoredRowCell(
            Col, Row, NewValue, E->GetKind() == ukCheckBox || (E->GetKind() == ukAsCell && CheckBoxStep));
    // A cell out of view (its row or column hidden, or gone) or fixed (the
    // row check boxes' column) leaves the focus where it is.
    const int ShownCol = FGrid->DisplColIndex(Col).Value;
    const int ShownRow = FGrid->ViewRowOf(Row);
    if (ShownCol < FGrid->GetFixedCols() || ShownCol >= FGrid->GetColCount()
        || FGrid->RealColIndex(ShownColOf(ShownCol)) != Col || ShownRow < FGrid->GetFixedRows()
        || ShownRow >= FGrid->GetRowCount())
        return -1;
    FGrid->FocusCell(ShownColOf(ShownCol), ShownRowOf(ShownRow));
    return ShownRow;
}

TRirEvozUndoRedo::TSpan TRirEvozUndoRedo::UndoSpan() const
{
    // A marker whose partner is gone (or a start marker reached while its
    // sequence is undone change by change) is stepped over.
    int L = FLevel;
    while (L > 0) {
        const TUndoRedoItem* E = Entry(L - 1);
        if (E->GetSequenceStart() || (E->GetSequenceStop() && StartOf(*FItems, L - 1) < 0))
            --L;
        else
            break;
    }
    if (L == 0)
        return {};
    if (Entry(L - 1)->GetSequenceStop()) {
        const int Start = StartOf(*FItems, L - 1);
        return { Start + 1, L - 2, Start, true };
    }
    return { L - 1, L - 1, L - 1, false };
}

TRirEvozUndoRedo::TSpan TRirEvozUndoRedo::RedoSpan() const
{
    const int Count = FItems->Count();
    int L = FLevel;
    while (L < Count) {
        const TUndoRedoItem* E = Entry(L);
        if (E->GetSequenceStop() || (E->GetSequenceStart() && StopOf(*FItems, L) < 0))
            ++L;
        else
            break;
    }
    if (L == Count)
        return { 0, -1, Count, false };
    if (Entry(L)->GetSequenceStart()) {
        const int Stop = StopOf(*FItems, L);
        return { L + 1, Stop - 1, Stop + 1, true };
    }
    return { L, L, L + 1, false };
}

bool TRirEvozUndoRedo::Held(const TSpan& S) const
{
    for (int i = S.First; i <= S.Last; ++i)
        if (Entry(i)->GetHeld())
            return true;
    return false;
}

bool TRirEvozUndoRedo::CanUndo() const { return FLevel > 0 && FLevel <= FItems->Count() && !Held(UndoSpan()); }

bool TRirEvozUndoRedo::CanRedo() const { return FLevel < FItems->Count() && !Held(RedoSpan()); }

// An edit the user left open ends first: its text is the latest change,
// and the cells undo writes must not be written over by it afterwards. A
// held step stays as it is, its level too.
void TRirEvozUndoRedo::Undo()
{
    if (FGrid)
        FGrid->EndOpenEdit();
    if (!FGrid || FLevel <= 0 || FLevel > FItems->Count())
        return;
    const TSpan S = UndoSpan();
    if (Held(S))
        return;
    TPlaces Places(*FGrid);
    if (S.Sequence) {
        for (FLevel = S.Last + 1; FLevel > S.First; --FLevel)
            Apply(Entry(FLevel - 1), true, false, Places);
        FLevel = S.Level; // past the start marker
        FGrid->Invalidate();
        return;
    }
    if (S.First <= S.Last)
        if (const int Shown = Apply(Entry(S.First), true, true, Places); Shown >= 0)
            FGrid->RepaintCell(ShownColOf(FGrid->GetCol()), ShownRowOf(Shown));
    FLevel = S.Level;
}

void TRirEvozUndoRedo::Redo()
{
    if (FGrid)
        FGrid->EndOpenEdit();
    if (!FGrid || FLevel >= FItems->Count() || FLevel < 0)
        return;
    const TSpan S = RedoSpan();
    if (Held(S))
        return;
    TPlaces Places(*FGrid);
    if (S.Sequence) {
        for (FLevel = S.First; FLevel <= S.Last; ++FLevel)
            Apply(Entry(FLevel), false, false, Places);
        FLevel = S.Level; // past the stop marker
        FGrid->Invalidate();
        return;
    }
    if (S.First <= S.Last)
        if (const int Shown = Apply(Entry(S.First), false, true, Places); Shown >= 0)
            FGrid->RepaintCell(ShownColOf(FGrid->GetCol()), ShownRowOf(Shown));
    FLevel = S.Level;
}
