// Small services of the grid: the balloon tooltip window that shows cell
// balloons, the colours taken from the active visual style, the version,
// the data binder a data source fills the grid through, and the handlers
// the grid attaches to its editors.

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/companions/GridOverlays.h"
#include "grid/core/util/GridGuards.h"
#include "grid/edit/VovCombo.h"
#include "grid/edit/VovEdit.h"
#include "grid/edit/VovSpinEdit.h"
#include "platform/vcl/Edits.h"
#include "platform/vcl/Themes.h"
#include "platform/vcl/ToolTips.h"
#include "platform/win/Window.h"

namespace {

// 8.7.1.0
constexpr unsigned kVersionNr = 0x08070100;
// GetVersionString puts this after the version number, separated by one space.
constexpr const char16_t* kVersionDate = u"Oct, 2022";

// The style's grid elements: normal, selected and fixed cell.
constexpr TThemedGrid kNormalCell = tgCellNormal;
constexpr TThemedGrid kSelectedCell = tgCellSelected;
constexpr TThemedGrid kFixedCell = tgFixedCellNormal;

// Color is written only when the style gives an element colour other than clNone; on false the
// caller's value is left alone, so ApplyStyleColors keeps its current setting for any element the
// style does not colour.
bool StyleColor(TCustomStyleServices* Style, TThemedGrid Element, TElementColor Kind, TColor& Color)
{
    TColor C = clNone;
    if (!Style->GetElementColor(Style->GetElementDetails(Element), Kind, C) || C == clNone)
        return false;
    Color = C;
    return true;
}

} // namespace

// ---- balloon window ----

void TDedOzovedUrad::BalloonInit()
{
    // The flag is set before the window is created, so a second call does nothing until
    // BalloonDone clears it, even when CreateWindowEx returned no window.
    if (FBalloonCreated)
        return;
    FBalloonCreated = true;
    RegisterToolTipClass();
    // Without a grid handle the tooltip has no owner, and the tool and title below are skipped.
    const HWND Owner = HandleAllocated() ? GetHandle() : nullptr;
    FHToolTip = CreateWindowEx(0, TOOLTIPS_CLASS, String(), TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Owner, nullptr, nullptr, nullptr);
    // The tooltip is lifted above other windows without being moved, resized or activated.
    if (FHToolTip)
        SetWindowPos(FHToolTip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    RECT Client {};
    // The tool is added only when the tooltip, its owner and the owner's client rectangle are all
    // there.
    if (FHToolTip && Owner && ::GetClientRect(Owner, Client)) {
        TOOLINFO Tool;
        // TTF_IDISHWND makes uId the owner's handle, so the tool covers the whole window;
        // TTF_SUBCLASS lets the tooltip see the owner's mouse messages itself.
        Tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        Tool.hwnd = Owner;
        Tool.uId = reinterpret_cast<UINT_PTR>(Owner);
        Tool.rect = Client;
        // LPSTR_TEXTCALLBACK has the tooltip ask for its text, through a notification, each time
        // it shows.
        Tool.lpszText = LPSTR_TEXTCALLBACK;
        SendMessage(FHToolTip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&Tool));
        // The title goes over in a buffer of its own, as the tooltip copies it.
        char16_t Title[256] {};
        const std::u16string_view Text = u"ToolTipText";
        std::copy(Text.begin(), Text.end(), Title);
        // TTI_ERROR puts the error icon beside the title.
        SendMessage(FHToolTip, TTM_SETTITLE, WPARAM(TTI_ERROR), reinterpret_cast<LPARAM>(Title));
    }
    // This also runs when no window was created; BalloonInitSettings returns at once on a null
    // handle.
    BalloonInitSettings(FHToolTip);
}

void TDedOzovedUrad::BalloonInitSettings(HWND ToolTip)
{
    if (!ToolTip)
        return;
    // A delay of -1 sends nothing, so the tooltip keeps its own timing for that delay.
    auto Delay = [ToolTip](WPARAM Kind, int Value) {
        if (Value != -1)
            SendMessage(ToolTip, TTM_SETDELAYTIME, Kind, LPARAM(Value));
    };
    Delay(TTDT_INITIAL, FBalloon->GetInitialDelay());
    Delay(TTDT_RESHOW, FBalloon->GetReshowDelay());
    Delay(TTDT_AUTOPOP, FBalloon->GetAutoHideDelay());
    // Transparency is turned into opacity as 255 - t: t = 0 leaves the window untouched, t = 55
    // gives alpha 200, t = 255 gives alpha 0.
    const Byte t = FBalloon->GetTransparency();
    if (t > 0) {
        // WS_EX_LAYERED must be in the extended style before the layered attributes below can take
        // effect.
        SetWindowLong(ToolTip, GWL_EXSTYLE, GetWindowLong(ToolTip, GWL_EXSTYLE) | LONG(WS_EX_LAYERED));
        // The tooltip paints itself: only its opacity is set here, no
        // picture is handed over.
        VuzEraz::DynSetLayeredWindowAttributes(ToolTip, 0, Byte(255 - t), LWA_ALPHA);
    }
}

