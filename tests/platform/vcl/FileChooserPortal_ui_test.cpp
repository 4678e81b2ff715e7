// The file dialogs on the desktop's chooser: a fake portal of our own on a
// private message bus answers them.
#include "platform/vcl/FileChooserPortal.h"

#include <gio/gio.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <mutex>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/rtl/FileUtils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/Window.h"
#include "tests/platform/vcl/SimpleControlsFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Limits.h"
#include "tests/support/ReadyLine.h"
#include "tests/support/ScopedEnv.h"

namespace {

// A message bus of the test's own. Its configuration names no services to
// start on demand, so a portal installed on the machine never stands in for
// the fake one.
class TPrivateBus {
public:
    // Writes a bus configuration into the given folder, starts dbus-daemon on it and reads back
    // the address the daemon prints. If the pipe, the fork or the exec fails, the address stays
    // empty, which the fixture's SetUp reports.
    explicit TPrivateBus(const std::filesystem::path& folder)
    {
        // The configuration lives in the test's temporary folder, and the daemon's socket is
        // placed in that folder too through the listen element.
        const std::filesystem::path config = folder / "bus.conf";
        std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                 "<busconfig><type>session</type><listen>unix:dir="
                              << folder.string()
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                 "<allow own=\"*\"/></policy></busconfig>\n";
        // The daemon writes its address followed by a line end to the descriptor named by
        // --print-address, which is this pipe's write end.
        int ready[2];
        // On failure no child exists: m_pid stays -1, so the destructor kills nothing and
        // Address() is empty.
        if (pipe2(ready, O_CLOEXEC) != 0)
            return;
        // Everything the child needs is made before the fork: other threads
        // (GLib's) may hold the allocator's lock in the child's copy. The
        // duplicate of the write end survives the exec.
        const int writeEnd = dup(ready[1]);
        const std::string configArg = "--config-file=" + config.string();
        // The argument names the duplicate because dup does not carry O_CLOEXEC, while the
        // original ready[1] would be closed by the exec.
        const std::string printArg = "--print-address=" + std::to_string(writeEnd);
        m_pid = fork();
        if (m_pid == 0) {
            // The bus's complaints (it cannot raise its file limit in a
            // container) are no test's.
            if (const int null = open("/dev/null", O_WRONLY); null >= 0)
                dup2(null, STDERR_FILENO);
            // --nofork keeps the daemon in this child process, so m_pid is the process the
            // destructor signals and reaps.
            execlp("dbus-daemon", "dbus-daemon", "--nofork", configArg.c_str(), printArg.c_str(),
                static_cast<char*>(nullptr));
            // _exit skips the atexit handlers and stdio buffers copied from the parent; 127 marks
            // an exec that failed, after which nothing was written to the pipe.
            _exit(127);
        }
        // The parent drops both of its write ends, so once the child's copies are gone as well the
        // read end sees end of file instead of blocking.
        close(writeEnd);
        close(ready[1]);
        // A failed fork returns -1; then nothing is read, and the address stays empty.
        if (m_pid > 0)
            m_address = testsupport::ReadReadyLine(ready[0]);
        close(ready[0]);
    }
    // SIGTERM stops the daemon and waitpid reaps it, so no zombie is left and the socket is gone
    // before the fixture removes the folder.
    ~TPrivateBus()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    // Copies are deleted because two owners of one pid would each signal and wait for the same
    // process.
    TPrivateBus(const TPrivateBus&) = delete;
    TPrivateBus& operator=(const TPrivateBus&) = delete;
    const std::string& Address() const { return m_address; }

private:
    pid_t m_pid { -1 };
    std::string m_address;
};

// How the fake portal answers one call.
struct TScript {
    // Answer sends the Response signal at once; Hold keeps it until Release, a Close or the time
    // limit; Vanish gives up the portal's bus name instead of answering.
    enum { Answer, Hold, Vanish } Reply { Answer };
    guint32 Response { 0 }; // 0 chosen, 1 cancelled
    // Filesystem paths; Send turns each into a file URI.
    std::vector<std::string> Files;
    // When empty, no current_filter goes into the results.
    std::string Filter; // the filter in force at the end
};

// What a call asked for.
struct TCall {
    // Filters and CurrentFilter hold the printed GVariant text, and every string field stays empty
    // when its option is absent.
    std::string Method, ParentWindow, Title, CurrentName, CurrentFolder, Filters, CurrentFilter;
    bool Modal { false };
};

// A desktop portal of the test's own: it owns the portal's name on the bus,
// says which FileChooser version it speaks, records each OpenFile and
// SaveFile call and answers it as scripted (the last script repeats).
class TFakePortal {
public:
    // Starts the serving thread and waits up to EventLimit for it to report that it registered its
    // object and owns the name; after a timeout or a failure Started() is false.
    TFakePortal(const std::string& address, std::vector<TScript> scripts) : m_scripts(std::move(scripts))
    {
        // The future is taken before the thread exists, so Serve's set_value cannot run ahead of
        // get_future.
        std::future<bool> started = m_ready.get_future();
        m_thread = std::thread([this, address] { Serve(address); });
        // A bounded wait keeps a bus that never answers from hanging the test.
        m_started = started.wait_for(testsupport::EventLimit) == std::future_status::ready && started.get();
    }
    ~TFakePortal()
    {
        // Quit runs on the portal's own context, so Serve leaves its loop and does its teardown
        // there before join returns; the loop and context are freed only after the thread has
        // ended.
        g_main_context_invoke(m_context, &TFakePortal::Quit, m_loop);
        m_thread.join();
        g_main_loop_unref(m_loop);
        g_main_context_unref(m_context);
    }
    TFakePortal(const TFakePortal&) = delete;
    TFakePortal& operator=(const TFakePortal&) = delete;

