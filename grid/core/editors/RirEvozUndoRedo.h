#pragma once
// Undo and redo of cell texts: a component a grid links through its
// UndoRedo property. The grid registers each change of a cell's text (a
// validated edit, a check box toggle, the cells a cut or paste wrote);
// Undo and Redo step through them, a marked sequence counting as one step.
//
// Level is the number of entries in effect: entries from Level on are the
// ones Redo can apply again. 0 <= Level <= Count holds after every
// operation, even after MaxLevel trimming took a sequence's start marker.

#include <functional>
#include <unordered_set>
#include <vector>

#include "grid/core/objects/CellGraphicKinds.h"
#include "grid/core/store/GridIndex.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Collection.h"

class TBaseGrid;

// What an entry's texts stand for. ukAsCell: the cell's text, but a
// check box's state (the check texts) when the entry is a step of its own
// and its cell holds a box; that is what RegisterChange records for the
// callers that name no kind. ukText: the cell's text, whatever box the cell
// holds. ukCheckBox: the state of the cell's own box, as the check texts; its
// text is left alone. The grid names the kind of every change it registers,
// so a paste over boxes gives the boxes back, not texts they never had.
// A three-state box's third state is the text "-", as the files write it.
// ukBoxObject: the cell's own box went (a cut that takes the cells whole):
// undo makes it again with its state (the entry's old text), redo takes it
// away again; the texts stay with their own entries.
enum TUndoKind { ukAsCell, ukText, ukCheckBox, ukBoxObject };

// The box an entry of kind ukBoxObject gives back.
struct TUndoBox {
    TCellType Type { ctEmpty }; // ctCheckBox, ctDataCheckBox or ctTriStateCheckBox
    TCellHAlign HAlign { haBeforeText };
    TCellVAlign VAlign { vaTop };
};

class TUndoRedoItem : public TCollectionItem {
    QT_CLASS(TUndoRedoItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    // The stored row and column of the changed cell (as they stood when the
    // entry was last applied or registered).
    int GetRow() const { return FRow.Value; }
    void SetRow(int v) { FRow = StoredRowOf(v); }
    int GetCol() const { return FCol.Value; }
    void SetCol(int v) { FCol = StoredColOf(v); }
    TRealRow GetRealRow() const { return FRow; }
    TRealCol GetRealCol() const { return FCol; }
    void SetRealRow(TRealRow v) { FRow = v; }
    void SetRealCol(TRealCol v) { FCol = v; }
    // The grid's tags of the cell's row and column (0: none): they find
    // the cell after rows or columns moved.
    int GetRowTag() const { return FRowTag; }
    int GetColTag() const { return FColTag; }
    void SetTags(int ColTag, int RowTag)
    {
        FColTag = ColTag;
        FRowTag = RowTag;
    }
    // The text after the change / before it.
    const String& GetValue() const { return FValue; }
    void SetValue(const String& v) { FValue = v; }
    const String& GetOrigValue() const { return FOrigValue; }
    void SetOrigValue(const String& v) { FOrigValue = v; }
    bool GetSequenceStart() const { return FSequenceStart; }
    void SetSequenceStart(bool v) { FSequenceStart = v; }
    bool GetSequenceStop() const { return FSequenceStop; }
    void SetSequenceStop(bool v) { FSequenceStop = v; }
    bool IsMarker() const { return FSequenceStart || FSequenceStop; }
    TUndoKind GetKind() const { return FKind; }
    void SetKind(TUndoKind v) { FKind = v; }
    const TUndoBox& GetBox() const { return FBox; }
    void SetBox(const TUndoBox& v) { FBox = v; }
    // Held while a grouping keeps the cell's text in its headers (the
    // column out of the grid, or the cell emptied into a sub-header).
    bool GetHeld() const { return FHeld; }
    void SetHeld(bool v) { FHeld = v; }

private:
    TRealRow FRow;
    TRealCol FCol;
    int FRowTag { 0 };
    int FColTag { 0 };
    String FValue;
    String FOrigValue;
    bool FSequenceStart { false };
    bool FSequenceStop { false };
    TUndoKind FKind { ukAsCell };
    TUndoBox FBox;
    bool FHeld { false };
};

class TUndoRedoCollection : public TCollection {
    QT_CLASS(TUndoRedoCollection, TCollection)
public:
    TUndoRedoCollection() : TCollection(TUndoRedoItem::StaticClassInfo()) { }
    TUndoRedoItem* GetItems(int Index) const { return static_cast<TUndoRedoItem*>(GetItem(Index)); }
    TUndoRedoItem* Add() { return static_cast<TUndoRedoItem*>(TCollection::Add()); }
};

// Sender, the grid, the cell (stored column and stored row), the text it
// has now and the text about to be written.
using TRirEvozUndoRedoEvent = std::function<void(TObject* Sender, TBaseGrid* Grid, int Col, int Row,
    const String& OrigValue, const String& NewValue)>;

class TRirEvozUndoRedo : public TComponent {
    QT_CLASS(TRirEvozUndoRedo, TComponent)
public:
    explicit TRirEvozUndoRedo(TComponent* AOwner = nullptr);
    ~TRirEvozUndoRedo() override;

