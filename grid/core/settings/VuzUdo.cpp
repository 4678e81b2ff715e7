/*
 * Implements the setters and Assign methods of the behaviour settings. The two helper macros reuse
 * the header's X-macro tables: one turns each entry into a published property entry, the other
 * into a field copy, so publishing and Assign follow the tables automatically. Written-out setters
 * either call the object's callbacks, each tested for being set first, or adjust related flags.
 * Every Assign ignores a source of another type. Fields that a table copies but that must be kept
 * are saved before the table copy and restored after it.
 */
#include "grid/core/settings/VuzUdo.h"

#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Grids.h"

// The trailing comma lets further QT_PROP entries follow the table's output in the same list.
#define VUZ_PUBLISH(T, N, V) QT_PROP(N),
// Expects a pointer named s to the source, which every Assign using it declares first.
#define VUZ_COPY(T, N, V) F##N = s->F##N;

// The three written-out navigation properties are published after the table's entries.
QT_PUBLISHED(TNavigation, VUZ_NAVIGATION_PLAIN(VUZ_PUBLISH) QT_PROP(AdvanceDirection), QT_PROP(AdvanceInsert),
    QT_PROP(AdvanceAuto))
QT_PUBLISHED(TMouseActions, VUZ_MOUSEACTIONS_PLAIN_A(VUZ_PUBLISH) QT_PROP(RowSelectPersistent),
    VUZ_MOUSEACTIONS_PLAIN_B(VUZ_PUBLISH) QT_PROP(WheelAction), QT_PROP(HotmailRowSelect),
    QT_PROP(EditOnDblClickOnly), QT_PROP(DisjunctRowSelect), QT_PROP(DisjunctColSelect), QT_PROP(DisjunctCellSelect),
    QT_PROP(FixedComboValues))
QT_PUBLISHED(TSearchFooter, QT_PROP(AlwaysHighLight), QT_PROP(AutoSearch), QT_PROP_T(Color, u"TColor"),
    QT_PROP_T(ColorTo, u"TColor"), QT_PROP(FindNextCaption), QT_PROP(FindPrevCaption), QT_PROP(Font), QT_PROP(HighLight),
    QT_PROP(HighLightCaption), QT_PROP(HintClose), QT_PROP(HintFindNext), QT_PROP(HintFindPrev), QT_PROP(HintHighlight),
    QT_PROP(IgnoreHTML), QT_PROP(IgnoreAccents), QT_PROP(MatchCaseCaption), QT_PROP(ResultFormat),
    QT_PROP(SearchActiveColumnOnly), QT_PROP(SearchColumn), QT_PROP(SearchMatchStart), QT_PROP(SearchFixedCells),
    QT_PROP(SearchHiddenRows), QT_PROP_T(SearchColor, u"TColor"), QT_PROP_T(SearchTextColor, u"TColor"),
    QT_PROP_T(SearchErrorColor, u"TColor"), QT_PROP_T(SearchErrorTextColor, u"TColor"), QT_PROP(SearchDirection),
    QT_PROP(SearchFromFocusCell), QT_PROP(SearchType), QT_PROP(ShowClose), QT_PROP(ShowFindNext), QT_PROP(ShowFindPrev),
    QT_PROP(ShowHighLight), QT_PROP(ShowResults), QT_PROP(ShowMatchCase), QT_PROP(Visible), QT_EVENT(OnChange))
QT_PUBLISHED(TBands, QT_PROP(Active), QT_PROP_T(PrimaryColor, u"TColor"), QT_PROP(PrimaryLength),
    QT_PROP_T(SecondaryColor, u"TColor"), QT_PROP(SecondaryLength), QT_PROP(Print), QT_EVENT(OnChange))
QT_PUBLISHED(TSyncGrid, QT_PROP(Grid), VUZ_SYNCGRID_PLAIN(VUZ_PUBLISH))
QT_PUBLISHED(TFocusHelper, QT_PROP(Enabled))

// ---- TNavigation ----

void TNavigation::Changed()
{
    // An unhooked object just stores the value.
    if (OnChange)
        OnChange(this);
}

void TNavigation::SetAdvanceDirection(TAdvanceDirection v)
{
    // An unchanged value returns before Changed, so OnChange fires only on a real change; the same
    // holds for SetAdvanceInsert.
    if (v == FAdvanceDirection)
        return;
    FAdvanceDirection = v;
    Changed();
}

void TNavigation::SetAdvanceInsert(bool v)
{
    if (v == FAdvanceInsert)
        return;
    FAdvanceInsert = v;
    Changed();
}

void TNavigation::SetAdvanceAuto(bool v)
{
    if (v == FAdvanceAuto)
        return;
    FAdvanceAuto = v;
    // Turning AdvanceAuto off leaves AdvanceOnEnter as it is, and this setter calls no OnChange.
    if (v)
        FAdvanceOnEnter = true;
}