    bool Started() const { return m_started; }
    // Returned as a copy under the lock, because Method appends on the portal thread.
    std::vector<TCall> Calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // The held requests the caller closed.
    std::vector<std::string> Closed() const
    {
        std::lock_guard lock(m_mutex);
        return m_closed;
    }
    // Runs on the portal's thread after each call was taken.
    std::function<void()> OnCall;
    // Sends the answer of a held call (any thread).
    void Release()
    {
        // AnswerHeld runs on the portal thread, the only thread that touches m_held; when nothing
        // is held it does nothing.
        g_main_context_invoke(m_context, [](gpointer self) -> gboolean {
            static_cast<TFakePortal*>(self)->AnswerHeld();
            return G_SOURCE_REMOVE;
        }, this);
    }

private:
    // Both methods take a parent window, a title and an options dictionary and return the
    // request's object path; the version property is read-only.
    static constexpr const char* Introspection =
        "<node><interface name='org.freedesktop.portal.FileChooser'>"
        "<method name='OpenFile'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
        "<method name='SaveFile'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
        "<property name='version' type='u' access='read'/>"
        "</interface></node>";
    // Exported at each held request's handle so the caller can close it.
    static constexpr const char* RequestIntrospection =
        "<node><interface name='org.freedesktop.portal.Request'><method name='Close'/></interface></node>";

    // A static function so it fits GSourceFunc, with the loop passed as user data.
    static gboolean Quit(gpointer loop)
    {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
    }

    // Runs on the portal thread. With m_context pushed as the thread default, method calls,
    // signals and timeouts for this connection are dispatched by m_loop here, not by the test's
    // thread. It sets the readiness promise on every path, so the constructor's wait always ends,
    // and it runs the loop only when the name was obtained.
    void Serve(const std::string& address)
    {
        g_main_context_push_thread_default(m_context);
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(Introspection, nullptr);
        // One static table serves every portal; `this` travels as the user data.
        static const GDBusInterfaceVTable vtable { &TFakePortal::Method, &TFakePortal::Property, nullptr, {} };
        guint object = 0;
        GVariant* owned = nullptr;
        if (bus && node) {
            // The object is exported before the name is requested, so a caller that finds the name
            // also finds the object.
            object = g_dbus_connection_register_object(bus, TFileChooserPortalCall::ObjectPath, node->interfaces[0],
                &vtable, this, nullptr, nullptr);
            owned = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", TFileChooserPortalCall::BusName, 4u),
                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        }
        // m_bus is set before readiness is reported; Method, which needs it, runs only inside the
        // loop.
        m_bus = bus;
        m_ready.set_value(object != 0 && owned);
        if (owned) {
            g_variant_unref(owned);
            g_main_loop_run(m_loop);
        }
        // The request objects left from held calls are unregistered before the connection closes.
        for (guint request : m_requests)
            g_dbus_connection_unregister_object(bus, request);
        if (object)
            g_dbus_connection_unregister_object(bus, object);
        if (node)
            g_dbus_node_info_unref(node);
        if (bus) {
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        // Matches the push above, so the thread leaves the default-context stack as it found it.
        g_main_context_pop_thread_default(m_context);
    }

    // Answers 3 for every property read; version is the only declared property.
    static GVariant* Property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**, gpointer)
    {
        return g_variant_new_uint32(3);
    }

