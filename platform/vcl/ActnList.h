#pragma once
// Actions: one command with a caption, a checked and an enabled state and a
// group that any number of controls bind to through action links. A change
// of the action reaches each link, which passes it on to its control where
// the control still shows what the action showed before; executing the
// action runs its OnExecute.

#include <vector>

#include "platform/rtl/Classes.h"

class TBasicActionLink;
class TControl;

class TBasicAction : public TComponent {
    QT_CLASS(TBasicAction, TComponent)
public:
    explicit TBasicAction(TComponent* AOwner = nullptr);
    // The links go on without an action.
    ~TBasicAction() override;

    // Runs OnExecute; False when none is assigned.
    virtual bool Execute();

    TNotifyEvent OnExecute;
    TNotifyEvent OnChange;

protected:
    // OnChange, then the change notification of every link.
    void Change();
    // The links in the order they bound to the action.
    const std::vector<TBasicActionLink*>& Clients() const { return FClients; }

private:
    friend class TBasicActionLink;
    std::vector<TBasicActionLink*> FClients;
};

class TAction : public TBasicAction {
    QT_CLASS(TAction, TBasicAction)
public:
    using TBasicAction::TBasicAction;

    // Each setter tells the links first, while they can still compare their
    // control with the old value, then stores and reports the change.
    String GetCaption() const { return FCaption; }
    void SetCaption(const String& Value);
    bool GetChecked() const { return FChecked; }
    void SetChecked(bool Value);
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    int GetGroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value);

private:
    // Tell the links (Set), store Value into Field, report the change;
    // nothing when the value stays.
    template<class T, class TSet>
    void SetLinkedValue(T& Field, const T& Value, TSet Set);

    String FCaption;
    bool FChecked { false };
    bool FEnabled { true };
    int FGroupIndex { 0 };
};

// Binds a client to an action. The link registers with the action it is
// given and leaves it again when it goes or is given another.
class TBasicActionLink : public TObject {
    QT_CLASS(TBasicActionLink, TObject)
public:
    TBasicActionLink() = default;
    ~TBasicActionLink() override;
    TBasicActionLink(const TBasicActionLink&) = delete;
    TBasicActionLink& operator=(const TBasicActionLink&) = delete;

    TBasicAction* GetAction() const { return FAction; }
    void SetAction(TBasicAction* Value);
    // The action's Execute; False without an action.
    virtual bool Execute();

    // Any change of the action.
    TNotifyEvent OnChange;

protected:
    friend class TBasicAction;
    virtual void Change();

private:
    TBasicAction* FAction { nullptr };
};

// What a TAction passes on. A property is linked while the action is a
// TAction; a descendant narrows that to a client still showing the
// action's value. The setters act only on a linked property.
class TActionLink : public TBasicActionLink {
    QT_CLASS(TActionLink, TBasicActionLink)
public:
    using TBasicActionLink::TBasicActionLink;

    virtual bool IsCaptionLinked();
    virtual bool IsCheckedLinked();
    virtual bool IsEnabledLinked();
    virtual bool IsGroupIndexLinked();

protected:
    friend class TAction;
    TAction* Action() const;
    virtual void SetCaption(const String&) { }
    virtual void SetChecked(bool) { }
    virtual void SetEnabled(bool) { }
    virtual void SetGroupIndex(int) { }
};

// A control's link: its caption and enabled state follow the action while
// they equal the action's.
class TControlActionLink : public TActionLink {
    QT_CLASS(TControlActionLink, TActionLink)
public:
    explicit TControlActionLink(TControl* AClient) : FClient(AClient) { }

    bool IsCaptionLinked() override;
    bool IsEnabledLinked() override;

protected:
    void SetCaption(const String& Value) override;
    void SetEnabled(bool Value) override;

private:
    TControl* FClient;
};