void TNavigation::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TNavigation*>(Source);
    // Null, another type or self-assignment leaves everything as it was.
    if (!s || s == this)
        return;
    // KeepScrollOnSort is in the plain table, so its value is saved before the table copy and put
    // back after it.
    const bool keepScroll = FKeepScrollOnSort;
    VUZ_NAVIGATION_PLAIN(VUZ_COPY)
    FKeepScrollOnSort = keepScroll;
    // The written-out fields are copied directly, so OnChange does not fire.
    FAdvanceDirection = s->FAdvanceDirection;
    FAdvanceInsert = s->FAdvanceInsert;
    FAdvanceAuto = s->FAdvanceAuto;
}

// ---- TMouseActions ----

TMouseActions::TMouseActions() : FFixedComboValues(std::make_unique<TStringList>()) { }
TMouseActions::~TMouseActions() = default;

void TMouseActions::SetWheelAction(TWheelAction v)
{
    // Fires OnChange only on a new value.
    if (v == FWheelAction)
        return;
    FWheelAction = v;
    if (OnChange)
        OnChange(this);
}

void TMouseActions::SetHotmailRowSelect(bool v)
{
    // There is no equality test, so OnInvalidate fires on every call. False leaves
    // DisjunctRowSelect and CheckAllCheck as they are.
    FHotmailRowSelect = v;
    if (v) {
        FDisjunctRowSelect = true;
        FCheckAllCheck = true;
    }
    if (OnInvalidate)
        OnInvalidate(this);
}

void TMouseActions::SetRowSelectPersistent(bool v)
{
    if (v == FRowSelectPersistent)
        return;
    // The handler runs while FRowSelectPersistent still holds the old value, with the new one as
    // its argument.
    if (OnRowSelectStoreChanging)
        OnRowSelectStoreChanging(this, v);
    FRowSelectPersistent = v;
}

void TMouseActions::SetEditOnDblClickOnly(bool v)
{
    // Only True calls OnDisableEdit; False just stores the value.
    FEditOnDblClickOnly = v;
    if (v && OnDisableEdit)
        OnDisableEdit(this);
}

bool TMouseActions::IsDesigning()
{
    // Without an OnIsDesigning handler the object counts as not designing, so the disjunct modes
    // can be combined.
    bool designing = false;
    if (OnIsDesigning)
        OnIsDesigning(this, designing);
    return designing;
}

void TMouseActions::ClearOtherDisjunct(bool& keep)
{
    // Clears only when the flag just set is True and a designer is running; setting a mode False
    // clears nothing.
    if (!keep || !IsDesigning())
        return;
    // keep is found among the three fields by address, and the other two are set false.
    for (bool* f : { &FDisjunctRowSelect, &FDisjunctColSelect, &FDisjunctCellSelect })
        if (f != &keep)
            *f = false;
}

void TMouseActions::SetDisjunctRowSelect(bool v)
{
    // The field is stored first so that ClearOtherDisjunct sees the new value through keep.
    FDisjunctRowSelect = v;
    ClearOtherDisjunct(FDisjunctRowSelect);
}

void TMouseActions::SetDisjunctColSelect(bool v)
{
    FDisjunctColSelect = v;
    ClearOtherDisjunct(FDisjunctColSelect);
}

void TMouseActions::SetDisjunctCellSelect(bool v)
{
    FDisjunctCellSelect = v;
    ClearOtherDisjunct(FDisjunctCellSelect);
}

void TMouseActions::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TMouseActions*>(Source);
    if (!s || s == this)
        return;
    // SizeFixedRow is in the table, so its value is saved before the copy and restored after it.
    const bool keepSizeFixedRow = FSizeFixedRow;
    VUZ_MOUSEACTIONS_PLAIN(VUZ_COPY)
    FSizeFixedRow = keepSizeFixedRow;
    // The only field whose copy is heard: the grid's row-select flags must
    // move to the other store's indexes, or they would name other rows.
    SetRowSelectPersistent(s->FRowSelectPersistent);
    // These fields are stored directly: no OnChange and no designer check, so all three disjunct
    // modes may end up on together.
    FWheelAction = s->FWheelAction;
    FDisjunctRowSelect = s->FDisjunctRowSelect;
    FDisjunctColSelect = s->FDisjunctColSelect;
    FDisjunctCellSelect = s->FDisjunctCellSelect;
}

// ---- TSearchFooter ----

TSearchFooter::TSearchFooter(TPersistent* AOwner, bool InitDesign) : FOwner(AOwner), FFont(std::make_unique<TFont>())
{
    if (InitDesign) {
        FFindNextCaption = u"Find &next";
        FFindPrevCaption = u"Find &previous";
        FHighLightCaption = u"Highlight";
        FHintClose = u"Close";
        FHintFindNext = u"Find next occurrence";
        FHintFindPrev = u"Find previous occurrence";
        FHintHighlight = u"Highlight occurrences";
        FMatchCaseCaption = u"Match case";
    }
    // Any change to the owned font's properties raises the footer's OnChange.
    FFont->OnChange = [this](TObject*) { Changed(); };
}