    // Looks the key up with any value type and prints it without type annotations; for example, an
    // a(sa(us)) value holding one filter prints as "[('Text file', [(0, '*.txt')])]". An absent
    // key gives an empty string.
    static std::string Printed(GVariant* options, const char* key)
    {
        GVariant* v = g_variant_lookup_value(options, key, nullptr);
        if (!v)
            return {};
        gchar* text = g_variant_print(v, FALSE);
        std::string printed = text;
        g_free(text);
        g_variant_unref(v);
        return printed;
    }

    // Handles OpenFile and SaveFile alike: it replies with the request handle, records the call,
    // then acts as the next script says. The reply goes out before any Response signal, and one
    // connection's messages arrive in order, so the caller learns the handle before its answer.
    static void Method(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* self = static_cast<TFakePortal*>(data);
        const gchar* parent = "";
        const gchar* title = "";
        GVariant* options = nullptr;
        // &s borrows the strings from parameters, while @a{sv} takes a new reference to the
        // options, released further down.
        g_variant_get(parameters, "(&s&s@a{sv})", &parent, &title, &options);
        TCall call;
        call.Method = method;
        call.ParentWindow = parent;
        call.Title = title;
        const gchar* text = "";
        // g_variant_lookup is false for a missing key or a wrong type, and the field then stays
        // empty.
        if (g_variant_lookup(options, "current_name", "&s", &text))
            call.CurrentName = text;
        // current_folder is a byte array; ^&ay borrows it as a nul-terminated string.
        if (g_variant_lookup(options, "current_folder", "^&ay", &text))
            call.CurrentFolder = text;
        call.Filters = Printed(options, "filters");
        call.CurrentFilter = Printed(options, "current_filter");
        gboolean flag = FALSE;
        // True only when the key is present and holds true.
        call.Modal = g_variant_lookup(options, "modal", "b", &flag) && flag;
        const gchar* token = "";
        g_variant_lookup(options, "handle_token", "&s", &token);
        // The handle follows the portal's rule: the sender's unique name without its leading colon
        // and with dots turned into underscores. For example, ":1.42" with token "t" gives
        // ObjectPath + "/request/1_42/t".
        std::string requester = sender + 1;
        for (char& c : requester)
            if (c == '.')
                c = '_';
        const std::string handle = std::string(TFileChooserPortalCall::ObjectPath) + "/request/" + requester + "/" + token;
        g_variant_unref(options);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", handle.c_str()));

        TScript script;
        {
            std::lock_guard lock(self->m_mutex);
            // Call n takes script n while scripts remain and the last one after that; with two
            // scripts, calls 0, 1 and 2 take scripts 0, 1 and 1. At least one script is needed.
            script = self->m_scripts[std::min(self->m_calls.size(), self->m_scripts.size() - 1)];
            self->m_calls.push_back(call);
        }
        switch (script.Reply) {
        case TScript::Answer: self->Send(sender, handle, script); break;
        case TScript::Hold: {
            // Only one call is held at a time; a later Hold replaces the earlier one.
            self->m_held = { sender, handle, script };
            // The caller may close the request while it is held.
            static const GDBusInterfaceVTable request { &TFakePortal::Close, nullptr, nullptr, {} };
            // The ids are kept so Serve can unregister these objects at teardown.
            if (GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(RequestIntrospection, nullptr)) {
                self->m_requests.push_back(g_dbus_connection_register_object(self->m_bus, handle.c_str(),
                    node->interfaces[0], &request, self, nullptr, nullptr));
                g_dbus_node_info_unref(node);
            }
            // A test that never releases the call fails rather than hangs.
            GSource* limit = g_timeout_source_new_seconds(guint(testsupport::EventLimit.count()));
            g_source_set_callback(limit, [](gpointer s) -> gboolean {
                auto* portal = static_cast<TFakePortal*>(s);
                portal->m_held.Script.Response = 1;
                portal->AnswerHeld();
                return G_SOURCE_REMOVE;
            }, self, nullptr);
            // Attached to the portal's context, so the callback runs on the portal thread like
            // every other use of m_held.
            g_source_attach(limit, self->m_context);
            g_source_unref(limit);
            break;
        }
        case TScript::Vanish:
            // No Response is ever sent; the caller sees the name lose its owner instead.
            if (GVariant* r = g_dbus_connection_call_sync(self->m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                    "org.freedesktop.DBus", "ReleaseName", g_variant_new("(s)", TFileChooserPortalCall::BusName),
                    nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr))
                g_variant_unref(r);
            break;
        }
        // Runs after the call is recorded, so Calls() read from inside OnCall already includes it.
        if (self->OnCall)
            self->OnCall();
    }
    // Records the closed path under the lock; if it is the held request, it is dropped so that
    // neither Release nor the time limit answers it afterwards.
    static void Close(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar*, GVariant*,
        GDBusMethodInvocation* invocation, gpointer data)
    {
        auto* self = static_cast<TFakePortal*>(data);
        {
            std::lock_guard lock(self->m_mutex);
            self->m_closed.push_back(path);
        }
        if (self->m_held.Handle == path)
            self->m_held = {};
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
    // Only Response 0 carries uris and, if scripted, current_filter; any other response sends an
    // empty results dictionary.
    void Send(const std::string& to, const std::string& handle, const TScript& script)
    {
        GVariantBuilder results;
        g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
        std::vector<gchar*> uris;
        for (const std::string& f : script.Files)
            uris.push_back(g_filename_to_uri(f.c_str(), nullptr, nullptr));
        uris.push_back(nullptr);
        if (script.Response == 0) {
            g_variant_builder_add(&results, "{sv}", "uris", g_variant_new_strv(uris.data(), -1));
            if (!script.Filter.empty())
                g_variant_builder_add(&results, "{sv}", "current_filter",
                    g_variant_new_parsed("(%s, [(uint32 0, '*')])", script.Filter.c_str()));
        }
        for (gchar* u : uris)
            g_free(u);
        // Emitted with the caller as destination, so only that connection receives the signal.
        g_dbus_connection_emit_signal(m_bus, to.c_str(), handle.c_str(), "org.freedesktop.portal.Request", "Response",
            g_variant_new("(ua{sv})", script.Response, &results), nullptr);
    }
    // Does nothing when nothing is held, so Release, the time limit and Close may come in any
    // order and the held call is answered at most once.
    void AnswerHeld()
    {
        if (m_held.Handle.empty())
            return;
        Send(m_held.To, m_held.Handle, m_held.Script);
        m_held = {};
    }

    struct THeld {
        std::string To, Handle;
        TScript Script;
    };
    std::vector<TScript> m_scripts;
    std::promise<bool> m_ready;
    mutable std::mutex m_mutex;
    std::vector<TCall> m_calls;
    std::vector<std::string> m_closed;
    std::vector<guint> m_requests; // the portal thread's
    THeld m_held; // the portal thread's
    // Each portal has its own context and loop, so serving never depends on the test's thread
    // iterating the global default context.
    GMainContext* m_context { g_main_context_new() };
    GMainLoop* m_loop { g_main_loop_new(m_context, FALSE) };
    GDBusConnection* m_bus { nullptr };
    bool m_started { false };
    std::thread m_thread;
};

// Gives each test a temporary folder, a private bus socket in it, a session bus address that
// points there and the file-dialog choice variable set to no value.
class FileChooserPortal : public SimpleControls {
protected:
    void SetUp() override
    {
        SimpleControls::SetUp();
        // Stops the test at once with a reason when the daemon gave no address.
        ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon (scripts/setup installs it) did not start";
        // Ends with a delimiter so File can append a bare name.
        dir = IncludeTrailingPathDelimiter(Utf8ToString(folder.path().string()));
        // a.csv exists for the open case and for the overwrite question.
        std::ofstream(folder.path() / "a.csv") << "x";
    }
    String File(const char16_t* name) const { return dir + name; }
    std::string FileUtf8(const char16_t* name) const { return StringToUtf8(File(name)); }

