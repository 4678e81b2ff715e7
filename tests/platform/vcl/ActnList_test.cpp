#include <gtest/gtest.h>

#include <memory>

#include "platform/vcl/ActnList.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// A control's caption and enabled state follow the action only while they
// still show what the action showed; once the control has its own value,
// the action leaves it alone.
TEST(ControlActionLink, PropertiesFollowTheActionWhileTheControlShowsIt)
{
    TAction Action;
    Action.SetCaption(u"Go");
    TLabel Label;
    Label.SetCaption(u"Go");
    TControlActionLink Link(&Label);
    Link.SetAction(&Action);

    Action.SetCaption(u"Run");
    EXPECT_EQ(Label.GetCaption(), u"Run");
    Action.SetEnabled(false);
    EXPECT_FALSE(Label.GetEnabled());

    Label.SetCaption(u"Own");
    Action.SetCaption(u"Stop");
    EXPECT_EQ(Label.GetCaption(), u"Own");
    // Showing the action's value again links the control again.
    Label.SetCaption(u"Stop");
    Action.SetCaption(u"Go");
    EXPECT_EQ(Label.GetCaption(), u"Go");
}

TEST(BasicAction, ExecuteAndChangesReachTheLinksUntilEitherGoes)
{
    auto Action = std::make_unique<TAction>();
    TBasicActionLink Link;
    EXPECT_FALSE(Link.Execute()); // no action yet
    Link.SetAction(Action.get());
    EXPECT_FALSE(Link.Execute()); // no OnExecute
    int Runs = 0, Changes = 0;
    Action->OnExecute = [&](TObject* Sender) { Runs += Sender == Action.get(); };
    Link.OnChange = [&](TObject*) { ++Changes; };
    EXPECT_TRUE(Link.Execute());
    EXPECT_EQ(Runs, 1);

    Action->SetChecked(true);
    Action->SetChecked(true); // no change, no report
    Action->SetGroupIndex(2);
    EXPECT_EQ(Changes, 2);

    {
        TBasicActionLink Gone;
        Gone.SetAction(Action.get());
    }
    Action->SetCaption(u"x"); // the link that went hears nothing
    EXPECT_EQ(Changes, 3);

    Action.reset();
    EXPECT_EQ(Link.GetAction(), nullptr);
    EXPECT_FALSE(Link.Execute());
}

} // namespace
