#pragma once
// The desktop's own file chooser, reached through the desktop portal's
// FileChooser interface on the session bus. The chooser runs in another
// process; the call talks to the bus on a thread of its own and says when it
// is over through a callback, so the caller's message loop keeps running
// (and painting) while the user chooses.

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/vcl/Dialogs.h"

struct TFileChooserRequest {
    bool Save { false };
    String ParentWindow; // "x11:<id>", or empty
    String Title;
    std::vector<TFilterEntry> Filters;
    int FilterIndex { 0 }; // 0-based, into Filters
    String Folder;         // where the chooser opens
    String Name;           // the name a save proposes
};

enum class TFileChooserOutcome {
    Unavailable, // no session bus, or no portal answers on it
    Chosen,
    Cancelled,
    Failed, // the portal took the request but gave no usable answer
};

struct TFileChooserAnswer {
    TFileChooserOutcome Outcome { TFileChooserOutcome::Unavailable };
    std::vector<String> Files;
    int FilterIndex { -1 }; // the filter in force at the end; -1 when unknown
};

class TFileChooserPortalCall {
public:
    // Starts the call; `Finished` runs on the call's own thread once Done()
    // is true.
    TFileChooserPortalCall(TFileChooserRequest Request, std::function<void()> Finished);
    // Closes a chooser that is still open and waits for the thread.
    ~TFileChooserPortalCall();
    TFileChooserPortalCall(const TFileChooserPortalCall&) = delete;
    TFileChooserPortalCall& operator=(const TFileChooserPortalCall&) = delete;

    bool Done() const { return m_done; }
    // The answer, once Done().
    const TFileChooserAnswer& Answer() const { return m_answer; }

    // The bus name and object the portal is reached at.
    static constexpr const char* BusName = "org.freedesktop.portal.Desktop";
    static constexpr const char* ObjectPath = "/org/freedesktop/portal/desktop";

private:
    struct TBus;
    void Run();
    TFileChooserAnswer Talk();

    TFileChooserRequest m_request;
    std::function<void()> m_finished;
    std::unique_ptr<TBus> m_bus;
    TFileChooserAnswer m_answer;
    std::atomic<bool> m_done { false };
    std::thread m_thread;
};
