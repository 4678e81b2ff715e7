/*
 * Keeps actions and their links bound both ways. A link joins an action's FClients list through
 * SetAction and leaves it in SetAction or its own destructor, while an action that goes first
 * clears the back-pointer of each link it still holds. TAction's setters pass a new value to the
 * TActionLink descendants among its links before storing it, so a link can still compare its
 * client with the old value, and only then call Change. Change runs OnChange and then notifies
 * every link that is still bound.
 */
#include "platform/vcl/ActnList.h"

#include <algorithm>

#include "platform/vcl/Controls.h"

QT_PUBLISHED(TBasicAction, QT_EVENT(OnExecute), QT_EVENT(OnChange))
QT_PUBLISHED(TAction, QT_PROP(Caption), QT_PROP(Checked), QT_PROP(Enabled), QT_PROP(GroupIndex))
QT_PUBLISHED(TBasicActionLink)
QT_PUBLISHED(TActionLink)
QT_PUBLISHED(TControlActionLink)

// ---- TBasicAction ----

TBasicAction::TBasicAction(TComponent* AOwner) : TComponent(AOwner) { }

// The links are not told in any other way, so a link that outlives the action would otherwise keep
// a dangling FAction; with nullptr its Execute returns false.
TBasicAction::~TBasicAction()
{
    for (TBasicActionLink* Link : FClients)
        Link->FAction = nullptr;
}

bool TBasicAction::Execute()
{
    if (!OnExecute)
        return false;
    OnExecute(this);
    return true;
}

void TBasicAction::Change()
{
    if (OnChange)
        OnChange(this);
    // A handler may unbind a link while it hears of the change.
    const std::vector<TBasicActionLink*> Links = FClients;
    for (TBasicActionLink* Link : Links)
        if (std::find(FClients.begin(), FClients.end(), Link) != FClients.end())
            Link->Change();
}

// ---- TAction ----

namespace {

// Calls Set on every action link of Clients; a link may unbind itself.
template<class TSet>
void TellLinks(const std::vector<TBasicActionLink*>& Clients, TSet Set)
{
    // Works on a copy because Set may unbind links from Clients while the loop runs; the find then
    // skips any link removed meanwhile, and the cast skips plain TBasicActionLink clients.
    const std::vector<TBasicActionLink*> Links = Clients;
    for (TBasicActionLink* Link : Links)
        if (auto* L = dynamic_cast<TActionLink*>(Link);
            L && std::find(Clients.begin(), Clients.end(), Link) != Clients.end())
            Set(*L);
}

} // namespace

template<class T, class TSet>
void TAction::SetLinkedValue(T& Field, const T& Value, TSet Set)
{
    if (Value == Field)
        return;
    // Links are told while Field still holds the old value. Example: caption "Open", a button
    // showing "Open", SetCaption("Load"): IsCaptionLinked compares "Open" with "Open", so the
    // button gets "Load"; storing first would compare with "Load" and leave the button unchanged.
    TellLinks(Clients(), Set);
    Field = Value;
    // Runs after the store, so OnChange handlers and links read the new value.
    Change();
}

void TAction::SetCaption(const String& Value)
{
    SetLinkedValue(FCaption, Value, [&](TActionLink& L) { L.SetCaption(Value); });
}

void TAction::SetChecked(bool Value)
{
    SetLinkedValue(FChecked, Value, [&](TActionLink& L) { L.SetChecked(Value); });
}

void TAction::SetEnabled(bool Value)
{
    SetLinkedValue(FEnabled, Value, [&](TActionLink& L) { L.SetEnabled(Value); });
}

void TAction::SetGroupIndex(int Value)
{
    SetLinkedValue(FGroupIndex, Value, [&](TActionLink& L) { L.SetGroupIndex(Value); });
}

// ---- links ----

TBasicActionLink::~TBasicActionLink() { SetAction(nullptr); }

// Setting the same action again returns early, so a link is never listed twice in one action's
// FClients.
void TBasicActionLink::SetAction(TBasicAction* Value)
{
    if (Value == FAction)
        return;
    // std::erase removes this link wherever it appears in the old action's list.
    if (FAction)
        std::erase(FAction->FClients, this);
    FAction = Value;
    if (FAction)
        FAction->FClients.push_back(this);
}

bool TBasicActionLink::Execute() { return FAction && FAction->Execute(); }

void TBasicActionLink::Change()
{
    if (OnChange)
        OnChange(FAction);
}

TAction* TActionLink::Action() const { return dynamic_cast<TAction*>(GetAction()); }

bool TActionLink::IsCaptionLinked() { return Action() != nullptr; }
bool TActionLink::IsCheckedLinked() { return Action() != nullptr; }
bool TActionLink::IsEnabledLinked() { return Action() != nullptr; }
bool TActionLink::IsGroupIndexLinked() { return Action() != nullptr; }

bool TControlActionLink::IsCaptionLinked()
{
    // The base check runs first, so Action() is not null when its caption is read.
    return TActionLink::IsCaptionLinked() && FClient->GetCaption() == Action()->GetCaption();
}

bool TControlActionLink::IsEnabledLinked()
{
    return TActionLink::IsEnabledLinked() && FClient->GetEnabled() == Action()->GetEnabled();
}

void TControlActionLink::SetCaption(const String& Value)
{
    // A caption the client has changed on its own is left alone.
    if (IsCaptionLinked())
        FClient->SetCaption(Value);
}

void TControlActionLink::SetEnabled(bool Value)
{
    if (IsEnabledLinked())
        FClient->SetEnabled(Value);
}
