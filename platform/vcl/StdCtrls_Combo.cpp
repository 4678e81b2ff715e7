/*
 * Implements a combo box from up to three controls: the combo, a child edit while IsEditable
 * holds, and a list that is either a child below the edit line (simple style) or a top-level,
 * topmost pop-up. The combo owns the items and the selected index. The edit passes keys, focus and
 * the wheel to the combo, and its text changes come back through EditChanged. While the pop-up is
 * open the combo holds the mouse capture, so HandleMouse maps every press to a list row. Changes
 * go out as CBN_ codes, which CNCommand turns into events, and CB_ messages are answered by
 * HandleComboMessage.
 */
#include "platform/vcl/StdCtrls_List.h"

#include <algorithm>

#include "platform/gdi/DrawText.h"
#include "platform/gdi/Frames.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ControlPaint.h"
#include "platform/vcl/StdCtrls_ListInternal.h"
#include "platform/vcl/Themes.h"
#include "platform/win/Input.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"

QT_PUBLISHED(TComboBoxEdit)
QT_PUBLISHED(TComboBoxList)
QT_PUBLISHED(TCustomComboBox, QT_PROP(Style), QT_PROP(ItemIndex), QT_PROP(DropDownCount), QT_PROP(ItemHeight),
    QT_PROP(DroppedWidth), QT_PROP(AutoComplete), QT_PROP(Sorted), QT_PROP(MaxLength), QT_EVENT(OnChange),
    QT_EVENT(OnSelect), QT_EVENT(OnDropDown), QT_EVENT(OnCloseUp), QT_EVENT_T(OnDrawItem, u"TDrawItemEvent"))
QT_PUBLISHED(TComboBox)

// ---- combo box: edit ----

TComboBoxEdit::TComboBoxEdit(TCustomComboBox* Combo) : TCustomEdit(Combo), m_combo(Combo)
{
    // The combo draws the sunken edge itself (see its CreateParams), so the edit has no border.
    // Tab stops at the combo, whose WM_SETFOCUS then passes focus to the edit.
    SetBorderStyle(bsNone);
    m_tabStop = false;
}

void TComboBoxEdit::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    // A key that ComboKey uses never reaches the edit, so the arrows move the selection instead of
    // the caret. ComboKey returns false for Left, Right, Home and End in editable styles, so the
    // edit still gets those.
    case WM_KEYDOWN: case WM_SYSKEYDOWN:
        if (m_combo->ComboKey(WORD(Message.WParam), KeyDataToShiftState(Message.LParam)))
            return;
        break;
    case WM_CHAR: {
        // Enter and Esc closed the list already.
        if ((Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE) && m_combo->m_droppedDown)
            return;
        // Only a typed character completes the text, not a deletion.
        m_combo->m_typing = Message.WParam >= u' ';
        // The guard clears m_typing on every exit, including unwinding. EditChanged therefore sees
        // it set only while this character is being handled.
        struct Reset { bool& f; ~Reset() { f = false; } } reset { m_combo->m_typing };
        TCustomEdit::Dispatch(Message);
        return;
    }
    case CM_WANTSPECIALKEY:
        // Answering 1 claims Enter and Esc while the list is open, so they arrive as keys for
        // ComboKey to accept or cancel with.
        if (m_combo->m_droppedDown && (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE)) {
            Message.Result = 1;
            return;
        }
        break;
    case WM_SETFOCUS:
        TCustomEdit::Dispatch(Message);
        // In editable styles focus sits in the edit, so this is where the combo reports that it
        // gained focus.
        m_combo->Notify(CBN_SETFOCUS);
        return;
    case WM_KILLFOCUS: {
        TCustomEdit::Dispatch(Message);
        // WParam names the window that gets focus. Focus moving to the combo itself is not a loss:
        // the combo's WM_SETFOCUS hands it straight back to the edit.
        HWND to = reinterpret_cast<HWND>(Message.WParam);
        if (to != m_combo->GetHandle()) {
            if (m_combo->m_droppedDown)
                m_combo->CloseList(false);
            m_combo->Notify(CBN_KILLFOCUS);
        }
        return;
    }
    case WM_MOUSEWHEEL:
        // The combo decides what the wheel does: it scrolls the open list or steps the selection.
        m_combo->Perform(Message.Msg, Message.WParam, Message.LParam);
        return;
    default:
        break;
    }
    TCustomEdit::Dispatch(Message);
}

// ---- combo box: list ----

TComboBoxList::TComboBoxList(TCustomComboBox* Combo) : TCustomControl(nullptr), m_combo(Combo)
{
    // The list stays hidden until RebuildEdit shows it as a child or OpenList pops it up. It is
    // created with no owner component; the combo's unique_ptr owns it.
    m_visible = false;
    m_parentColor = false;
    m_parentFont = false;
    m_color = clWindow;
    GetBrush()->SetColor(clWindow);
    // The list never captures the mouse itself; while it is popped up the combo holds the capture.
    m_controlStyle.Exclude(csCaptureMouse);
}

void TComboBoxList::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    // Pop-up form: borderless apart from a thin frame, topmost, never activated, and with no
    // parent, so it can extend past the form. Because the window style depends on the combo's
    // style, SetStyle recreates this window.
    if (m_combo->GetStyle() != csSimple) {
        Params.Style = WS_POPUP | WS_BORDER;
        Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
        Params.WndParent = nullptr;
    } else
        Params.ExStyle |= WS_EX_CLIENTEDGE;
}

int TComboBoxList::VisibleRows() const
{
    TComboBoxList* self = const_cast<TComboBoxList*>(this);
    // Counts whole rows only, and never fewer than one. For example, a 100-pixel client with
    // 18-pixel items gives 5. The inner max keeps a zero item height from dividing by zero.
    return std::max(1, self->GetClientHeight() / std::max(1, m_combo->GetItemHeight()));
}

