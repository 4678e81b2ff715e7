/*
 * Tests that TLumControlList finds controls by their coordinate pair and that removing or clearing
 * entries leaves each control's parent and the parent's control count as they were. A second test
 * checks that HasHandle matches only windowed controls' handles and never a null handle.
 */
#include <gtest/gtest.h>

#include "grid/core/objects/ControlList.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"

namespace {

// Subclass that only inherits the constructors, giving the tests a windowless control.
class TestGraphic : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
};

} // namespace

TEST(LumControlList, ItemsNameCellsAndLeaveTheControlsAlone)
{
    TWinControl parent;
    TWinControl edit;
    TestGraphic label;
    edit.SetParent(&parent);
    label.SetParent(&parent);

    TLumControlList list;
    list.AddControl(1, 2, &edit);
    list.AddControl(3, 4, &label);
    // A repeated pair is added as a third entry. ControlIndex returns the first match (0), and
    // after RemoveControl(0) the duplicate moves to index 1, leaving Count 2.
    list.AddControl(1, 2, &label);
    EXPECT_EQ(list.ControlIndex(1, 2), 0);
    EXPECT_EQ(list.ControlIndex(3, 4), 1);
    EXPECT_EQ(list.ControlIndex(2, 1), -1);
    EXPECT_EQ(list.GetControl(1)->GetControl(), &label);
    EXPECT_EQ(list.GetControl(1)->X, 3);
    // With three entries, index 3 is past the end, so GetControl throws EListError.
    EXPECT_THROW(list.GetControl(3), EListError);

    list.RemoveControl(0);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.ControlIndex(1, 2), 1);
    EXPECT_EQ(edit.GetParent(), &parent);
    list.ClearControls();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(edit.GetParent(), &parent);
    EXPECT_EQ(label.GetParent(), &parent);
    EXPECT_EQ(parent.GetControlCount(), 2);
}

TEST(LumControlList, HasHandleLooksAtWindowedControlsOnly)
{
    TForm parent(nullptr);
    TWinControl edit;
    TestGraphic label;
    edit.SetParent(&parent);
    label.SetParent(&parent);
    TLumControlList list;
    list.AddControl(0, 1, &label);
    list.AddControl(0, 2, &edit);
    // The windowless label lives in its parent's window, which is not one of
    // the list's windows.
    EXPECT_FALSE(list.HasHandle(parent.GetHandle()));
    EXPECT_TRUE(list.HasHandle(edit.GetHandle()));
    EXPECT_FALSE(list.HasHandle(nullptr));
}