TSearchFooter::~TSearchFooter() = default;

void TSearchFooter::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TSearchFooter::SetAutoSearch(bool v)
{
    // The last search is cleared even when v equals the current value.
    FAutoSearch = v;
    FLastSearch.clear();
}

void TSearchFooter::SetFont(TFont* v)
{
    {
        // The handler is taken out during the copy so Assign does not fire Changed for each font
        // change; Changed then runs once after the handler is back.
        auto notify = std::move(FFont->OnChange);
        FFont->OnChange = nullptr;
        FFont->Assign(v);
        FFont->OnChange = std::move(notify);
    }
    Changed();
}

void TSearchFooter::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TSearchFooter*>(Source);
    if (!s || s == this)
        return;
    // SearchFixedCells is in the plain table, so it is saved before the copy and restored after
    // it.
    const bool keepFixed = FSearchFixedCells;
    // The copies go straight into the fields, so neither the ALWAYS nor the ONCHANGE setters run
    // and OnChange stays silent.
    VUZ_SEARCHFOOTER_PLAIN(VUZ_COPY)
    VUZ_SEARCHFOOTER_ALWAYS(VUZ_COPY)
    VUZ_SEARCHFOOTER_ONCHANGE(VUZ_COPY)
    FSearchFixedCells = keepFixed;
    // The owned font is updated without telling anyone.
    auto notify = std::move(FFont->OnChange);
    // The same handler swap as in SetFont, but with no Changed call after it.
    FFont->OnChange = nullptr;
    FFont->Assign(s->FFont.get());
    FFont->OnChange = std::move(notify);
}

// ---- TBands ----

void TBands::ChangedWhileActive()
{
    // Colour and length changes are heard only while bands are active; SetActive notifies on every
    // change of its own value.
    if (FActive && OnChange)
        OnChange(this);
}

void TBands::SetActive(bool v)
{
    if (v == FActive)
        return;
    FActive = v;
    if (OnChange)
        OnChange(this);
}

void TBands::SetPrimaryColor(TColor v)
{
    if (v == FPrimaryColor)
        return;
    FPrimaryColor = v;
    ChangedWhileActive();
}

void TBands::SetSecondaryColor(TColor v)
{
    if (v == FSecondaryColor)
        return;
    FSecondaryColor = v;
    ChangedWhileActive();
}

void TBands::SetPrimaryLength(int v)
{
    if (v == FPrimaryLength)
        return;
    FPrimaryLength = v;
    // TotalLength is kept in step with both lengths: primary 2 and secondary 3 give 5.
    FTotalLength = FPrimaryLength + FSecondaryLength;
    ChangedWhileActive();
}

void TBands::SetSecondaryLength(int v)
{
    if (v == FSecondaryLength)
        return;
    FSecondaryLength = v;
    FTotalLength = FPrimaryLength + FSecondaryLength;
    ChangedWhileActive();
}

void TBands::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TBands*>(Source);
    if (!s || s == this)
        return;
    // These are direct copies, so OnChange does not fire even when Active changes.
    FActive = s->FActive;
    FPrimaryColor = s->FPrimaryColor;
    FSecondaryColor = s->FSecondaryColor;
    FPrimaryLength = s->FPrimaryLength;
    FSecondaryLength = s->FSecondaryLength;
    FPrint = s->FPrint;
    // TotalLength is recomputed rather than copied, so it always equals the sum of the copied
    // lengths.
    FTotalLength = FPrimaryLength + FSecondaryLength;
}

// ---- TSyncGrid, TFocusHelper ----

void TSyncGrid::SetGrid(TStringGrid* v)
{
    // The owning grid itself is refused; nullptr is accepted and drops the partner.
    if (v && v == FOwner)
        return;
    // An unchanged value returns before any notification is removed or added.
    if (FGrid == v)
        return;
    // The owning grid hears when the partner goes, and forgets it.
    if (FGrid && FOwner)
        FGrid->RemoveFreeNotification(FOwner);
    FGrid = v;
    // The owner registers only when both pointers are set; without FOwner, the partner changes
    // with no notification set up.
    if (FGrid && FOwner)
        FGrid->FreeNotification(FOwner);
}

void TSyncGrid::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TSyncGrid*>(Source);
    if (!s || s == this)
        return;
    // SetGrid moves the free notification to the new partner. If the source's grid is this
    // object's owner, FGrid stays as it was.
    SetGrid(s->FGrid);
    VUZ_SYNCGRID_PLAIN(VUZ_COPY)
}

void TFocusHelper::Assign(TPersistent* Source)
{
    // Copying the one field onto itself changes nothing, so no self check is needed.
    if (auto* s = dynamic_cast<TFocusHelper*>(Source))
        FEnabled = s->FEnabled;
}