void TComboBoxList::SetTopIndex(int v)
{
    // Clamps so that the last page stays full. With 12 items and 5 rows the top index is at most
    // 7. With fewer items than rows it is always 0.
    const int maxTop = std::max(0, m_combo->GetItems()->GetCount() - VisibleRows());
    v = std::clamp(v, 0, maxTop);
    if (v != m_top) {
        m_top = v;
        Invalidate();
    }
}

void TComboBoxList::MakeVisible(int Index)
{
    if (Index < 0)
        return;
    // Scrolls as little as needed. An index below the view becomes the last visible row: with top
    // 0, 5 rows and index 7, the top becomes 3. A negative index (no selection) scrolls nothing.
    if (Index < m_top)
        SetTopIndex(Index);
    else if (Index >= m_top + VisibleRows())
        SetTopIndex(Index - VisibleRows() + 1);
}

void TComboBoxList::SetHotIndex(int v)
{
    if (v != m_hot) {
        m_hot = v;
        Invalidate();
    }
    // Runs even when the index is unchanged, so a hot row scrolled away by the wheel comes back
    // into view.
    MakeVisible(v);
}

int TComboBoxList::ItemAtPos(TPoint Pos) const
{
    TComboBoxList* self = const_cast<TComboBoxList*>(this);
    if (!PtInRect(self->GetClientRect(), Pos))
        return -1;
    // Row = top + y / item height. For example, top 3, 18-pixel items and y 40 give row 5. A point
    // below the last item gives -1.
    const int i = m_top + Pos.Y / std::max(1, m_combo->GetItemHeight());
    return i < m_combo->GetItems()->GetCount() ? i : -1;
}

void TComboBoxList::Paint()
{
    TCanvas* canvas = GetCanvas();
    canvas->GetFont()->Assign(m_combo->GetFont());
    HDC dc = canvas->GetHandle();
    const TRect client = GetClientRect();
    // Fills with the combo's colour, so an empty list or the space past the last item matches the
    // field.
    FillSolid(dc, client, ControlColorToRGB(m_combo, m_combo->GetColor()));
    const int h = m_combo->GetItemHeight();
    const int count = m_combo->GetItems()->GetCount();
    for (int i = m_top; i < count; ++i) {
        const TRect r { client.Left, (i - m_top) * h, client.Right, (i - m_top + 1) * h };
        // Rows are drawn until one would start at or below the client's bottom, so a partly
        // visible last row is still drawn.
        if (r.Top >= client.Bottom)
            break;
        TOwnerDrawState state;
        if (i == m_hot)
            state.Include(odSelected);
        // The clip keeps owner-drawn items inside their own row. SaveDC and RestoreDC undo it
        // before the next row.
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
        m_combo->DrawListItem(canvas, i, r, state);
        RestoreDC(dc, saved);
    }
}

void TComboBoxList::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_MOUSEACTIVATE:
        // Together with WS_EX_NOACTIVATE, this keeps a click on the pop-up from taking activation
        // away from the form that holds the combo.
        Message.Result = MA_NOACTIVATE;
        return;
    case WM_LBUTTONDOWN:
        // Only the simple style's list gets presses itself; a pop-up list
        // is driven by the combo, which holds the capture.
        if (m_combo->GetStyle() == csSimple) {
            const int i = ItemAtPos(PointOf(Message.LParam));
            if (i >= 0)
                m_combo->SelectByUser(i);
            return;
        }
        break;
    case WM_MOUSEWHEEL:
        // One notch (120) scrolls 3 rows, and a positive delta scrolls towards the top. For
        // example, a delta of -240 moves the top down 6 rows. Integer division makes a delta under
        // one notch scroll nothing.
        SetTopIndex(m_top - GET_WHEEL_DELTA_WPARAM(Message.WParam) / 120 * 3);
        return;
    default:
        break;
    }
    TCustomControl::Dispatch(Message);
}

// ---- combo box ----

TCustomComboBox::TCustomComboBox(TComponent* AOwner)
    : TCustomControl(AOwner), m_items(std::make_unique<TListItems>(this))
{
    m_tabStop = true;
    m_parentColor = false;
    m_color = clWindow;
    GetBrush()->SetColor(clWindow);
    m_controlStyle.Exclude(csCaptureMouse);
    m_controlStyle.Include(csFixedHeight);
    // The item height follows the font's line height, and the edit line is 2 pixels taller. The
    // list is created before RebuildEdit because RebuildEdit and LayoutChildren use it.
    m_itemHeight = FontLineHeight(GetFont()) + 2;
    m_editHeight = m_itemHeight + 2;
    m_list = std::make_unique<TComboBoxList>(this);
    RebuildEdit();
    // The starting height equals the fixed height that SetBounds forces on the drop-down styles.
    SetBounds(0, 0, 145, m_editHeight + 6);
}

TCustomComboBox::~TCustomComboBox()
{
    // Releases the capture if this combo still holds it for an open list, so it is not left on a
    // window being destroyed.
    if (m_droppedDown && GetCapture() == m_handle)
        ReleaseCapture();
    // The children go first, while the combo can still hear from them.
    if (m_edit) {
        // With OnChange cleared, nothing the edit does while it is destroyed reaches EditChanged.
        m_edit->OnChange = nullptr;
        delete m_edit;
        m_edit = nullptr;
    }
    m_list.reset();
}

void TCustomComboBox::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomComboBox::CreateWnd()
{
    TCustomControl::CreateWnd();
    LayoutChildren();
}