    testsupport::TempDir folder;
    // Declared after folder, so it is built once the folder exists and destroyed before it: the
    // daemon stops before its socket's folder is removed. busAddress follows bus because it reads
    // bus's address.
    TPrivateBus bus { folder.path() };
    testsupport::TScopedEnv busAddress { "DBUS_SESSION_BUS_ADDRESS", bus.Address() };
    testsupport::TScopedEnv choice { "QUARRYTIDE_FILE_DIALOG", std::nullopt };
    String dir;
};

TEST_F(FileChooserPortal, TheChoiceComesBackThroughExecute)
{
    struct Case {
        const char* name;
        bool save;
        TOpenOptions options;
        std::vector<TScript> scripts;
        std::vector<TModalResult> questions; // answers to our own questions
        bool chosen;
        std::vector<const char16_t*> files;
        int filterIndex;
    };
    // First case: "report" typed with Text chosen gets ".txt" and filter index 2, since Text is
    // the second name in the filter string.
    const Case cases[] = {
        { "a name typed without extension gets the chosen filter's", true, { ofOverwritePrompt },
            { { TScript::Answer, 0, { FileUtf8(u"report") }, "Text" } }, {}, true, { u"report.txt" }, 2 },
        { "cancelled", true, {}, { { TScript::Answer, 1, {}, {} } }, {}, false, {}, 1 },
        { "a file opened", false, { ofFileMustExist }, { { TScript::Answer, 0, { FileUtf8(u"a.csv") }, "CSV" } }, {},
            true, { u"a.csv" }, 1 },
        // The chooser asked about "a"; the ".csv" added makes it a file that
        // exists, so we ask, and on No the chooser comes again with that name.
        { "replacing the name with the extension refused", true, { ofOverwritePrompt },
            { { TScript::Answer, 0, { FileUtf8(u"a") }, "CSV" }, { TScript::Answer, 0, { FileUtf8(u"c") }, "CSV" } },
            { IDNO }, true, { u"c.csv" }, 1 },
    };
    // Each case gets its own portal; the previous portal's destructor closed its connection, which
    // frees the name for the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFakePortal portal(bus.Address(), c.scripts);
        ASSERT_TRUE(portal.Started());
        std::unique_ptr<TOpenDialog> dialog(c.save ? new TSaveDialog(nullptr) : new TOpenDialog(nullptr));
        dialog->SetInitialDir(dir);
        dialog->SetFileName(u"qtx1.csv");
        dialog->SetDefaultExt(u".csv");
        dialog->SetFilter(u"CSV|*.csv|Text|*.txt");
        dialog->SetOptions(c.options);
        TDialogAnswers answers;
        // The file dialog runs for real; our own questions are answered here.
        answers.Answer(mrNone);
        for (TModalResult q : c.questions)
            answers.Answer(q);
        EXPECT_EQ(dialog->Execute(), c.chosen);
        std::vector<String> expected, files;
        for (const char16_t* f : c.files)
            expected.push_back(File(f));
        for (int i = 0; i < dialog->GetFiles()->GetCount(); ++i)
            files.push_back(dialog->GetFiles()->GetStrings(i));
        // Files are compared only when something was chosen; a cancelled case expects an empty
        // list.
        EXPECT_EQ(c.chosen ? files : std::vector<String>(), expected);
        // A cancelled dialog keeps the name it was given.
        EXPECT_EQ(dialog->GetFileName(), c.chosen ? expected.front() : String(u"qtx1.csv"));
        EXPECT_EQ(dialog->GetFilterIndex(), c.filterIndex);
        const std::vector<TCall> calls = portal.Calls();
        // One portal call per script, so the refusal case counts two.
        ASSERT_EQ(calls.size(), c.scripts.size());
        EXPECT_EQ(calls[0].Method, c.save ? "SaveFile" : "OpenFile");
        // Only the refusal case asks a question; Shown()[0] is the file dialog and [1] the
        // overwrite question.
        if (c.questions.size() == 1) {
            EXPECT_EQ(answers.Shown()[1].Text, File(u"a.csv") + u" already exists.\nDo you want to replace it?");
            // The second chooser opens with the name that has the extension added.
            EXPECT_EQ(calls[1].CurrentName, "a.csv");
        }
    }
}

// While the desktop's chooser is open our windows take no input but keep
// painting: the fake holds its answer until our form has painted.
TEST_F(FileChooserPortal, TheChooserGetsTheSettingsAndOurWindowsPaintWhileItIsOpen)
{
    TFakePortal portal(bus.Address(), { { TScript::Hold, 0, { FileUtf8(u"out.csv") }, "CSV" } });
    ASSERT_TRUE(portal.Started());
    auto form = MakeForm();
    form->Show();
    Pump();
    // OnCall runs on the portal thread and only posts this message; the form itself is touched on
    // the test's thread, when Application->OnMessage sees the message.
    constexpr UINT ChooserOpen = WM_APP + 17;
    portal.OnCall = [] { PostMessage(nullptr, ChooserOpen, 0, 0); };
    bool open = false;
    int paintsWhileOpen = 0;
    bool enabledWhileOpen = true;
    Application->OnMessage = [&](MSG& msg, bool& handled) {
        if (msg.message != ChooserOpen)
            return;
        open = true;
        form->Invalidate();
        handled = true;
    };
    // Counts the first paint after the chooser opened, records whether the form took input, then
    // releases the held answer and clears open, so later paints are not counted and exactly one is
    // expected.
    form->OnPaint = [&](TObject*) {
        if (!open)
            return;
        ++paintsWhileOpen;
        enabledWhileOpen = IsWindowEnabled(form->GetHandle());
        portal.Release();
        open = false;
    };
    TSaveDialog save(nullptr);
    save.SetInitialDir(dir);
    save.SetFileName(u"qtx1.csv");
    save.SetDefaultExt(u".csv");
    save.SetFilter(u"CSV database or excel text file|*.csv|Text file|*.txt");
    save.SetTitle(u"Save data as...");
    // Returns only after the portal's answer, which is sent from the paint handler, so a paint
    // while the chooser is open is needed for this to finish before the time limit.
    const bool chosen = save.Execute();
    // Both handlers capture locals of this test, so they are cleared before the checks.
    Application->OnMessage = nullptr;
    form->OnPaint = nullptr;
    EXPECT_TRUE(chosen);
    EXPECT_EQ(save.GetFileName(), File(u"out.csv"));
    EXPECT_EQ(paintsWhileOpen, 1);
    // The form is disabled while the chooser is open and enabled again afterwards.
    EXPECT_FALSE(enabledWhileOpen);
    EXPECT_TRUE(IsWindowEnabled(form->GetHandle()));

    const std::vector<TCall> calls = portal.Calls();
    ASSERT_EQ(calls.size(), 1u);
    const TCall& call = calls[0];
    EXPECT_EQ(call.Method, "SaveFile");
    EXPECT_EQ(call.Title, "Save data as...");
    EXPECT_EQ(call.ParentWindow, ""); // headless windows have no desktop window
    EXPECT_TRUE(call.Modal);
    EXPECT_EQ(call.CurrentName, "qtx1.csv");
    // The folder goes out with its trailing delimiter, as dir holds it.
    EXPECT_EQ(call.CurrentFolder, StringToUtf8(dir));
    // Globs that ignore case, as our own filters do.
    EXPECT_EQ(call.Filters,
        "[('CSV database or excel text file', [(0, '*.[cC][sS][vV]')]), "
        "('Text file', [(0, '*.[tT][xX][tT]')])]");
    // The current filter is the first pair of the list above.
    EXPECT_EQ(call.CurrentFilter, "('CSV database or excel text file', [(0, '*.[cC][sS][vV]')])");
}

// A call dropped while the desktop's chooser is open (the program is
// ending) closes that chooser and does not wait for its answer.
TEST_F(FileChooserPortal, ACallDroppedWhileTheChooserIsOpenClosesIt)
{
    TFakePortal portal(bus.Address(), { { TScript::Hold, 0, { FileUtf8(u"out.csv") }, "CSV" } });
    ASSERT_TRUE(portal.Started());
    std::promise<void> taken;
    // Set once: the single Hold script means the portal takes one call.
    portal.OnCall = [&] { taken.set_value(); };
    TFileChooserRequest request;
    request.Save = true;
    request.Title = u"Save";
    bool finished = false;
    // Starts a portal request directly, without a dialog; the callback records that the call
    // finished.
    auto call = std::make_unique<TFileChooserPortalCall>(request, [&] { finished = true; });
    // The call is dropped only after the portal has taken it and is holding it.
    ASSERT_EQ(taken.get_future().wait_for(testsupport::EventLimit), std::future_status::ready);
    EXPECT_FALSE(call->Done());
    // Destroying the held call must run its callback and send Close to the portal.
    call.reset();
    EXPECT_TRUE(finished);
    const std::vector<TCall> calls = portal.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Method, "SaveFile");
    const std::vector<std::string> closed = portal.Closed();
    ASSERT_EQ(closed.size(), 1u);
    // The closed path lies under the portal's request subtree.
    EXPECT_NE(closed[0].find("/org/freedesktop/portal/desktop/request/"), std::string::npos);
}

