/*
 * Declares the settings objects as TPersistent classes with getters, setters and Assign. Nested
 * settings are held by unique_ptr, created in the parent's constructor and never replaced; their
 * setters copy the given object's state into the owned one. Change events are TNotifyEvent fields
 * that the owner assigns, and each class decides which setters raise them. Of these event fields,
 * Assign raises one only in TGridProgressAppearance. The X-macro tables GRID_PROGRESS_PROPS and
 * GRID_DRAGDROP_PLAIN each generate fields, accessors, published properties and Assign copies from
 * one list.
 */
#pragma once
// Settings objects the string grid owns for its data views and cell
// painters: number colouring (TAutoColor), progress-bar cells
// (TGridProgressAppearance), balloon tooltips (TBalloonSettings), marks of
// modified rows (TShowModified), scrolling while dragging
// (TDragScrollOptions), buttons over the hovered row (THoverButtons) and OLE
// drag and drop (TDragDropSettings). Assign copies from the same class only.

#include <memory>

#include "platform/rtl/Collection.h"
#include "platform/vcl/Graphics.h"

// The owner type of TDragDropSettings, used here only through a pointer.
class TDedOzovedUrad;

// ---- TAutoColor ----

class TColorSetting : public TPersistent {
    QT_CLASS(TColorSetting, TPersistent)
public:
    TColor GetTextColor() const { return FTextColor; }
    void SetTextColor(TColor Value);
    TColor GetBkgColor() const { return FBkgColor; }
    void SetBkgColor(TColor Value);
    void Assign(TPersistent* Source) override;
    // Raised by the two setters when the value changes, while Assign leaves it silent; TAutoColor
    // sets it on its children to forward their changes.
    TNotifyEvent OnChange;

protected:
    virtual void Changed();

private:
    // clNone means no colour of this kind, and HasColors tests for exactly that.
    TColor FTextColor { clNone };
    TColor FBkgColor { clNone };
};

// Colours of cells holding negative and non-negative numbers.
class TAutoColor : public TPersistent {
    QT_CLASS(TAutoColor, TPersistent)
public:
    TAutoColor();
    ~TAutoColor() override;
    TColorSetting* GetNegativeNumber() const { return FNegativeNumber.get(); }
    // Copies Value's colours into the owned object; the passed pointer is not stored.
    void SetNegativeNumber(TColorSetting* Value) { FNegativeNumber->Assign(Value); }
    TColorSetting* GetPositiveNumber() const { return FPositiveNumber.get(); }
    void SetPositiveNumber(TColorSetting* Value) { FPositiveNumber->Assign(Value); }
    // Any of the four colours is set.
    bool HasColors() const;
    void Assign(TPersistent* Source) override;
    TNotifyEvent OnChange;

protected:
    virtual void Changed();

private:
    // Created in the constructor and never null or replaced, so the getters can hand out raw
    // pointers.
    std::unique_ptr<TColorSetting> FNegativeNumber;
    std::unique_ptr<TColorSetting> FPositiveNumber;
};

// ---- TGridProgressAppearance ----

enum TProgressStyle { psXP, psClassic };
QT_ENUM(TProgressStyle, psXP, psClassic)

#define GRID_PROGRESS_PROPS(X)                                                                   \
    X(TColor, CompleteColor, TColor(0x0000FF)) X(TColor, CompleteFontColor, TColor(0xFF0000))    \
    X(TColor, UnCompleteColor, clNone) X(TColor, UnCompleteFontColor, clWindowText)              \
    X(TColor, Level0Color, TColor(0x00FF00)) X(TColor, Level0ColorTo, TColor(0xE1FFE1))         \
    X(TColor, Level1Color, TColor(0x00FFFF)) X(TColor, Level1ColorTo, TColor(0xCAFFFF))         \
    X(TColor, Level2Color, TColor(0x53A9FF)) X(TColor, Level2ColorTo, TColor(0xA8D3FF))         \
    X(TColor, Level3Color, TColor(0x0000FF)) X(TColor, Level3ColorTo, TColor(0xCACAFF))         \
    X(int, Level1Perc, 70) X(int, Level2Perc, 90) X(TColor, BorderColor, TColor(0))              \
    X(bool, ShowBorder, false) X(bool, Stacked, false) X(bool, ShowPercentage, true)             \
    X(bool, CompletionSmooth, true) X(bool, ShowGradient, true) X(int, Steps, 11)