void TCustomComboBox::RebuildEdit()
{
    // The text crosses between the edit and m_listText in both directions, so switching between
    // editable and list styles keeps it. A new edit also takes the stored maximum length.
    if (IsEditable() && !m_edit) {
        m_edit = new TComboBoxEdit(this);
        m_edit->SetParentColor(true);
        m_edit->SetMaxLength(m_maxLength);
        m_edit->SetText(m_listText);
        m_edit->OnChange = [this](TObject*) { EditChanged(); };
        m_edit->SetParent(this);
    } else if (!IsEditable() && m_edit) {
        m_listText = m_edit->GetText();
        delete m_edit;
        m_edit = nullptr;
    }
    // Only the simple style keeps the list as a visible child. Otherwise the list is detached
    // until OpenList shows it as a pop-up.
    if (m_style == csSimple) {
        m_list->SetParent(this);
        m_list->SetVisible(true);
    } else if (m_list->GetParent()) {
        m_list->SetVisible(false);
        m_list->SetParent(nullptr);
    }
    LayoutChildren();
}

void TCustomComboBox::SetStyle(TComboBoxStyle v)
{
    if (v == m_style)
        return;
    // The list is closed without accepting before its window is recreated. The text is read while
    // the old edit, if any, still exists, because GetText depends on m_edit.
    if (m_droppedDown)
        CloseList(false);
    const String text = GetText();
    m_style = v;
    if (m_list->HandleAllocated())
        m_list->RecreateWnd();
    m_listText = text;
    RebuildEdit();
    // The simple style grows tall enough for m_dropDownCount rows. For the other styles, SetBounds
    // replaces the height with the fixed one.
    if (m_style == csSimple)
        SetBounds(m_left, m_top, m_width, m_editHeight + 6 + m_itemHeight * m_dropDownCount);
    else
        SetBounds(m_left, m_top, m_width, m_height);
    Invalidate();
}

void TCustomComboBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // The drop-down styles are exactly one edit line high.
    if (m_style != csSimple)
        AHeight = m_editHeight + 6;
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    LayoutChildren();
}

TRect TCustomComboBox::ButtonRect() const
{
    if (m_style == csSimple)
        return {};
    TRect c = const_cast<TCustomComboBox*>(this)->GetClientRect();
    // The button sits at the right edge, one scroll-bar width wide and one edit line plus 2 high,
    // cut to the client. The simple style has no button, so the rect is empty.
    return { c.Right - GetSystemMetrics(SM_CXVSCROLL), c.Top, c.Right, std::min(c.Bottom, c.Top + m_editHeight + 2) };
}

void TCustomComboBox::LayoutChildren()
{
    // This can run before the constructor has created the list, for example from SetBounds or
    // CreateWnd.
    if (!m_list)
        return;
    const TRect c = GetClientRect();
    const TRect button = ButtonRect();
    if (m_edit)
        m_edit->SetBounds(c.Left + 2, c.Top + 1, std::max(0, (m_style == csSimple ? c.Right : button.Left) - c.Left - 3), m_editHeight);
    if (m_style == csSimple)
        m_list->SetBounds(0, m_editHeight + 2, c.Width(), std::max(0, c.Height() - m_editHeight - 2));
}

void TCustomComboBox::SetItemIndex(int v)
{
    // Any index outside 0..count-1 becomes -1, which clears the text. No CBN_ notification is
    // sent; only SelectByUser reports a change.
    if (v < -1 || v >= m_items->GetCount())
        v = -1;
    m_itemIndex = v;
    const String text = v >= 0 ? m_items->GetStrings(v) : String();
    m_settingText = true;
    // m_settingText makes EditChanged ignore the edit change this causes, so the index is not
    // recomputed and nothing is completed or reported as typing.
    struct Reset { bool& f; ~Reset() { f = false; } } reset { m_settingText };
    if (m_edit) {
        m_edit->SetText(text);
        m_edit->SelectAll();
    } else
        m_listText = text;
    m_list->SetHotIndex(v);
    Invalidate();
}

String TCustomComboBox::GetText()
{
    return m_edit ? m_edit->GetText() : m_listText;
}

void TCustomComboBox::SetText(const String& v)
{
    if (m_edit) {
        m_settingText = true;
        struct Reset { bool& f; ~Reset() { f = false; } } reset { m_settingText };
        m_edit->SetText(v);
        // An editable combo accepts any text. The index follows an exact match, and -1 otherwise.
        m_itemIndex = m_items->IndexOf(v);
        m_list->SetHotIndex(m_itemIndex);
        return;
    }
    // The list styles show only lines of the list.
    const int i = m_items->IndexOf(v);
    // Text that is not a line of the list is ignored, and the previous selection stays.
    if (i >= 0)
        SetItemIndex(i);
}

void TCustomComboBox::SetItemHeight(int v)
{
    // Zero or negative heights are ignored. Only the list repaints; the combo's own height follows
    // m_editHeight, not this value.
    if (v <= 0 || v == m_itemHeight)
        return;
    m_itemHeight = v;
    m_list->Invalidate();
}

void TCustomComboBox::SetSorted(bool v)
{
    if (v == m_sorted)
        return;
    m_sorted = v;
    if (v) {
        // After sorting, the selection follows its string rather than its old position. Turning
        // sorting off leaves the current order.
        const String current = m_itemIndex >= 0 ? m_items->GetStrings(m_itemIndex) : String();
        m_items->Sort();
        if (m_itemIndex >= 0)
            m_itemIndex = m_items->IndexOf(current);
    }
}

