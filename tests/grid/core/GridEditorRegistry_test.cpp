/*
 * Exercises the static registry that maps an edit kind to a factory callback. The first test
 * drives Register, IsRegistered, Create and Unregister directly. The second goes through the
 * grid's getters, which build their control once through the registry and adopt it. The registry's
 * state outlives a single test, so each test unregisters the kinds it registered, and later tests
 * find them unregistered.
 */
#include <gtest/gtest.h>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/editors/GridEditorRegistry.h"
#include "platform/vcl/StdCtrls.h"

TEST(GridEditorRegistry, RegistersCreatesReplacesAndUnregistersPerKind)
{
    TDedOzovedUrad Grid(nullptr);
    EXPECT_FALSE(GridEditorRegistry::IsRegistered(edMemoDropDown));
    // With no factory for the kind, Create answers nullptr rather than making a default control.
    EXPECT_EQ(GridEditorRegistry::Create(edMemoDropDown, &Grid), nullptr);

    std::vector<TDedOzovedUrad*> Asked;
    // The factory records each grid it is handed, so the test can check that Create passes its
    // grid argument through and calls the factory exactly once.
    GridEditorRegistry::Register(edMemoDropDown, [&](TDedOzovedUrad* G) -> TWinControl* {
        Asked.push_back(G);
        return new TEdit(G);
    });
    EXPECT_TRUE(GridEditorRegistry::IsRegistered(edMemoDropDown));
    EXPECT_FALSE(GridEditorRegistry::IsRegistered(edCalculatorDropDown));
    TWinControl* Made = GridEditorRegistry::Create(edMemoDropDown, &Grid);
    ASSERT_NE(dynamic_cast<TEdit*>(Made), nullptr);
    EXPECT_EQ(Made->GetOwner(), &Grid);
    EXPECT_EQ(Asked, std::vector<TDedOzovedUrad*> { &Grid });

    // A second registration replaces the first.
    GridEditorRegistry::Register(
        edMemoDropDown, [](TDedOzovedUrad* G) -> TWinControl* { return new TMemo(G); });
    EXPECT_NE(dynamic_cast<TMemo*>(GridEditorRegistry::Create(edMemoDropDown, &Grid)), nullptr);
    // The replacing factory never touches Asked, so its size staying 1 shows the replaced factory
    // was not called again.
    EXPECT_EQ(Asked.size(), 1u);

    // After Unregister the kind is back in the state checked at the start.
    GridEditorRegistry::Unregister(edMemoDropDown);
    EXPECT_FALSE(GridEditorRegistry::IsRegistered(edMemoDropDown));
    EXPECT_EQ(GridEditorRegistry::Create(edMemoDropDown, &Grid), nullptr);
}

// The grid's getters make their control once, through the registry, and
// answer nil for a kind nobody registered.
TEST(GridEditorRegistry, TheGridsGettersAskItOnce)
{
    TDedOzovedUrad Grid(nullptr);
    // Both getters answer nullptr because no factory is registered for their kinds; the first test
    // unregistered edMemoDropDown.
    EXPECT_EQ(Grid.GetMemoDropDown(), nullptr);
    EXPECT_EQ(Grid.GetDateAndTimePicker(), nullptr);
    int Made = 0;
    GridEditorRegistry::Register(edDateTimeEdit, [&](TDedOzovedUrad*) -> TWinControl* {
        ++Made;
        return new TEdit(nullptr);  // an owner-less control: the grid takes it
    });
    TWinControl* Picker = Grid.GetDateAndTimePicker();
    ASSERT_NE(Picker, nullptr);
    // A second call returns the same control without asking the factory again, as Made stays 1.
    EXPECT_EQ(Grid.GetDateAndTimePicker(), Picker);
    EXPECT_EQ(Made, 1);
    EXPECT_EQ(Picker->GetOwner(), &Grid);
    EXPECT_EQ(Picker->GetParent(), &Grid);
    EXPECT_FALSE(Picker->GetVisible());
    EXPECT_FALSE(Picker->GetEnabled());
    // The factory is unregistered before the delete, so the getter's nullptr below shows the grid
    // forgot the freed control rather than building a new one.
    GridEditorRegistry::Unregister(edDateTimeEdit);
    // Freed by its owner: the grid forgets it.
    delete Picker;
    EXPECT_EQ(Grid.GetDateAndTimePicker(), nullptr);
}