    // Records a change of cell (ACol, ARow), a stored column and a stored
    // row (hidden rows counted). Changes that were undone and could have
    // been redone are dropped first: after a new change the old redo path
    // no longer applies to the cells as they are. Undo and redo write the
    // cell wherever its row and column stand then, hidden, filtered,
    // sorted or grouped, and focus it where it shows.
    GRID_PUBLIC_INT virtual void RegisterChange(int ACol, int ARow, const String& OldValue, const String& NewValue);
    void RegisterChange(TRealCol ACol, TRealRow ARow, const String& OldValue, const String& NewValue)
    {
        GRID_CALLS_PUBLIC_INT(RegisterChange(ACol.Value, ARow.Value, OldValue, NewValue));
    }
    // The same, with the kind of change named (through the virtual member,
    // so an override still sees every change). A box entry names the cell
    // whose box changed, never its area's base: a box the user did not see
    // is not the one undo sets.
    void RegisterChange(TRealCol ACol, TRealRow ARow, const String& OldValue, const String& NewValue, TUndoKind Kind);
    // The cell's own box went (State: its check text, "-" for the third
    // state); an entry of kind ukBoxObject.
    void RegisterBoxRemoved(TRealCol ACol, TRealRow ARow, const TUndoBox& Box, const String& State);
    // The changes registered between the two undo and redo as one step;
    // sequences do not nest.
    virtual void StartSequence();
    virtual void StopSequence();
    void Undo();
    void Redo();
    void Reset();
    // Two cells (by their lines' tags) changed places while their lines
    // stayed: their entries name the cells the texts went to.
    void CellsExchanged(int ColTag1, int RowTag1, int ColTag2, int RowTag2);
    // A program's member put another cell's text into this cell (a swap,
    // a merge of columns): the entries that name the cell end, so an undo
    // never writes the text of before over the one the member brought. A
    // row below 0 names every cell of the column.
    void EndEntriesOf(TRealCol ACol, TRealRow ARow);
    // The same for the cells of a column in the rows named; BoxesOnly: only
    // the entries that set the cells' own boxes (ukCheckBox), whose boxes
    // went.
    void EndEntriesOf(TRealCol ACol, const std::vector<TRealRow>& Rows, bool BoxesOnly = false);
    // A program emptied these cells (a cut that registers nothing): the
    // entries that write their texts end, as a merge of columns ends its
    // column's; those of the cells' boxes stay.
    void EndTextEntriesOf(const std::vector<TStoredRowCell>& Cells);
    // A grouping takes the texts of a column's cells (in the rows named;
    // every row's without Rows) into its headers and gives them back when
    // it goes. Meanwhile their entries are held: a step holding one is
    // neither undone nor redone, so no step comes back half, and CanUndo /
    // CanRedo say no while it is next.
    void HoldEntriesOf(TRealCol ACol, const std::vector<TRealRow>* Rows);
    // The grouping gave the column's cells their texts back: its held
    // entries apply again. The other entries of the cells in the rows
    // Refilled end: what they wrote (a text typed into an emptied cell)
    // was written over.
    void ReleaseEntriesOf(TRealCol ACol, const std::vector<TRealRow>& Refilled);
    // The newest entry's id, -1 with none: a caller finds the entry it
    // registered by it while the change it stands for is still under way.
    int NewestEntryID() const { return FItems->Count() > 0 ? Entry(FItems->Count() - 1)->GetID() : -1; }
    // The entry of that id, while held (null once trimmed or reset).
    TUndoRedoItem* EntryByID(int ID) const
    {
        return ID < 0 ? nullptr : static_cast<TUndoRedoItem*>(FItems->FindItemID(ID));
    }
    // The entry of that id goes, counted off the level where it was in
    // effect: the change it was registered for turned out to change
    // nothing after all. An id no longer held does nothing.
    void WithdrawEntry(int ID);
    // False too while the step next in line is held.
    bool CanUndo() const;
    bool CanRedo() const;

