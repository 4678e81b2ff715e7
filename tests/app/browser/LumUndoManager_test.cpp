/*
 * Tests for TLumUndoManager over a small published object: starting empty, walking snapshots with
 * Undo and Redo, dropping redo entries on push, trimming to the maximum stack count, and leaving
 * the stack untouched when a save throws. TDoc publishes Alpha and Beta; Beta's getter throws
 * while FFailSave is set, so a snapshot can fail after saving has started. PushValues clears the
 * stack, which records the base snapshot, and then pushes one named snapshot per Alpha value, so
 * count pushes leave count + 1 entries.
 */
#include <gtest/gtest.h>

#include "app/browser/LumUndoManager.h"
#include "foundation/LumPersistence.h"
#include "platform/rtl/SysUtils.h"

namespace {

// A settings object whose save can be made to fail halfway.
class TDoc : public TPersistent {
    QT_CLASS(TDoc, TPersistent)
public:
    int GetAlpha() const { return FAlpha; }
    void SetAlpha(int v) { FAlpha = v; }
    // Throwing from a getter makes the snapshot's save fail partway.
    int GetBeta() const
    {
        if (FFailSave)
            throw Exception(u"save failed");
        return FBeta;
    }
    void SetBeta(int v) { FBeta = v; }

    bool FFailSave { false };

private:
    int FAlpha { 0 };
    int FBeta { 0 };
};

} // namespace

QT_PUBLISHED(TDoc, QT_PROP(Alpha), QT_PROP(Beta))

namespace {

// Pushes the base state, then one snapshot per value of Alpha.
void PushValues(TLumUndoManager& undo, TDoc& doc, int count)
{
    // Clearing records the current Alpha as the base snapshot, at 0 for a fresh TDoc.
    undo.ClearUndoStack();
    for (int i = 1; i <= count; ++i) {
        doc.SetAlpha(i);
        undo.PushState(u"set " + IntToStr(i));
    }
}

} // namespace

TEST(LumUndoManager, NewManagerHasNothingToUndoOrRedo)
{
    TDoc doc;
    // The manager snapshots the object passed here.
    TLumUndoManager undo(&doc);
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_FALSE(undo.CanRedo());
    EXPECT_EQ(undo.NextUndoAction(), u"");
    EXPECT_EQ(undo.NextRedoAction(), u"");
    // An index with no entry gives nullptr.
    EXPECT_EQ(undo.GetStackItem(0), nullptr);
    undo.Undo();
    undo.Redo();
    // Undo and Redo on an empty stack do nothing, and the current index stays at −1.
    EXPECT_EQ(undo.GetCurrent(), -1);
}

TEST(LumUndoManager, UndoAndRedoWalkTheSnapshots)
{
    TDoc doc;
    TLumUndoManager undo(&doc);
    PushValues(undo, doc, 2);
    EXPECT_TRUE(undo.CanUndo());
    EXPECT_FALSE(undo.CanRedo());
    EXPECT_EQ(undo.NextUndoAction(), u"set 2");

    struct Step {
        bool IsUndo;
        int Alpha;
        bool CanUndo, CanRedo;
        const char16_t* NextUndo;
        const char16_t* NextRedo;
    };
    // From Alpha 2 at index 2: two undos reach the base with Alpha 0, a third stays there, and two
    // redos return to Alpha 2, after which Redo does nothing.
    const Step steps[] = {
        { true, 1, true, true, u"set 1", u"set 2" },
        { true, 0, false, true, u"", u"set 1" },
        { true, 0, false, true, u"", u"set 1" }, // nothing below the base
        { false, 1, true, true, u"set 1", u"set 2" },
        { false, 2, true, false, u"set 2", u"" },
        { false, 2, true, false, u"set 2", u"" },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.IsUndo ? "undo to " : "redo to ") + std::to_string(s.Alpha));
        // Each step runs one call and then checks the value, both flags and both action names.
        s.IsUndo ? undo.Undo() : undo.Redo();
        EXPECT_EQ(doc.GetAlpha(), s.Alpha);
        EXPECT_EQ(undo.CanUndo(), s.CanUndo);
        EXPECT_EQ(undo.CanRedo(), s.CanRedo);
        EXPECT_EQ(undo.NextUndoAction(), s.NextUndo);
        EXPECT_EQ(undo.NextRedoAction(), s.NextRedo);
    }
}