// Public, not published.
#define GRID_PROGRESS_PUBLIC(X) X(TProgressStyle, Style, psXP)

// Every setter stores a new value and tells OnChange; the same value does nothing.
class TGridProgressAppearance : public TPersistent {
    // GRID_PROGRESS_FIELD turns each (type, name, initial) entry into a private F field with that
    // initial value, plus a public getter and a setter that compares before storing. Adding an
    // entry to either table also adds it to Assign, and entries in GRID_PROGRESS_PROPS are also
    // published.
    QT_CLASS(TGridProgressAppearance, TPersistent)
#define GRID_PROGRESS_FIELD(T, N, V)               \
public:                                            \
    T Get##N() const { return F##N; }              \
    void Set##N(T v)                               \
    {                                              \
        if (F##N == v)                             \
            return;                                \
        F##N = v;                                  \
        Changed();                                 \
    }                                              \
                                                   \
private:                                           \
    T F##N { V };
    GRID_PROGRESS_PROPS(GRID_PROGRESS_FIELD)
    GRID_PROGRESS_PUBLIC(GRID_PROGRESS_FIELD)
#undef GRID_PROGRESS_FIELD
public:
    // Copies everything, Style included, then tells OnChange once.
    void Assign(TPersistent* Source) override;
    TNotifyEvent OnChange;

private:
    // Raises OnChange when it is set; each generated setter calls it, and Assign calls it once at
    // the end.
    void Changed();
};

// ---- TBalloonSettings ----

class TBalloonSettings : public TPersistent {
    QT_CLASS(TBalloonSettings, TPersistent)
public:
    bool GetEnable() const { return FEnable; }
    // Tells OnEnableChange when the value changes.
    void SetEnable(bool Value);
    // Given to the tooltip before it shows, unless clNone.
    TColor GetTextColor() const { return FTextColor; }
    // The colour, delay, ShowCell and Transparency setters only store; SetEnable is the only
    // setter that raises an event.
    void SetTextColor(TColor Value) { FTextColor = Value; }
    TColor GetBackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor Value) { FBackgroundColor = Value; }
    // Milliseconds; -1 keeps the platform's delay.
    int GetInitialDelay() const { return FInitialDelay; }
    void SetInitialDelay(int Value) { FInitialDelay = Value; }
    int GetReshowDelay() const { return FReshowDelay; }
    void SetReshowDelay(int Value) { FReshowDelay = Value; }
    int GetAutoHideDelay() const { return FAutoHideDelay; }
    void SetAutoHideDelay(int Value) { FAutoHideDelay = Value; }
    bool GetShowCell() const { return FShowCell; }
    void SetShowCell(bool Value) { FShowCell = Value; }
    // 0 opaque; otherwise the tooltip's opacity is 255 - Transparency.
    Byte GetTransparency() const { return FTransparency; }
    void SetTransparency(Byte Value) { FTransparency = Value; }
    // Copies Enable without telling OnEnableChange; Transparency stays.
    void Assign(TPersistent* Source) override;
    // Raised by SetEnable alone.
    TNotifyEvent OnEnableChange;

private:
    bool FEnable { false };
    TColor FTextColor { clNone };
    TColor FBackgroundColor { clNone };
    int FInitialDelay { -1 };
    int FReshowDelay { -1 };
    int FAutoHideDelay { -1 };
    bool FShowCell { true };
    Byte FTransparency { 0 };
};