void TCustomComboBox::SetMaxLength(int v)
{
    // Negative lengths become 0. The value is kept even without an edit, so an edit that
    // RebuildEdit creates later gets it.
    m_maxLength = std::max(0, v);
    if (m_edit)
        m_edit->SetMaxLength(m_maxLength);
}

// Without an edit there is no selection: these return 0 or do nothing.
int TCustomComboBox::GetSelStart() { return m_edit ? m_edit->GetSelStart() : 0; }
void TCustomComboBox::SetSelStart(int v) { if (m_edit) m_edit->SetSelStart(v); }
int TCustomComboBox::GetSelLength() { return m_edit ? m_edit->GetSelLength() : 0; }
void TCustomComboBox::SetSelLength(int v) { if (m_edit) m_edit->SetSelLength(v); }
void TCustomComboBox::SelectAll() { if (m_edit) m_edit->SelectAll(); }

void TCustomComboBox::Clear()
{
    // Clearing the items also resets the index through ItemsCleared before the text is emptied.
    m_items->Clear();
    SetText(String());
}

void TCustomComboBox::SetFocus()
{
    if (m_edit && m_edit->CanFocus())
        m_edit->SetFocus();
    else
        TCustomControl::SetFocus();
}

void TCustomComboBox::ItemInserted(int Index)
{
    if (m_itemIndex >= Index)
        ++m_itemIndex;
    m_list->Invalidate();
}

void TCustomComboBox::ItemDeleted(int Index)
{
    // Deleting the selected line leaves nothing selected; a selection after it moves up one. The
    // hot row follows the selection, and re-applying the top index re-clamps it to the shorter
    // list.
    if (m_itemIndex == Index)
        m_itemIndex = -1;
    else if (m_itemIndex > Index)
        --m_itemIndex;
    m_list->m_hot = m_itemIndex;
    m_list->SetTopIndex(m_list->GetTopIndex());
    m_list->Invalidate();
}

void TCustomComboBox::ItemsCleared()
{
    m_itemIndex = -1;
    m_list->m_hot = -1;
    m_list->m_top = 0;
    m_list->Invalidate();
}

void TCustomComboBox::ItemsChanged()
{
    m_list->Invalidate();
    Invalidate();
}

void TCustomComboBox::Notify(WORD Code)
{
    // Without a window handle there is no id to send, and no CBN_ code is reported.
    if (!m_handle)
        return;
    HWND parent = ::GetParent(m_handle);
    // The parent learns the code through WM_COMMAND with the control id, except while the combo is
    // being destroyed.
    if (parent && !GetComponentState().Contains(csDestroying))
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(m_handle)), Code), reinterpret_cast<LPARAM>(m_handle));
    // A parent outside the framework reflects nothing: run the events here.
    if (!parent || !TWinControl::FindControl(parent)) {
        TMessage m { CN_COMMAND, MAKEWPARAM(0, Code), reinterpret_cast<LPARAM>(m_handle), 0 };
        CNCommand(m);
    }
}

void TCustomComboBox::CNCommand(TMessage& Message)
{
    // CBN_SELCHANGE fires OnChange and then OnSelect, while CBN_EDITCHANGE fires only OnChange.
    // Any other code raises no event.
    switch (HIWORD(Message.WParam)) {
    case CBN_SELCHANGE:
        Change();
        Select();
        break;
    case CBN_EDITCHANGE:
        Change();
        break;
    case CBN_DROPDOWN:
        DropDown();
        break;
    case CBN_CLOSEUP:
        CloseUp();
        break;
    default:
        break;
    }
}

void TCustomComboBox::Change() { if (OnChange) OnChange(this); }
void TCustomComboBox::Select() { if (OnSelect) OnSelect(this); }
void TCustomComboBox::DropDown() { if (OnDropDown) OnDropDown(this); }
void TCustomComboBox::CloseUp() { if (OnCloseUp) OnCloseUp(this); }

void TCustomComboBox::EditChanged()
{
    // Text set by the program (m_settingText) is neither matched nor completed, and it raises no
    // notification.
    if (m_settingText)
        return;
    String text = m_edit->GetText();
    m_itemIndex = m_items->IndexOf(text);
    // Completes only a typed character, in non-empty text, with the caret at the end. For example,
    // with a line "Apricot" found for the typed "Apr", the edit shows "Apricot" with positions 3
    // to 7 ("icot") selected.
    if (m_autoComplete && m_typing && !text.empty() && m_edit->GetSelStart() == int(text.size())) {
        const int i = FindPrefix(*m_items, text, 0);
        if (i >= 0) {
            // Complete with the rest of the line, selected so the next
            // character replaces it.
            const String line = m_items->GetStrings(i);
            const int typed = int(text.size());
            m_settingText = true;
            // This guard stops the SetText below from re-entering this method.
            struct Reset { bool& f; ~Reset() { f = false; } } reset { m_settingText };
            m_edit->SetText(line);
            m_edit->SetSel(typed, int(line.size()));
            m_itemIndex = i;
            text = line;
        }
    }
    if (m_droppedDown) {
        // While the list is open, its hot row follows the first line that FindPrefix gives for the
        // current text.
        const int i = text.empty() ? -1 : FindPrefix(*m_items, text, 0);
        m_list->SetHotIndex(i);
    }
    Notify(CBN_EDITUPDATE);
    Notify(CBN_EDITCHANGE);
}

void TCustomComboBox::SelectByUser(int Index)
{
    if (Index < 0 || Index >= m_items->GetCount())
        return;
    // Picking the line that is already selected and shown raises nothing. If the edit's text
    // differs from that line, the line is restored and the change is reported.
    if (Index == m_itemIndex && GetText() == m_items->GetStrings(Index))
        return;
    SetItemIndex(Index);
    Notify(CBN_SELCHANGE);
}