// Leaves the grid ready for BalloonInit to build a new tooltip; DestroyWnd calls this when the
// grid is not being designed.
void TDedOzovedUrad::BalloonDone()
{
    // The window may already be gone with its owner.
    if (FBalloonCreated && FHToolTip && IsWindow(FHToolTip))
        DestroyWindow(FHToolTip);
    // Handle and flag are cleared in every case, also when the window had already gone.
    FHToolTip = nullptr;
    FBalloonCreated = false;
}

// ---- style colours ----

void TDedOzovedUrad::ResetDefaultColors()
{
    // These colours hold when no style colours the grid; ApplyStyleColors calls this when leaving
    // style colours or when forced without an active style.
    SetColor(clWindow);
    SetGridLineColor(TColor(0xC0C0C0));
    SetGridFixedLineColor(TColor(0x808080));
    FFixedFont->SetColor(clWindowText);
    SetSelectionTextColor(clWindowText);
    // Brings back the fixed grid lines that ApplyStyleColors removes while the style colours the
    // cells.
    SetOptions(GetOptions() + TGridOptions { goFixedVertLine, goFixedHorzLine });
    // A font taken from the parent keeps the parent's colour.
    if (!GetParentFont())
        GetFont()->SetColor(TColor(0));
}

void TDedOzovedUrad::ApplyStyleColors(bool Force)
{
    // WasStyled lets a grid that used style colours, and now has seClient off, go back to the
    // default colours once.
    const bool WasStyled = FUseVCLStyles;
    FUseVCLStyles = false;
    FUseScrollStyles = false;
    // Style colours for the client need both seClient in the style elements and FUseStyleServices.
    const bool S = GetStyleElements().Contains(seClient) && FUseStyleServices;
    TCustomStyleServices* Style = StyleServices();
    const bool StyleActive = Style && Style->GetEnabled() && TStyleManager::IsCustomStyleActive();

    if (StyleActive && FUseStyleServices) {
        FUseVCLStyles = S;
        // Scroll bars follow the active style even when seClient is off.
        FUseScrollStyles = true;
        if (!S && WasStyled)
            ResetDefaultColors();
        if (S) {
            TColor C = clNone;
            if (StyleColor(Style, kNormalCell, ecFillColor, C))
                SetColor(C);
            if (StyleColor(Style, kNormalCell, ecBorderColor, C))
                SetGridLineColor(C);
            if (StyleColor(Style, kFixedCell, ecBorderColor, C))
                SetGridFixedLineColor(C);
            SetOptions(GetOptions() - TGridOptions { goFixedVertLine, goFixedHorzLine });
            if (StyleColor(Style, kNormalCell, ecTextColor, C))
                GetFont()->SetColor(C);
            // The selection text colour comes from the style only when seFont is in the style
            // elements as well.
            if (GetStyleElements().Contains(seFont) && StyleColor(Style, kSelectedCell, ecTextColor, C))
                SetSelectionTextColor(C);
            if (StyleColor(Style, kFixedCell, ecTextColor, C))
                FFixedFont->SetColor(C);
            // The fixed-cell fill goes to both of the search footer's colours.
            if (StyleColor(Style, kFixedCell, ecFillColor, C)) {
                FSearchFooter->SetColor(C);
                FSearchFooter->SetColorTo(C);
            }
        }
    } else if (Force) {
        ResetDefaultColors();
    }

    // On a forced call, such as after CM_STYLECHANGED, every cell that has its own properties
    // takes the grid's new brush and font colour, replacing per-cell colours.
    if (S && Force) {
        const TColor Brush = GetColor();
        const TColor FontColor = GetFont()->GetColor();
        for (int c = 0; c < GetAllColCount(); ++c)
            for (int r = 0; r < GetRowCount(); ++r)
                if (HasCellProperties(StoredColOf(c), ShownRowOf(r))) {
                    TCellProperties* Props = GetCellProperties(StoredColOf(c), ShownRowOf(r));
                    Props->SetBrushColor(Brush);
                    Props->SetFontColor(FontColor);
                }
    }
}

// ---- version ----

unsigned TDedOzovedUrad::GetVersionNr() { return kVersionNr; }

String TDedOzovedUrad::GetVersion()
{
    const unsigned V = GetVersionNr();
    return IntToStr((V >> 24) & 0xFF) + u"." + IntToStr((V >> 16) & 0xFF) + u"." + IntToStr((V >> 8) & 0xFF) + u"."
        + IntToStr(V & 0xFF);
}