// ---- TShowModified ----

class TShowModified : public TPersistent {
    QT_CLASS(TShowModified, TPersistent)
public:
    bool GetEnabled() const { return FEnabled; }
    // Only stores; unlike SetColor, it raises no event.
    void SetEnabled(bool Value) { FEnabled = Value; }
    TColor GetColor() const { return FColor; }
    // Every write tells OnChange, also with the same colour.
    void SetColor(TColor Value);
    void Assign(TPersistent* Source) override;
    TNotifyEvent OnChange;

private:
    bool FEnabled { false };
    TColor FColor { TColor(0x00FFFF) };
};

// ---- TDragScrollOptions ----

class TDragScrollDelays : public TPersistent {
    QT_CLASS(TDragScrollDelays, TPersistent)
public:
    int GetInitialDelay() const { return FInitialDelay; }
    void SetInitialDelay(int Value) { FInitialDelay = Value; }
    int GetRepeatDelay() const { return FRepeatDelay; }
    void SetRepeatDelay(int Value) { FRepeatDelay = Value; }
    void Assign(TPersistent* Source) override;

private:
    int FInitialDelay { 1000 };
    int FRepeatDelay { 250 };
};

class TDragScrollMargins : public TPersistent {
    QT_CLASS(TDragScrollMargins, TPersistent)
public:
    int GetTopMargin() const { return FTopMargin; }
    void SetTopMargin(int Value) { FTopMargin = Value; }
    int GetBottomMargin() const { return FBottomMargin; }
    void SetBottomMargin(int Value) { FBottomMargin = Value; }
    int GetLeftMargin() const { return FLeftMargin; }
    void SetLeftMargin(int Value) { FLeftMargin = Value; }
    int GetRightMargin() const { return FRightMargin; }
    void SetRightMargin(int Value) { FRightMargin = Value; }
    void Assign(TPersistent* Source) override;

private:
    int FTopMargin { 50 };
    int FBottomMargin { 50 };
    int FLeftMargin { 50 };
    int FRightMargin { 50 };
};

class TDragScrollOptions : public TPersistent {
    QT_CLASS(TDragScrollOptions, TPersistent)
public:
    TDragScrollOptions();
    ~TDragScrollOptions() override;
    bool GetActive() const { return FActive; }
    void SetActive(bool Value) { FActive = Value; }
    TDragScrollDelays* GetDelays() const { return FDelays.get(); }
    // SetDelays and SetMargins copy into the owned objects, which live from construction to
    // destruction.
    void SetDelays(TDragScrollDelays* Value) { FDelays->Assign(Value); }
    TDragScrollMargins* GetMargins() const { return FMargins.get(); }
    void SetMargins(TDragScrollMargins* Value) { FMargins->Assign(Value); }
    void Assign(TPersistent* Source) override;

private:
    // Off by default; Assign copies it after the two nested objects.
    bool FActive { false };
    std::unique_ptr<TDragScrollDelays> FDelays;
    std::unique_ptr<TDragScrollMargins> FMargins;
};

// ---- THoverButtons ----

enum THoverButtonPosition { hbLeftFromColumnLeft, hbRightFromColumnLeft, hbLeftFromColumnRight, hbRightFromColumnRight };
QT_ENUM(THoverButtonPosition, hbLeftFromColumnLeft, hbRightFromColumnLeft, hbLeftFromColumnRight,
    hbRightFromColumnRight)
enum THoverRows { hrAll, hrNormal };
QT_ENUM(THoverRows, hrAll, hrNormal)

class THoverButtonsCollectionItem : public TCollectionItem {
    QT_CLASS(THoverButtonsCollectionItem, TCollectionItem)
public:
    explicit THoverButtonsCollectionItem(TCollection* Collection = nullptr);
    ~THoverButtonsCollectionItem() override;