// The built-in chooser runs where no portal answers, where the one that
// answered fails or leaves while its chooser is open, and where it is asked for.
TEST_F(FileChooserPortal, WithoutAPortalThatAnswersTheBuiltInChooserRuns)
{
    struct Case {
        const char* name;
        std::optional<TScript> portal;
        std::optional<std::string> busAddress;
        std::optional<std::string> choice;
        std::size_t calls;
    };
    // The portal sees one call when it fails or vanishes and none when the built-in chooser is
    // asked for.
    const Case cases[] = {
        { "no session bus", std::nullopt, std::nullopt, std::nullopt, 0 },
        { "no portal on the bus", std::nullopt, bus.Address(), std::nullopt, 0 },
        { "the chooser failed", TScript { TScript::Answer, 2, {}, {} }, bus.Address(), std::nullopt, 1 },
        { "the portal left", TScript { TScript::Vanish, 0, {}, {} }, bus.Address(), std::nullopt, 1 },
        { "the built-in chooser asked for", TScript {}, bus.Address(), "builtin", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TScopedEnv address("DBUS_SESSION_BUS_ADDRESS", c.busAddress);
        // With no runtime folder, a missing address cannot be replaced by a session bus found
        // there.
        testsupport::TScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
        testsupport::TScopedEnv forced("QUARRYTIDE_FILE_DIALOG", c.choice);
        std::unique_ptr<TFakePortal> portal;
        if (c.portal) {
            // The portal always joins the fixture's bus, even when the case's address differs or
            // is absent.
            portal = std::make_unique<TFakePortal>(bus.Address(), std::vector<TScript> { *c.portal });
            ASSERT_TRUE(portal->Started());
        }
        bool builtIn = false;
        // The built-in chooser is recognised as an active form with a component named Places;
        // Escape is pressed once, so Execute returns false.
        Screen->OnActiveFormChange = [&](TObject*) {
            TCustomForm* f = Screen->GetActiveForm();
            if (f && f->FindComponent(u"Places") && !builtIn) {
                builtIn = true;
                Headless::Key(VK_ESCAPE);
            }
        };
        TSaveDialog save(nullptr);
        save.SetInitialDir(dir);
        EXPECT_FALSE(save.Execute());
        Screen->OnActiveFormChange = nullptr;
        EXPECT_TRUE(builtIn);
        EXPECT_EQ(portal ? portal->Calls().size() : 0u, c.calls);
    }
}

} // namespace