    TUndoRedoCollection* GetItems() const { return FItems.get(); }
    TBaseGrid* GetGrid() const { return FGrid; }
    // Links the grid (and is told when it goes); the grid's UndoRedo
    // setter calls it.
    void SetGrid(TBaseGrid* Value);
    int GetLevel() const { return FLevel; }
    int GetMaxLevel() const { return FMaxLevel; }
    // 0: no limit. Otherwise whole steps are trimmed from the oldest end
    // (a sequence with its markers, or one change) while more entries
    // than MaxLevel are kept; a sequence being recorded is never cut.
    void SetMaxLevel(int Value) { FMaxLevel = Value; }

    TRirEvozUndoRedoEvent OnUndo;
    TRirEvozUndoRedoEvent OnRedo;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TUndoRedoItem* Entry(int i) const { return FItems->GetItems(i); }
    // The tags of the rows (an untagged row is named by no entry).
    std::unordered_set<int> RowTagsOf(const std::vector<TRealRow>& Rows) const;
    // Each entry of the column's cells in the rows tagged RowTags (every
    // row's without), none without the column's tag.
    void ForColumnEntries(
        TRealCol ACol, const std::unordered_set<int>* RowTags, const std::function<void(TUndoRedoItem&)>& Visit);
    // An ended entry names lines no grid has: it is found nowhere and
    // applies to nothing, as one of a removed row does.
    static void End(TUndoRedoItem& E);
    // A new entry after the ones in effect (the redo path goes), and the
    // level and limit once it is filled in.
    TUndoRedoItem* Append(TRealCol ACol, TRealRow ARow);
    void Appended();
    void DiscardRedoTail();
    void TrimToMaxLevel();
    // Writes one entry's text (Back: its old text) into its cell, found
    // through Places, and focuses the cell where it shows. The row where it
    // shows, -1 when nothing was written or it is out of view. CheckBoxStep:
    // the entry is a step of its own (one of no named kind then sets its
    // cell's box, when the cell holds one).
    struct TPlaces;
    int Apply(TUndoRedoItem* E, bool Back, bool CheckBoxStep, TPlaces& Places);
    // The step the next undo (redo) takes: its entries First..Last (none
    // for an empty sequence, or only markers left) and the level it
    // leaves. Markers whose partner went are passed over.
    struct TSpan {
        int First { 0 }, Last { -1 }, Level { 0 };
        bool Sequence { false };
    };
    TSpan UndoSpan() const;
    TSpan RedoSpan() const;
    bool Held(const TSpan& S) const;

    std::unique_ptr<TUndoRedoCollection> FItems;
    TBaseGrid* FGrid { nullptr };
    int FLevel { 0 };
    int FMaxLevel { 0 };
    // The kind the change being registered is of (ukAsCell between
    // registrations).
    TUndoKind FRegisteringKind { ukAsCell };
    TUndoBox FRegisteringBox;
};