    const String& GetCaption() const { return FCaption; }
    // Each setter built on Notify tells the collection only when the value differs.
    void SetCaption(const String& Value) { Notify(FCaption, Value); }
    const String& GetHint() const { return FHint; }
    void SetHint(const String& Value) { Notify(FHint, Value); }
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value) { Notify(FEnabled, Value); }
    bool GetFlat() const { return FFlat; }
    void SetFlat(bool Value) { Notify(FFlat, Value); }
    int GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value) { Notify(FImageIndex, Value); }
    // Copies the picture and always tells the collection.
    TPicture* GetPicture() const { return FPicture.get(); }
    void SetPicture(TPicture* Value);
    int GetTag() const { return FTag; }
    // Tag and Width are stored without telling the collection, so Updated stays as it was.
    void SetTag(int Value) { FTag = Value; }
    // Pixels; 0 is the button's own width.
    int GetWidth() const { return FWidth; }
    void SetWidth(int Value) { FWidth = Value; }
    // Everything but ImageIndex.
    void Assign(TPersistent* Source) override;

private:
    // Shared by the notifying setters. Equal values return before Changed(false), which reports
    // this item to its collection, so a repeated write causes no collection update.
    template<class T>
    void Notify(T& Field, const T& Value)
    {
        if (Field == Value)
            return;
        Field = Value;
        Changed(false);
    }
    String FCaption;
    String FHint;
    bool FEnabled { true };
    bool FFlat { false };
    int FImageIndex { -1 };
    // Created in the constructor; SetPicture copies into it rather than replacing it.
    std::unique_ptr<TPicture> FPicture;
    int FTag { 0 };
    int FWidth { 0 };
};

// Every change of an item sets Updated, so the grid knows to rebuild the
// buttons it shows.
class THoverButtonsCollection : public TOwnedCollection {
    QT_CLASS(THoverButtonsCollection, TOwnedCollection)
public:
    explicit THoverButtonsCollection(TPersistent* AOwner = nullptr)
        : TOwnedCollection(AOwner, THoverButtonsCollectionItem::StaticClassInfo())
    {
    }
    // Items are created from the class info given to the base constructor, which is what makes the
    // static_cast hold.
    THoverButtonsCollectionItem* Add() { return static_cast<THoverButtonsCollectionItem*>(TCollection::Add()); }
    THoverButtonsCollectionItem* Insert(int Index)
    {
        return static_cast<THoverButtonsCollectionItem*>(TCollection::Insert(Index));
    }
    THoverButtonsCollectionItem* GetItems(int Index) const
    {
        return static_cast<THoverButtonsCollectionItem*>(GetItem(Index));
    }
    // Copies Value into the existing item at Index; the collection keeps its own item.
    void SetItems(int Index, THoverButtonsCollectionItem* Value) { GetItem(Index)->Assign(Value); }
    // Ignores which item changed; any notification, even one with a null item, just raises the
    // flag.
    void Update(TCollectionItem*) override { Updated = true; }
    // This class only ever sets it to true; clearing it is up to the code that reads it.
    bool Updated { false };
};

class THoverButtons : public TPersistent {
    QT_CLASS(THoverButtons, TPersistent)
public:
    explicit THoverButtons(TPersistent* AOwner = nullptr);
    ~THoverButtons() override;
    // Returns the object given to the constructor, which may be null.
    TPersistent* GetOwner() override { return FOwner; }

    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    THoverButtonsCollection* GetButtons() const { return FButtons.get(); }
    void SetButtons(THoverButtonsCollection* Value) { FButtons->Assign(Value); }
    // The column whose cell anchors the strip.
    int GetColumn() const { return FColumn; }
    void SetColumn(int Value) { FColumn = Value; }
    THoverButtonPosition GetPosition() const { return FPosition; }
    void SetPosition(THoverButtonPosition Value) { FPosition = Value; }
    THoverRows GetRows() const { return FRows; }
    void SetRows(THoverRows Value) { FRows = Value; }
    bool GetMoveActiveRow() const { return FMoveActiveRow; }
    void SetMoveActiveRow(bool Value) { FMoveActiveRow = Value; }
    void Assign(TPersistent* Source) override;

private:
    TPersistent* FOwner { nullptr };
    bool FEnabled { false };
    // Built with this object as its owner, so the collection's owner chain leads back here.
    std::unique_ptr<THoverButtonsCollection> FButtons;
    int FColumn { 0 };
    THoverButtonPosition FPosition { hbLeftFromColumnLeft };
    THoverRows FRows { hrAll };
    // Defaults to true. No setter of this class raises an event, and Assign copies all six
    // published properties.
    bool FMoveActiveRow { true };
};