void TCustomComboBox::SetDroppedDown(bool v)
{
    // Only the drop-down styles have a pop-up; for the simple style this does nothing.
    if (v == m_droppedDown || !HasPopupList())
        return;
    if (v)
        OpenList();
    else
        CloseList(true);
}

void TCustomComboBox::OpenList()
{
    if (m_droppedDown || !HasPopupList())
        return;
    // The notification's handler may hide the combo (its owner ended what
    // the combo was shown for) or open the list itself: a list shown for a
    // hidden combo would hold the mouse capture for a window no one sees.
    const bool Shown = GetVisible();
    Notify(CBN_DROPDOWN);
    if (m_droppedDown || (Shown && !GetVisible()))
        return;
    // The index at opening is kept so that cancelling can restore it after the arrow keys have
    // moved the selection.
    m_indexAtDrop = m_itemIndex;
    const int count = m_items->GetCount();
    const int rows = std::clamp(count, 1, m_dropDownCount);
    // The list shows between 1 and m_dropDownCount rows, plus 2 pixels of border. For example, 20
    // items with a count of 8 and 18-pixel rows make it 146 pixels high.
    const int height = rows * m_itemHeight + 2;
    const int width = GetDroppedWidth();
    TPoint at = ClientToScreen({ 0, 0 });
    // The list is placed just below the combo, shifted to line up with its outer edge.
    at.X -= 2;
    at.Y += m_height - 2;
    // Open upwards when the screen has no room below.
    const int screenH = GetSystemMetrics(SM_CYSCREEN);
    const int screenW = GetSystemMetrics(SM_CXSCREEN);
    if (at.Y + height > screenH)
        at.Y = ClientToScreen({ 0, 0 }).Y - 2 - height;
    // The list is kept on screen horizontally, and its top never goes above the screen.
    at.X = std::clamp(at.X, 0, std::max(0, screenW - width));
    at.Y = std::max(0, at.Y);
    m_list->HandleNeeded();
    m_list->m_hot = m_itemIndex;
    m_list->m_top = 0;
    // The hot row and top index are set before the window is shown, so the first paint is already
    // right.
    SetWindowPos(m_list->GetHandle(), HWND_TOPMOST, at.X, at.Y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // The window was placed directly, so the control's own bounds are read back from it.
    m_list->UpdateBoundsFromWindow();
    m_list->m_visible = true;
    m_list->MakeVisible(m_itemIndex);
    m_list->Invalidate();
    m_droppedDown = true;
    // With the capture, every click anywhere comes to HandleMouse, which lets a click outside the
    // list close it.
    SetCapture(GetHandle());
    Invalidate();
}

void TCustomComboBox::CloseList(bool Accept)
{
    if (!m_droppedDown)
        return;
    // The flag is cleared before ReleaseCapture. The WM_CAPTURECHANGED that the release causes
    // would otherwise call this method again.
    m_droppedDown = false;
    m_buttonPressed = false;
    if (GetCapture() == m_handle)
        ReleaseCapture();
    if (m_list->HandleAllocated())
        ShowWindow(m_list->GetHandle(), SW_HIDE);
    m_list->m_visible = false;
    if (Accept) {
        Notify(CBN_SELENDOK);
        // SelectByUser ignores a hot index of -1, so accepting with no hot row changes nothing.
        SelectByUser(m_list->GetHotIndex());
    } else {
        Notify(CBN_SELENDCANCEL);
        // Keyboard moves already reported each change, so restoring the index also reports
        // CBN_SELCHANGE. A drop made with nothing selected is not restored.
        if (m_itemIndex != m_indexAtDrop && m_indexAtDrop >= 0) {
            SetItemIndex(m_indexAtDrop);
            Notify(CBN_SELCHANGE);
        }
    }
    Notify(CBN_CLOSEUP);
    if (m_edit && m_edit->HandleAllocated() && GetFocus() == m_edit->GetHandle())
        m_edit->SelectAll();
    Invalidate();
}

bool TCustomComboBox::ComboKey(WORD Key, TShiftState Shift)
{
    const int count = m_items->GetCount();
    // Alt+Up, Alt+Down and a plain F4 open or close the list in every style.
    if ((Key == VK_DOWN || Key == VK_UP) && Shift.Contains(ssAlt)) {
        SetDroppedDown(!m_droppedDown);
        return true;
    }
    if (Key == VK_F4 && Shift.Empty()) {
        SetDroppedDown(!m_droppedDown);
        return true;
    }
    if (m_droppedDown) {
        const int hot = m_list->GetHotIndex();
        // A page is one row fewer than the list shows. Up with no hot row goes to 0, and PageDown
        // with none goes to that page size.
        const int page = std::max(1, m_list->VisibleRows() - 1);
        int next = hot;
        switch (Key) {
        case VK_RETURN: CloseList(true); return true;
        case VK_ESCAPE: CloseList(false); return true;
        case VK_UP: next = hot < 0 ? 0 : hot - 1; break;
        case VK_DOWN: next = hot + 1; break;
        case VK_PRIOR: next = hot - page; break;
        case VK_NEXT: next = hot < 0 ? page : hot + page; break;
        case VK_HOME: if (m_edit) return false; next = 0; break;
        case VK_END: if (m_edit) return false; next = count - 1; break;
        // Tab accepts the hot row, but returns false so that focus still moves on.
        case VK_TAB: CloseList(true); return false;
        default: return false;
        }
        if (count > 0) {
            next = std::clamp(next, 0, count - 1);
            // Moving through the open list changes the selection as it goes.
            m_list->SetHotIndex(next);
            SelectByUser(next);
        }
        // Navigation keys count as used even with no items.
        return true;
    }
    int next = m_itemIndex;
    switch (Key) {
    case VK_UP: case VK_LEFT:
        if (m_edit && Key == VK_LEFT) return false;
        next = m_itemIndex < 0 ? 0 : m_itemIndex - 1;
        break;
    case VK_DOWN: case VK_RIGHT:
        if (m_edit && Key == VK_RIGHT) return false;
        next = m_itemIndex + 1;
        break;
    case VK_PRIOR: next = m_itemIndex - (m_dropDownCount - 1); break;
    case VK_NEXT: next = m_itemIndex + (m_dropDownCount - 1); break;
    case VK_HOME: if (m_edit) return false; next = 0; break;
    case VK_END: if (m_edit) return false; next = count - 1; break;
    default: return false;
    }
    if (count > 0)
        SelectByUser(std::clamp(next, 0, count - 1));
    return true;
}

void TCustomComboBox::TypeAhead(char16_t Ch)
{
    if (m_items->GetCount() == 0)
        return;
    // Searching starts from the hot row while the list is open, and from the selection otherwise.
    const int current = m_droppedDown ? m_list->GetHotIndex() : m_itemIndex;
    // m_typed and m_typedAt are handed to TypeAheadIndex with the character. A result of -1 leaves
    // everything unchanged.
    const int i = TypeAheadIndex(*m_items, m_typed, m_typedAt, Ch, current);
    if (i < 0)
        return;
    if (m_droppedDown)
        m_list->SetHotIndex(i);
    SelectByUser(i);
}

void TCustomComboBox::KeyPress(char16_t& Key)
{
    // The base handler runs first, so an OnKeyPress that sets Key to 0 also stops the type-ahead.
    // A character that the type-ahead uses is consumed.
    TCustomControl::KeyPress(Key);
    if (Key >= u' ' && !m_edit) {
        TypeAhead(Key);
        Key = 0;
    }
}

void TCustomComboBox::HandleMouse(TMessage& Message)
{
    const TPoint client = PointOf(Message.LParam);
    const TPoint screen = ClientToScreen(client);
    const bool inCombo = PtInRect(GetClientRect(), client);
    if (m_droppedDown) {
        // Under the capture, coordinates arrive in the combo's client space. They are taken
        // through screen space into the list's space to find the row.
        const TPoint inList = m_list->ScreenToClient(screen);
        const int i = m_list->ItemAtPos(inList);
        switch (Message.Msg) {
        case WM_MOUSEMOVE:
            if (i >= 0)
                m_list->SetHotIndex(i);
            break;
        case WM_LBUTTONUP:
            if (i >= 0) {
                m_list->SetHotIndex(i);
                CloseList(true);
            } else if (!m_openedByPress && inCombo && !m_edit)
                CloseList(false);
            m_openedByPress = false;
            m_buttonPressed = false;
            Invalidate();
            break;
        case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
            // A press outside the list cancels, except a press on the edit part of an editable
            // combo, which places the caret and leaves the list open.
            if (i < 0 && !(m_edit && inCombo && !PtInRect(ButtonRect(), client)))
                CloseList(false);
            break;
        default:
            break;
        }
        return;
    }
    // Without the list open, a press on the button opens it; in non-editable styles a press
    // anywhere in the field does.
    if (Message.Msg == WM_LBUTTONDOWN && inCombo && (PtInRect(ButtonRect(), client) || !m_edit)) {
        if (CanFocus())
            SetFocus();
        m_buttonPressed = true;
        m_openedByPress = true;
        OpenList();
    }
}

LRESULT TCustomComboBox::HandleComboMessage(TMessage& Message)
{
    const int count = m_items->GetCount();
    const int index = int(Message.WParam);
    // For most CB_ messages WParam is the item index. inRange decides whether the message fails
    // with CB_ERR.
    const bool inRange = index >= 0 && index < count;
    switch (Message.Msg) {
    case CB_GETCOUNT: return count;
    case CB_GETCURSEL: return m_itemIndex;
    case CB_SETCURSEL:
        SetItemIndex(inRange ? index : -1);
        // An index out of range clears the selection and still returns CB_ERR.
        return inRange ? index : CB_ERR;
    case CB_GETLBTEXTLEN: return inRange ? LRESULT(m_items->GetStrings(index).size()) : CB_ERR;
    case CB_GETLBTEXT: {
        if (!inRange)
            return CB_ERR;
        const String s = m_items->GetStrings(index);
        // The buffer must hold the line plus a terminating zero. With a null buffer, only the
        // length is returned.
        if (auto* buffer = reinterpret_cast<char16_t*>(Message.LParam)) {
            std::copy(s.begin(), s.end(), buffer);
            buffer[s.size()] = 0;
        }
        return LRESULT(s.size());
    }
    case CB_ADDSTRING:
        return m_items->Add(Message.LParam ? String(reinterpret_cast<const char16_t*>(Message.LParam)) : String());
    case CB_INSERTSTRING: {
        // An index of -1, or one past the end, appends the line.
        const int at = index < 0 || index > count ? count : index;
        m_items->Insert(at, Message.LParam ? String(reinterpret_cast<const char16_t*>(Message.LParam)) : String());
        return at;
    }
    case CB_DELETESTRING:
        if (!inRange)
            return CB_ERR;
        m_items->Delete(index);
        return m_items->GetCount();
    case CB_RESETCONTENT: m_items->Clear(); return 0;
    case CB_FINDSTRING: case CB_FINDSTRINGEXACT: {
        const String s = Message.LParam ? String(reinterpret_cast<const char16_t*>(Message.LParam)) : String();
        // The search starts after the given index and wraps around. For example, with 5 lines and
        // WParam 3 it checks 4, 0, 1, 2 and then 3. Both searches ignore case: FINDSTRING matches
        // a prefix, FINDSTRINGEXACT the whole line.
        const int from = inRange ? index + 1 : 0;
        for (int k = 0; k < count; ++k) {
            const int i = (from + k) % count;
            const String line = m_items->GetStrings(i);
            if (Message.Msg == CB_FINDSTRING ? StartsWithNoCase(line, s) : StrLower(line) == StrLower(s))
                return i;
        }
        return CB_ERR;
    }
    case CB_GETITEMDATA: return inRange ? reinterpret_cast<LRESULT>(m_items->GetObjects(index)) : CB_ERR;
    case CB_SETITEMDATA:
        if (!inRange)
            return CB_ERR;
        m_items->SetObjects(index, reinterpret_cast<TObject*>(Message.LParam));
        return 1;
    case CB_SHOWDROPDOWN: SetDroppedDown(Message.WParam != 0); return 1;
    case CB_GETDROPPEDSTATE: return m_droppedDown ? 1 : 0;
    case CB_GETDROPPEDWIDTH: return GetDroppedWidth();
    case CB_SETDROPPEDWIDTH:
        SetDroppedWidth(index);
        return GetDroppedWidth();
    case CB_GETITEMHEIGHT: return index == -1 ? m_editHeight : m_itemHeight;
    case CB_SETITEMHEIGHT: {
        // Only the low word is read, and it must be 1..255. Index -1 sets the edit line's height
        // and re-applies the bounds, so the fixed height follows it.
        const int h = int(Message.LParam & 0xFFFF);
        if (h <= 0 || h > 255)
            return CB_ERR;
        if (index == -1) {
            m_editHeight = h;
            SetBounds(m_left, m_top, m_width, m_height);
        } else
            SetItemHeight(h);
        return 0;
    }
    case CB_GETTOPINDEX: return m_list->GetTopIndex();
    case CB_SETTOPINDEX:
        if (!inRange)
            return CB_ERR;
        m_list->SetTopIndex(index);
        return 0;
    case CB_LIMITTEXT: SetMaxLength(index); return 1;
    case CB_GETEDITSEL: {
        if (!m_edit)
            return CB_ERR;
        const int s = m_edit->GetSelStart(), e = s + m_edit->GetSelLength();
        if (auto* p = reinterpret_cast<DWORD*>(Message.WParam)) *p = DWORD(s);
        if (auto* p = reinterpret_cast<DWORD*>(Message.LParam)) *p = DWORD(e);
        // Both optional pointers get the full positions, while the return packs them into two
        // words, which cuts off positions above 65535.
        return MAKELPARAM(WORD(s), WORD(e));
    }
    case CB_SETEDITSEL: {
        if (!m_edit)
            return CB_ERR;
        // -1 as the start removes the selection; -1 as the end means the
        // end of the text.
        const int start = std::int16_t(LOWORD(Message.LParam));
        const int end = std::int16_t(HIWORD(Message.LParam));
        const int len = m_edit->GetTextLen();
        if (start == -1)
            m_edit->SetSel(m_edit->GetSelStart(), m_edit->GetSelStart());
        else
            m_edit->SetSel(start, end == -1 ? len : end);
        return 1;
    }
    case CB_GETDROPPEDCONTROLRECT: {
        if (auto* r = reinterpret_cast<RECT*>(Message.LParam)) {
            const TPoint at = ClientToScreen({ 0, 0 });
            *r = RECT { at.X, at.Y, at.X + GetDroppedWidth(), at.Y + m_height + m_dropDownCount * m_itemHeight };
        }
        return 1;
    }
    case CB_GETCOMBOBOXINFO: {
        auto* info = reinterpret_cast<COMBOBOXINFO*>(Message.LParam);
        if (!info)
            return 0;
        const TRect c = GetClientRect();
        const TRect button = ButtonRect();
        info->hwndCombo = GetHandle();
        info->hwndItem = m_edit ? m_edit->GetHandle() : nullptr;
        info->hwndList = m_list->GetHandle();
        info->rcItem = m_edit ? RECT(m_edit->GetBoundsRect()) : RECT { c.Left + 2, c.Top + 2, button.Left - 1, c.Top + m_editHeight };
        info->rcButton = button;
        info->stateButton = m_style == csSimple ? STATE_SYSTEM_INVISIBLE : (m_buttonPressed ? STATE_SYSTEM_PRESSED : 0);
        return 1;
    }
    default:
        return CB_ERR;
    }
}

void TCustomComboBox::Dispatch(TMessage& Message)
{
    // Every CB_ message in this numeric range is answered by HandleComboMessage, and a code in the
    // range that it does not know returns CB_ERR.
    if (Message.Msg >= CB_GETEDITSEL && Message.Msg <= CB_GETCOMBOBOXINFO) {
        Message.Result = HandleComboMessage(Message);
        return;
    }
    switch (Message.Msg) {
    case CN_COMMAND:
        CNCommand(Message);
        return;
    case WM_GETDLGCODE:
        // The dialog keeps its hands off the arrow keys and characters, so the combo gets them.
        Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return;
    case CM_WANTSPECIALKEY:
        if (m_droppedDown && (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE)) {
            Message.Result = 1;
            return;
        }
        break;
    case WM_KEYDOWN: case WM_SYSKEYDOWN: {
        TWinControl::Dispatch(Message); // OnKeyDown may eat the key
        // Editable styles get their keys through the edit's Dispatch, so only non-editable combos
        // run ComboKey here.
        if (Message.WParam != 0 && !m_edit)
            ComboKey(WORD(Message.WParam), KeyDataToShiftState(Message.LParam));
        return;
    }
    case WM_CHAR:
        if ((Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE) && m_droppedDown)
            return;
        break;
    case WM_SETFOCUS:
        // Focus passes on to the edit. The edit's own WM_SETFOCUS then reports CBN_SETFOCUS, so it
        // is not sent twice.
        if (m_edit && m_edit->CanFocus()) {
            m_edit->SetFocus();
            return;
        }
        TCustomControl::Dispatch(Message);
        Notify(CBN_SETFOCUS);
        Invalidate();
        return;
    case WM_KILLFOCUS:
        TCustomControl::Dispatch(Message);
        // Focus moving to the combo's own edit is not a loss. Editable styles report CBN_KILLFOCUS
        // from the edit instead.
        if (!m_edit || reinterpret_cast<HWND>(Message.WParam) != m_edit->GetHandle()) {
            if (m_droppedDown)
                CloseList(false);
            if (!m_edit)
                Notify(CBN_KILLFOCUS);
        }
        Invalidate();
        return;
    case WM_CAPTURECHANGED:
        // LParam is the window that takes the capture. Losing it to any other window cancels the
        // open list.
        if (m_droppedDown && reinterpret_cast<HWND>(Message.LParam) != m_handle)
            CloseList(false);
        break;
    case WM_MOUSEWHEEL: {
        const int delta = GET_WHEEL_DELTA_WPARAM(Message.WParam);
        // With the list open, the wheel scrolls 3 rows per notch. Closed, each wheel message steps
        // the selection by one line, whatever the delta; a positive delta goes to the line before.
        if (m_droppedDown)
            m_list->SetTopIndex(m_list->GetTopIndex() - delta / 120 * 3);
        else if (m_items->GetCount() > 0)
            SelectByUser(std::clamp(m_itemIndex + (delta > 0 ? -1 : 1), 0, m_items->GetCount() - 1));
        Message.Result = 1;
        return;
    }
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_MOUSEMOVE: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (Message.Msg == WM_LBUTTONDBLCLK) // a quick second press is a press like the first
            Message.Msg = WM_LBUTTONDOWN;
        HandleMouse(Message);
        break;
    default:
        break;
    }
    TCustomControl::Dispatch(Message);
}

void TCustomComboBox::DrawListItem(TCanvas* Canvas, int Index, TRect Rect, TOwnerDrawState State)
{
    if ((m_style == csOwnerDrawFixed || m_style == csOwnerDrawVariable) && OnDrawItem) {
        // Owner drawing happens only in the owner-draw styles and only with an OnDrawItem handler.
        // Otherwise PaintListLine draws the plain text.
        Canvas->GetFont()->Assign(GetFont());
        // The event paints on the canvas of the combo: lend it the list's
        // device context for the call.
        TCanvas* own = GetCanvas();
        HDC saved = own->GetHandle();
        own->SetHandle(Canvas->GetHandle());
        // The guard gives the combo's canvas its own device context back on every exit, including
        // unwinding out of the handler.
        struct Restore { TCanvas* c; HDC h; ~Restore() { c->SetHandle(h); } } restore { own, saved };
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    PaintListLine(Canvas, this, m_items->GetStrings(Index), Rect, State);
}

void TCustomComboBox::Paint()
{
    TCanvas* canvas = GetCanvas();
    canvas->GetFont()->Assign(GetFont());
    HDC dc = canvas->GetHandle();
    const TRect client = GetClientRect();
    FillSolid(dc, client, ControlColorToRGB(this, m_color));
    if (m_style == csSimple)
        return;
    const TRect button = ButtonRect();
    RECT br = button;
    const bool styled = StyledElement(this, seClient);
    // The theme draws the button when the combo is styled and DrawElement succeeds; otherwise the
    // classic frame control draws it. Pressed and disabled states are shown either way.
    if (!styled || !StyleServices()->DrawElement(dc, StyleServices()->GetElementDetails(m_buttonPressed ? tcDropDownButtonPressed : (IsEnabledInChain() ? tcDropDownButtonNormal : tcDropDownButtonDisabled)), button))
        DrawFrameControl(dc, &br, DFC_SCROLL, UINT(DFCS_SCROLLCOMBOBOX) | (m_buttonPressed ? UINT(DFCS_PUSHED | DFCS_FLAT) : 0u) | (IsEnabledInChain() ? 0u : UINT(DFCS_INACTIVE)));
    if (m_edit)
        return;
    // The list styles show the selected line in the field.
    TRect field { client.Left + 1, client.Top + 1, button.Left - 1, client.Top + 1 + m_editHeight };
    TOwnerDrawState state { odComboBoxEdit };
    // The field is shown as selected and focused only while the combo has focus and the list is
    // closed.
    if (Focused() && !m_droppedDown)
        state.Include(odSelected), state.Include(odFocused);
    if (!IsEnabledInChain())
        state.Include(odDisabled);
    // An owner-drawn field is drawn only while a line is selected. Otherwise m_listText is painted
    // as plain text.
    if (m_itemIndex >= 0 && (m_style == csOwnerDrawFixed || m_style == csOwnerDrawVariable) && OnDrawItem) {
        OnDrawItem(this, m_itemIndex, field, state);
        return;
    }
    PaintListLine(canvas, this, m_listText, field, state);
}

bool GetComboBoxInfo(HWND Combo, COMBOBOXINFO* Info)
{
    // The handle must belong to a combo of this framework; any other window makes this return
    // false without sending anything.
    if (!Info || !IsWindow(Combo) || !dynamic_cast<TCustomComboBox*>(TWinControl::FindControl(Combo)))
        return false;
    return SendMessage(Combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(Info)) != 0;
}