String TDedOzovedUrad::GetVersionString() { return GetVersion() + u" " + kVersionDate; }

// ---- small queries ----

TCanvas* TDedOzovedUrad::GetFooterCanvas() { return FFooterPanel ? FFooterPanel->GetCanvas() : nullptr; }

// ---- data binder ----

void TDedOzovedUrad::SetDataColumnCount(int N) { SetColCount(N + GetFixedCols() + FFixedRightCols); }

// The data row count leaves out fixed rows and the rows below the data: 10 data rows with 1 fixed
// row and 1 row below give RowCount 12, and GetDataRowCount gives 10 back.
void TDedOzovedUrad::SetDataRowCount(int N) { SetRowCount(N + GetFixedRows() + GetRowsBelowData()); }

int TDedOzovedUrad::GetDataRowCount() { return GetRowCount() - GetFixedRows() - GetRowsBelowData(); }

void TDedOzovedUrad::ClearData()
{
    // While the grid is being destroyed, nothing is cleared.
    if (!TBaseGrid::IsDestroying())
        Clear();
}

void TDedOzovedUrad::SetDataCell(int ACol, int ARow, const String& Value)
{
    // Data coordinates start after the fixed columns and rows: data cell (0, 0) with one fixed
    // column and one fixed row is written to grid cell (1, 1).
    SetCellEx(StoredColOf(ACol + GetFixedCols()), ShownRowOf(ARow + GetFixedRows()), Value);
}

void TDedOzovedUrad::SetDataHeader(int ACol, const String& Value)
{
    // A header always goes to row 0, however many fixed rows there are.
    SetCellEx(StoredColOf(ACol + GetFixedCols()), ShownRowOf(0), Value);
}

// ---- handlers attached to the editors ----

// They run inside the edit, as every handler of an open edit does: a
// record a handler moves takes the edit with it.

void TDedOzovedUrad::UnitChanged(TObject* Sender, const String& NewUnit)
{
    NoteEditorChanged();
    if (OnUnitChanged)
        InEditHandler([&] { OnUnitChanged(Sender, GetCol(), GetRow(), NewUnit); });
}

// A button of the list's header or footer leaves the list open: where its
// handler ends the edit, the list closes with it (FListButtonHandler).
void TDedOzovedUrad::DropDownHeaderButtonClick(TObject* Sender, int ButtonIndex)
{
    // FListButtonHandler is held true for the whole call, including the user handler run inside
    // InEditHandler.
    GridGuards::TValueGuard Button(FListButtonHandler, true);
    if (OnDropDownHeaderButtonClick)
        InEditHandler([&] { OnDropDownHeaderButtonClick(Sender, GetCol(), GetRow(), ButtonIndex); });
}

void TDedOzovedUrad::DropDownFooterButtonClick(TObject* Sender, int ButtonIndex)
{
    GridGuards::TValueGuard Button(FListButtonHandler, true);
    if (OnDropDownFooterButtonClick)
        InEditHandler([&] { OnDropDownFooterButtonClick(Sender, GetCol(), GetRow(), ButtonIndex); });
}

void TDedOzovedUrad::MemoDropDownChange(const String& Text)
{
    // Not while the grid loads the memo itself.
    TDisplayCol Col;
    TDisplayRow Row;
    // Col and Row are filled by EditedShownCell; the text is written only when it finds the edited
    // cell.
    if (EditMode && !FNoEditChange && EditedShownCell(Col, Row))
        SetEditText(Col, Row, Text);
}

// ---- colour tones on the editors ----

void TDedOzovedUrad::ToneGridEditors(const TColorTones& ATones)
{
    // Works on any button type that has these setters: normal, hot and down colours come from the
    // Background, Hover and Selected tones, and the border from Background. A null button is
    // skipped.
    auto ToneButton = [&ATones](auto* Button) {
        if (!Button)
            return;
        Button->SetButtonColor(ATones.Background.BrushColor);
        Button->SetButtonColorHot(ATones.Hover.BrushColor);
        Button->SetButtonColorDown(ATones.Selected.BrushColor);
        Button->SetButtonBorderColor(ATones.Background.BorderColor);
    };
    // Each editor is toned only when it is of the expected class; otherwise the cast gives null
    // and it is skipped.
    if (auto* Edit = dynamic_cast<TVovEditBtn*>(FEditBtn))
        ToneButton(Edit->GetButton());
    if (auto* Spin = dynamic_cast<TVovSpinEdit*>(FEditSpin))
        ToneButton(Spin->GetButton());
    if (auto* Combo = dynamic_cast<TVovCustomCombo*>(FEditCombo)) {
        ToneButton(Combo);
        // The combo's border takes the grid's own colour, not a tone.
        Combo->SetBorderColor(GetColor());
        Combo->SetFlat(true);
    }
}
