/*
 * Tests for the custom control base class: value scaling, margins, alignment mapping, what
 * settings saves and loads write or skip, cloning, fill-to-colour sync, initialising steps, undo,
 * rescaling, export and message answers. TProbe publishes colour, appearance and plain properties
 * and records its update counts, its initialising steps and what Draw sees, so the tests can watch
 * the base class from inside. TopLevelMembers reads a saved JSON text down to its outermost member
 * names, so tests compare what a save wrote without parsing any values. Each test gets a fresh
 * probe from the fixture, created with no owner.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/browser/LumCustomControl.h"
#include "app/browser/LumUndoManager.h"
#include "foundation/VuzErazs.h"
#include "platform/rtl/Streams.h"

namespace {

// A control that publishes appearance properties of every kind the filter
// knows, plus plain ones, and records its construction and update steps.
class TProbe : public TLumCustomControl {
    QT_CLASS(TProbe, TLumCustomControl)
public:
    using TLumCustomControl::TLumCustomControl;

    // Throws while FailSave is set, so a save that reads Tint fails partway through its
    // properties.
    TColor GetTint() const
    {
        if (FailSave)
            throw Exception(u"save failed");
        return FTint;
    }
    void SetTint(TColor v) { FTint = v; }
    TColor GetShade() const { return FShade; }
    void SetShade(TColor v) { FShade = v; }
    String GetHeaderAppearance() const { return FHeaderAppearance; }
    void SetHeaderAppearance(const String& v) { FHeaderAppearance = v; }
    String GetTitle() const { return FTitle; }
    void SetTitle(const String& v) { FTitle = v; }

    void BeginUpdate() override { ++Begun; }
    void EndUpdate() override { ++Ended; }
    void InitializeStyle() override
    {
        Steps.push_back("style");
        TLumCustomControl::InitializeStyle();
    }
    void InitializeControl() override { Steps.push_back("control"); }
    // Records the multiplier and divisor as "dpi M/D" so a test can check the values ChangeScale
    // passed on.
    void ChangeDPIScale(int M, int D) override { Steps.push_back("dpi " + std::to_string(M) + "/" + std::to_string(D)); }
    // Captures the export state, the rectangle and the local rect during the call, because Export
    // restores them once Draw returns.
    void Draw(TLumGraphics*, TRectF ARect) override
    {
        DrawnWhileExporting = IsExporting();
        DrawnRect = ARect;
        LocalWhileExporting = GetLocalRect();
    }

    // Public so tests can set the failure switch and read what the overrides recorded.
    bool FailSave { false };
    bool DrawnWhileExporting { false };
    TRectF DrawnRect;
    TRectF LocalWhileExporting;
    int Begun { 0 };
    int Ended { 0 };
    std::vector<std::string> Steps;

private:
    // Defaults the tests compare against; 0x112233 must survive a load in which a handler vetoes
    // Tint.
    TColor FTint { 0x112233 };
    TColor FShade { 0x445566 };
    String FHeaderAppearance { u"flat" };
    String FTitle { u"probe" };
};

} // namespace

// Tint and Shade are published with explicit type names and both show up in the appearance-only
// save, while Title, a plain string, does not; Fill and Stroke are the base class's own
// properties.
QT_PUBLISHED(TProbe, QT_PROP(Fill), QT_PROP(Stroke), QT_PROP_T(Tint, u"TAlphaColor"),
    QT_PROP_T(Shade, u"TGraphicsColor"), QT_PROP(HeaderAppearance), QT_PROP(Title))

namespace {

// The member names of the outermost JSON object.
std::set<std::string> TopLevelMembers(const String& json)
{
    // Works on UTF-8 bytes, so positions are byte offsets.
    const std::string s = StringToUtf8(json);
    std::set<std::string> names;
    int depth = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // Depth counts braces and brackets alike, so names inside nested objects or arrays are
        // never collected.
        if (c == '{' || c == '[')
            ++depth;
        else if (c == '}' || c == ']')
            --depth;
        else if (c == '"') {
            // A backslash skips two bytes, so an escaped quote does not end the string.
            std::size_t end = i + 1;
            while (end < s.size() && s[end] != '"')
                end += s[end] == '\\' ? 2 : 1;
            std::size_t next = end + 1;
            while (next < s.size() && s[next] == ' ')
                ++next;
            // Only a string at depth 1 followed by optional spaces and a colon is a name; in {"a":
            // {"b": "c"}}, "a" qualifies, "b" is at depth 2 and "c" has no colon.
            if (depth == 1 && next < s.size() && s[next] == ':')
                names.insert(s.substr(i + 1, end - i - 1));
            // Jumping to the closing quote keeps braces inside strings out of the depth count.
            i = end;
        }
    }
    return names;
}

// Returns what SaveSettingsToStream wrote, with appearanceOnly passed through.
String SaveToText(TProbe& c, bool appearanceOnly)
{
    TStringStream stream;
    c.SaveSettingsToStream(stream, appearanceOnly);
    return stream.GetDataString();
}

class LumControl : public ::testing::Test {
protected:
    std::unique_ptr<TProbe> probe { LumCreateControl<TProbe>(nullptr) };
};

TEST_F(LumControl, ScaledValuesRoundTheFactorHalfToEvenAndTheProductHalfAwayFromZero)
{
    struct TCase {
        float Factor;
        int Value;
        int Expected;
    };
    // 1.25 × 10 = 12.5 rounds to 13, and −12.5 to −13; for 1.125 the factor becomes 112 %, since
    // 112.5 rounds to even, so 200 gives 224.
    const TCase cases[] = {
        { 1.5f, 10, 15 },
        { 1.25f, 10, 13 },   // 12.5 goes up
        { 1.25f, -10, -13 }, // and down, away from zero
        { 1.125f, 200, 224 }, // 112.5 % becomes 112 %
        { 1.0f, 7, 7 },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Factor << " x " << c.Value);
        probe->SetResourceScaleFactor(c.Factor);
        probe->SetPaintScaleFactor(c.Factor);
        EXPECT_EQ(probe->ScaleResourceValue(c.Value), c.Expected);
        EXPECT_EQ(probe->ScalePaintValue(c.Value), c.Expected);
        // The double overload multiplies by the unrounded factor: 1.125 × 200 gives 225.0, not
        // 224.
        EXPECT_DOUBLE_EQ(probe->ScaleResourceValue(double(c.Value)), double(c.Value) * double(c.Factor));
    }
}

TEST_F(LumControl, MarginsAreReadOnlyWhileTheControlAlignsWithThem)
{
    // The −7 sentinels show that GetControlMargins leaves its outputs untouched before any margins
    // are set.
    float l = -7, t = -7, r = -7, b = -7;
    probe->GetControlMargins(l, t, r, b);
    EXPECT_EQ(std::vector<float>({ l, t, r, b }), std::vector<float>({ -7, -7, -7, -7 }));

    // Stored margins are rounded half to even: 1.5 → 2, 2.5 → 2, 3.4 → 3, 9.6 → 10.
    probe->SetControlMargins(1.5f, 2.5f, 3.4f, 9.6f);
    EXPECT_TRUE(probe->GetAlignWithMargins());
    probe->GetControlMargins(l, t, r, b);
    EXPECT_EQ(std::vector<float>({ l, t, r, b }), std::vector<float>({ 2, 2, 3, 10 }));
}

TEST_F(LumControl, ControlAlignmentMapsOneToOneAndCustomReadsAsNone)
{
    using enum TLumControlAlignment;
    const std::pair<TLumControlAlignment, TAlign> pairs[]
        = { { caNone, alNone }, { caTop, alTop }, { caBottom, alBottom }, { caLeft, alLeft }, { caRight, alRight },
              { caClient, alClient } };
    for (auto [mine, framework] : pairs) {
        SCOPED_TRACE(int(mine));
        probe->SetControlAlignment(mine);
        EXPECT_EQ(probe->GetAlign(), framework);
        probe->SetAlign(framework);
        EXPECT_EQ(probe->GetControlAlignment(), mine);
    }
    // alCustom has no control alignment of its own and reads back as caNone.
    probe->SetAlign(alCustom);
    EXPECT_EQ(probe->GetControlAlignment(), caNone);
}

TEST_F(LumControl, AnAppearanceOnlySaveWritesColoursFillStrokeFontAndAppearanceNames)
{
    // A full save still leaves out layout and identity properties such as Align, Width, Name,
    // TabStop and Visible.
    const auto all = TopLevelMembers(SaveToText(*probe, false));
    for (const char* excluded : { "Align", "Width", "Height", "Name", "TabStop", "Visible", "AllowFocus" })
        EXPECT_EQ(all.count(excluded), 0u) << excluded;
    for (const char* kept : { "Title", "AdaptToStyle", "Caption", "Color", "Fill", "Font" })
        EXPECT_EQ(all.count(kept), 1u) << kept;

    // The appearance-only save keeps colours, fill, stroke, font and names ending in Appearance,
    // plus the type member, which is dropped before comparing.
    const auto appearance = TopLevelMembers(SaveToText(*probe, true));
    const std::set<std::string> expected
        = { "Color", "Fill", "Font", "HeaderAppearance", "Shade", "Stroke", "Tint" };
    std::set<std::string> written;
    for (const std::string& n : appearance)
        if (n != StringToUtf8(TypeMemberName))
            written.insert(n);
    EXPECT_EQ(written, expected);
    // The appearance flag is on only during the save and reads false once it returns.
    EXPECT_FALSE(probe->GetAppearancePersisting());
}

TEST_F(LumControl, SaveAndLoadHandlersHaveTheLastWord)
{
    std::vector<std::string> refusedForControl;
    // The handler receives can as the control already decided it, so excluded names such as Width
    // arrive false; it may turn Title off and turn Tag back on.
    probe->OnCanSaveProperty = [&](TObject*, TObject* obj, const String& name, TTypeKind, bool& can) {
        if (obj == probe.get() && !can)
            refusedForControl.push_back(StringToUtf8(name));
        if (name == u"Title")
            can = false;
        if (obj == probe.get() && name == u"Tag")
            can = true;
    };
    const auto members = TopLevelMembers(probe->ToJSON());
    EXPECT_EQ(members.count("Title"), 0u);
    EXPECT_EQ(members.count("Tag"), 1u);
    EXPECT_EQ(members.count("Color"), 1u);
    EXPECT_NE(std::find(refusedForControl.begin(), refusedForControl.end(), "Width"), refusedForControl.end());

    // Reading: excluded names stay out, and a handler may veto one more.
    probe->OnCanSaveProperty = nullptr;
    // Title and Tint get new values so the load below can tell saved data from defaults.
    probe->SetTitle(u"saved");
    probe->SetWidth(40);
    probe->SetTint(0x010203);
    TStringStream saved;
    probe->SaveSettingsToStream(saved, false);
    const String text = saved.GetDataString();
    ASSERT_NE(text.find(u"\"Title\""), String::npos);

    auto other = std::unique_ptr<TProbe>(LumCreateControl<TProbe>(nullptr));
    // Width is not in the settings text, so the target's 90 must survive the load.
    other->SetWidth(90);
    other->OnCanLoadProperty = [](TObject*, TObject*, const String& name, TTypeKind, bool& can) {
        if (name == u"Tint")
            can = false;
    };
    TStringStream in(text);
    other->LoadSettingsFromStream(in);
    EXPECT_EQ(other->GetTitle(), u"saved");
    EXPECT_EQ(other->GetWidth(), 90);
    // The Tint veto keeps the default 0x112233 rather than the saved 0x010203.
    EXPECT_EQ(other->GetTint(), TColor(0x112233));
}

// A clone keeps what the control's settings leave out: its size, place,
// hint and tag among them.
TEST_F(LumControl, ACloneKeepsThePropertiesSettingsLeaveOut)
{
    probe->SetName(u"Probe1");
    probe->SetBounds(7, 8, 300, 200);
    probe->SetHint(u"a hint");
    probe->SetShowHint(true);
    probe->SetTag(7);
    probe->SetAlign(alRight);
    probe->SetTitle(u"titled");
    // The clone gets bounds, hint, tag and align even though the settings save skips them.
    std::unique_ptr<TComponent> copy = TVuzErazs::Clone(probe.get());
    auto* clone = dynamic_cast<TProbe*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetWidth(), 300);
    EXPECT_EQ(clone->GetHeight(), 200);
    EXPECT_EQ(clone->GetLeft(), 7);
    EXPECT_EQ(clone->GetHint(), u"a hint");
    EXPECT_TRUE(clone->GetShowHint());
    EXPECT_EQ(clone->GetTag(), 7);
    EXPECT_EQ(clone->GetAlign(), alRight);
    EXPECT_EQ(clone->GetTitle(), u"titled");
    // The clone's name stays empty, presumably so the copy does not take the original's name,
    // which is left unchanged.
    EXPECT_EQ(clone->GetName(), u"");
    EXPECT_EQ(probe->GetName(), u"Probe1");
}

TEST_F(LumControl, AFailedSaveOrLoadLeavesNoStateBehind)
{
    // Turning FailSave on makes GetTint throw during the appearance-only save.
    probe->FailSave = true;
    TStringStream sink;
    EXPECT_THROW(probe->SaveSettingsToStream(sink, true), Exception);
    // The failed save must still reset the appearance flag, or later saves would write only
    // appearance properties.
    EXPECT_FALSE(probe->GetAppearancePersisting());

    // Everything is written again, whichever entry point saves.
    probe->FailSave = false;
    // Title and AdaptToStyle are not appearance properties, so their presence shows a full save
    // again; ToJSON must write the same set.
    const auto members = TopLevelMembers(SaveToText(*probe, false));
    EXPECT_EQ(members.count("Title"), 1u);
    EXPECT_EQ(members.count("AdaptToStyle"), 1u);
    EXPECT_EQ(TopLevelMembers(probe->ToJSON()), members);

    // The JSON is cut off after a member name, so the parse fails after loading has begun.
    TStringStream broken(u"{\"Title\": ");
    EXPECT_THROW(probe->LoadSettingsFromStream(broken), Exception);
    // One BeginUpdate and one EndUpdate show that the update bracket is closed even when the load
    // throws.
    EXPECT_EQ(probe->Begun, 1);
    EXPECT_EQ(probe->Ended, 1);
}

TEST_F(LumControl, FillChangesSetTheControlColour)
{
    struct TCase {
        TLumGraphicsFillKind Kind;
        TColor Color;
        TColor Expected;
    };
    const TCase cases[] = {
        { gfkSolid, 0x123456, 0x123456 },
        { gfkGradient, 0x00FF00, 0x00FF00 },
        { gfkNone, 0x123456, clBtnFace },
        { gfkTexture, 0x123456, clBtnFace },
        { gfkSolid, gcNull, clBtnFace },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Kind) << " " << c.Color);
        // Resetting the colour first lets every case prove that the fill change, not a leftover,
        // set it.
        probe->SetColor(0x0F0F0F);
        // The kind and colour change inside one update bracket, so the control's colour is checked
        // only after EndUpdate.
        probe->GetFill()->BeginUpdate();
        probe->GetFill()->SetKind(c.Kind);
        probe->GetFill()->SetColor(c.Color);
        probe->GetFill()->EndUpdate();
        EXPECT_EQ(probe->GetColor(), c.Expected);
    }
}

TEST_F(LumControl, BackgroundSwitchesAndAssignment)
{
    // Defaults of a new control: white colour, no parent colour, tab stop on and a grey gradient
    // end colour.
    EXPECT_EQ(probe->GetColor(), TColor(0xFFFFFF));
    EXPECT_FALSE(probe->GetParentColor());
    EXPECT_TRUE(probe->GetTabStop());
    EXPECT_EQ(probe->GetFill()->GetColorTo(), TColor(0x808080));

    // Turning the background off sets both kinds to none and the colour to clBtnFace, the same
    // colour a fill of kind none gives.
    probe->DisableBackground();
    EXPECT_EQ(probe->GetFill()->GetKind(), gfkNone);
    EXPECT_EQ(probe->GetStroke()->GetKind(), gskNone);
    EXPECT_EQ(probe->GetColor(), clBtnFace);
    probe->EnableBackground();
    EXPECT_EQ(probe->GetFill()->GetKind(), gfkSolid);
    EXPECT_EQ(probe->GetStroke()->GetKind(), gskSolid);

    auto other = std::unique_ptr<TProbe>(LumCreateControl<TProbe>(nullptr));
    other->GetFill()->SetColor(0x0000AA);
    other->GetStroke()->SetColor(0x00AA00);
    other->SetWidth(77);
    // Assign copies fill and stroke, and the colour follows the fill, but the size is left alone.
    probe->Assign(other.get());
    EXPECT_EQ(probe->GetFill()->GetColor(), TColor(0x0000AA));
    EXPECT_EQ(probe->GetStroke()->GetColor(), TColor(0x00AA00));
    EXPECT_EQ(probe->GetColor(), TColor(0x0000AA));
    EXPECT_NE(probe->GetWidth(), 77);
}

TEST_F(LumControl, OverridesOfTheInitialisingStepsRunOnceAfterConstruction)
{
    // Construction has already run InitializeStyle and then InitializeControl.
    EXPECT_EQ(probe->Steps, (std::vector<std::string> { "style", "control" }));
    // A second AfterConstruction adds no steps.
    probe->AfterConstruction();
    EXPECT_EQ(probe->Steps.size(), 2u);

    TComponent owner(nullptr);
    // The owner holds the designed probe; at design time AfterConstruction runs only the style
    // step.
    auto* designed = new TProbe(&owner);
    designed->SetDesigning(true);
    designed->AfterConstruction();
    EXPECT_EQ(designed->Steps, std::vector<std::string> { "style" });
}

TEST_F(LumControl, ComponentStatesComeFromTheOwner)
{
    EXPECT_FALSE(probe->IsLoading());
    EXPECT_FALSE(probe->IsDesignTime());
    TComponent owner(nullptr);
    auto* c = LumCreateControl<TProbe>(&owner);
    c->SetDesigning(true);
    EXPECT_TRUE(c->IsDesignTime());
    // The owner's loading state makes the control report loading and no longer report design time.
    owner.IncludeComponentState(csLoading);
    EXPECT_TRUE(c->IsLoading());
    EXPECT_FALSE(c->IsDesignTime());
}

TEST_F(LumControl, TheUndoManagerIsMadeOnceAndRestoresSettings)
{
    // GetUndoManager creates the manager on first call and returns the same one afterwards.
    TLumUndoManager* undo = probe->GetUndoManager();
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(probe->GetUndoManager(), undo);
    // Clearing the stack records the current settings, Title "probe", as the base snapshot.
    undo->ClearUndoStack();
    probe->SetTitle(u"changed");
    undo->PushState(u"rename");
    probe->SetWidth(123);
    // Undo goes back to the base snapshot; Width, outside the settings, keeps 123.
    undo->Undo();
    EXPECT_EQ(probe->GetTitle(), u"probe");
    EXPECT_EQ(probe->GetWidth(), 123); // excluded from the settings
}

TEST_F(LumControl, RescalingTakesTheFactorsFromTheResolutionAndTellsTheControl)
{
    probe->SetResourceScaleFactor(2.0f);
    probe->SetPaintScaleFactor(2.0f);
    probe->Steps.clear();
    // ChangeScale takes the factors from the resolution, 1 when there is no form, and passes 3/2
    // to ChangeDPIScale.
    probe->ChangeScale(3, 2, true);
    // No form: the resolution scale is 1.
    EXPECT_EQ(probe->GetResourceScaleFactor(), 1.0f);
    EXPECT_EQ(probe->GetPaintScaleFactor(), 1.0f);
    EXPECT_EQ(probe->Steps, std::vector<std::string> { "dpi 3/2" });
}

TEST_F(LumControl, ExportDrawsIntoTheCallersRectangle)
{
    probe->SetBounds(0, 0, 80, 60);
    const TRectF target = RectF(5, 6, 25, 36);
    // Draw receives a null graphics object and the caller's rectangle.
    probe->Export(nullptr, target);
    EXPECT_TRUE(probe->DrawnWhileExporting);
    EXPECT_EQ(probe->DrawnRect, target);
    // While exporting, GetLocalRect returns the target rectangle.
    EXPECT_EQ(probe->LocalWhileExporting, target);
    // After Export the flag and both rectangles are back to the 80 × 60 bounds.
    EXPECT_FALSE(probe->IsExporting());
    EXPECT_EQ(probe->GetLocalRect(), RectF(0, 0, 80, 60));
    EXPECT_EQ(probe->GetContentRect(), RectF(0, 0, 80, 60));
}

TEST_F(LumControl, HintsAndDialogCodesAnswerThroughMessages)
{
    // THinted reports a hint of its own; the plain probe does not.
    struct THinted : TProbe {
        using TProbe::TProbe;
        bool HasHint() override { return true; }
        String GetHintString() override { return u"from the control"; }
    };
    auto hinted = std::unique_ptr<THinted>(LumCreateControl<THinted>(nullptr));
    for (TProbe* c : { probe.get(), static_cast<TProbe*>(hinted.get()) }) {
        THintInfo info;
        info.HintStr = u"framework";
        info.ReshowTimeout = 500;
        // CM_HINTSHOW gets the THintInfo address; a control with a hint replaces the text and sets
        // ReshowTimeout to 0, and one without leaves both as they were.
        c->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
        const bool has = c == hinted.get();
        EXPECT_EQ(info.HintStr, has ? u"from the control" : u"framework");
        EXPECT_EQ(info.ReshowTimeout, has ? 0 : 500);
    }

    // The dialog code answer depends on TabStop: 5 with it on, 7 with it off.
    EXPECT_EQ(probe->Perform(WM_GETDLGCODE), 5);
    probe->SetTabStop(false);
    EXPECT_EQ(probe->Perform(WM_GETDLGCODE), 7);
}

} // namespace