// ---- TDragDropSettings ----

// The unit-wide switch that lets drops and drags carry rich text; the last
// grid to set its OleDropRTF decides for all.
void EnableRTFDrop(bool Value);
// Reads the switch last written through EnableRTFDrop.
bool RTFDropEnabled();

// Each (name, initial) entry becomes a plain bool field with a getter and a setter that only
// stores, a published property and a copy in Assign.
#define GRID_DRAGDROP_PLAIN(X)                                                                     \
    X(OleDropSource, false) X(OleAcceptText, true) X(OleAcceptFiles, true) X(OleAcceptURLs, true)  \
    X(OleEntireRows, false) X(OleInsertRows, false) X(OleRemoveRows, false)                        \
    X(OleAppendRows, false) X(OleCopyAlways, false) X(OleColumnDragDrop, false)                    \
    X(OleColumnReorder, false) X(OleColumnsOnly, false) X(ShowCells, true)

class TDragDropSettings : public TPersistent {
    QT_CLASS(TDragDropSettings, TPersistent)
#define GRID_DRAGDROP_FIELD(N, V)                  \
public:                                            \
    bool Get##N() const { return F##N; }           \
    void Set##N(bool v) { F##N = v; }              \
                                                   \
private:                                           \
    bool F##N { V };
    GRID_DRAGDROP_PLAIN(GRID_DRAGDROP_FIELD)
#undef GRID_DRAGDROP_FIELD
public:
    // With a null owner, SetOleDropTarget never registers or revokes anything.
    explicit TDragDropSettings(TDedOzovedUrad* AOwner = nullptr) : FOwner(AOwner) { }

    // At run time, on registers a new drop target for the grid's window and
    // off revokes a registration the grid holds; at design time it only stores.
    bool GetOleDropTarget() const { return FOleDropTarget; }
    void SetOleDropTarget(bool Value);
    // Stored here and as the unit-wide rich-text switch.
    bool GetOleDropRTF() const { return FOleDropRTF; }
    void SetOleDropRTF(bool Value);
    bool GetOleColumnPicker() const { return FOleColumnPicker; }
    void SetOleColumnPicker(bool Value) { FOleColumnPicker = Value; }
    // Used by the drag code.
    int GetDeltaY() const { return FDeltaY; }
    void SetDeltaY(int Value) { FDeltaY = Value; }
    int GetSourceY() const { return FSourceY; }
    void SetSourceY(int Value) { FSourceY = Value; }

    // Every switch; OleDropTarget and OleDropRTF through their setters.
    void Assign(TPersistent* Source) override;

private:
    // Not owned; SetOleDropTarget reads its component state, its drop-target flag and its
    // DataViews.
    TDedOzovedUrad* FOwner { nullptr };
    // Kept out of the X-macro table because its setter registers or revokes the drop target.
    bool FOleDropTarget { false };
    // Kept out of the table because its setter also writes the unit-wide switch.
    bool FOleDropRTF { false };
    // Outside the table: Assign copies it by hand, but it is not published.
    bool FOleColumnPicker { false };
    // DeltaY and SourceY are neither published nor copied by Assign.
    int FDeltaY { 0 };
    int FSourceY { 0 };
};