TEST(LumUndoManager, PushAfterUndoDropsTheRedoEntries)
{
    TDoc doc;
    TLumUndoManager undo(&doc);
    // Four entries, with Alpha 0 to 3; two undos go back to Alpha 1 at index 1.
    PushValues(undo, doc, 3);
    undo.Undo();
    undo.Undo();
    doc.SetAlpha(10);
    undo.PushState(u"other");
    EXPECT_FALSE(undo.CanRedo());
    // The push drops the entries for 2 and 3 and adds "other": base, "set 1", "other".
    EXPECT_EQ(undo.GetCount(), 3);
    undo.Undo();
    EXPECT_EQ(doc.GetAlpha(), 1);
}

TEST(LumUndoManager, StackKeepsTheNewestSnapshotsUpToTheMaximum)
{
    TDoc doc;
    TLumUndoManager undo(&doc);
    EXPECT_EQ(undo.GetMaxStackCount(), 20);
    // 25 snapshots at a maximum of 20 drop the five oldest, from the base to "set 4", so index 0
    // is "set 5".
    PushValues(undo, doc, 24); // with the base: 25 snapshots
    EXPECT_EQ(undo.GetCount(), 20);
    EXPECT_EQ(undo.GetCurrent(), 19);
    EXPECT_EQ(undo.GetStackItem(0)->GetActionName(), u"set 5");
    int undos = 0;
    while (undo.CanUndo()) {
        undo.Undo();
        ++undos;
    }
    // 19 undos walk from index 19 to 0, where Alpha is 5.
    EXPECT_EQ(undos, 19);
    EXPECT_EQ(doc.GetAlpha(), 5);

    // A lowered maximum takes effect at the next push, all at once.
    while (undo.CanRedo())
        undo.Redo();
    // Lowering the maximum leaves the 20 entries in place; the next push makes 21 and trims them
    // to the newest 5.
    undo.SetMaxStackCount(5);
    doc.SetAlpha(99);
    undo.PushState(u"last");
    EXPECT_EQ(undo.GetCount(), 5);
    EXPECT_EQ(undo.GetCurrent(), 4);
    EXPECT_EQ(undo.NextUndoAction(), u"last");

    // A maximum below 1 keeps the snapshot just pushed: nothing to undo or
    // redo, though the next undo action names it.
    for (const int max : { 0, -3 }) {
        SCOPED_TRACE(max);
        undo.SetMaxStackCount(max);
        doc.SetAlpha(7);
        undo.PushState(u"seven");
        EXPECT_EQ(undo.GetCount(), 1);
        EXPECT_EQ(undo.GetCurrent(), 0);
        EXPECT_FALSE(undo.CanUndo());
        EXPECT_FALSE(undo.CanRedo());
        EXPECT_EQ(undo.NextUndoAction(), u"seven");
    }
}

TEST(LumUndoManager, FailedSaveLeavesNoSnapshot)
{
    TDoc doc;
    TLumUndoManager undo(&doc);
    PushValues(undo, doc, 2);
    undo.Undo(); // a redo entry exists: Alpha 2
    doc.SetAlpha(7);
    doc.FFailSave = true;
    // The throwing save must leave the stack exactly as it was, with its redo entry.
    EXPECT_THROW(undo.PushState(u"broken"), Exception);
    doc.FFailSave = false;
    // Base, "set 1" and "set 2" remain, current at index 1, so Redo still reaches Alpha 2.
    EXPECT_EQ(undo.GetCount(), 3) << "the stack is as it was";
    EXPECT_EQ(undo.GetCurrent(), 1);
    EXPECT_EQ(undo.NextRedoAction(), u"set 2");
    undo.Redo();
    EXPECT_EQ(doc.GetAlpha(), 2);
    undo.Undo();
    undo.Undo();
    EXPECT_EQ(doc.GetAlpha(), 0);
}
