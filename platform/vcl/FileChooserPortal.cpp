/*
 * Shows the desktop's file chooser by calling OpenFile or SaveFile on the desktop portal over the
 * session bus, from a worker thread that the constructor starts. Run makes the call's private GLib
 * context the thread default, and Talk connects, checks the portal's FileChooser version property
 * and subscribes to the Response signal at the request path it predicts. Talk then makes the call
 * and runs the loop until a response arrives, the portal leaves the bus, the connection closes or
 * the call is cancelled. The destructor cancels the shared GCancellable, which aborts blocking bus
 * calls and also quits the loop through a cancellable source on the same context, and then joins
 * the thread. The answer is stored before m_done is set and the Finished callback runs.
 */
#include "platform/vcl/FileChooserPortal.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include <gio/gio.h>

namespace {

constexpr const char* FileChooserInterface = "org.freedesktop.portal.FileChooser";
constexpr const char* RequestInterface = "org.freedesktop.portal.Request";
// How long a portal that is there (or being started by the bus) may take to
// say so. Missing portals are reported by the bus at once.
constexpr int ProbeTimeoutMs = 10000;
// Bounds the Close call made while the program is going; that call cannot use the cancelled
// cancellable, so this limit is what keeps the destructor's join short.
constexpr int CloseTimeoutMs = 2000;

// The session bus as the desktop announces it. GLib's own lookup would
// start a bus of its own when there is none, which is not ours to do.
std::string SessionBusAddress()
{
    // An empty variable counts as unset.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return address;
    // Falls back to the runtime directory's bus socket, and only when it really is a socket; for
    // example "/run/user/1000" gives "unix:path=/run/user/1000/bus".
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat st;
        if (stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
            return "unix:path=" + socket;
    }
    // An empty address makes Talk return at once with the outcome left as Unavailable.
    return {};
}

// Desktop choosers match globs by case; our filters ignore it, so "*.csv"
// is sent as "*.[cC][sS][vV]".
std::string CaseFreeGlob(const String& pattern)
{
    String glob;
    for (Char c : pattern) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
            // OR-ing 0x20 lowers an ASCII capital and leaves a lower-case letter alone, and
            // subtracting 0x20 gives the capital back; 'S' (0x53) becomes 's' (0x73), so the pair
            // is "[sS]". Every other character, glob signs included, is copied unchanged.
            const Char lower = Char(c | 0x20);
            glob += u'[';
            glob += lower;
            glob += Char(lower - 0x20);
            glob += u']';
        } else {
            glob += c;
        }
    }
    return StringToUtf8(glob);
}

// Builds one (sa(us)) filter entry from the filter's name and its globs; the 0 in each pair marks
// the string as a glob pattern in the portal's filter format.
GVariant* FilterVariant(const TFilterEntry& filter)
{
    GVariantBuilder globs;
    g_variant_builder_init(&globs, G_VARIANT_TYPE("a(us)"));
    std::vector<String> patterns = FilterPatterns(filter.Patterns);
    // A filter with no patterns still matches everything, so it is never sent with an empty glob
    // list.
    if (patterns.empty())
        patterns.push_back(u"*");
    for (const String& p : patterns)
        g_variant_builder_add(&globs, "(us)", 0u, CaseFreeGlob(p).c_str());
    // The @ form takes the array that the builder just ended as a floating value.
    return g_variant_new("(s@a(us))", StringToUtf8(filter.Name).c_str(), g_variant_builder_end(&globs));
}

// The returned tuple is floating, so the g_dbus_connection_call_sync that receives it takes
// ownership of it.
GVariant* CallParameters(const TFileChooserRequest& r, const std::string& token)
{
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    // The handle_token fixes the last part of the request object path, which lets Talk subscribe
    // to the answer before the call is made.
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
    if (!r.Filters.empty()) {
        GVariantBuilder filters;
        g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
        for (const TFilterEntry& f : r.Filters)
            g_variant_builder_add_value(&filters, FilterVariant(f));
        g_variant_builder_add(&options, "{sv}", "filters", g_variant_builder_end(&filters));
        // A FilterIndex outside the list is clamped into it: with three filters, 5 becomes 2 and
        // -1 becomes 0. The entry at that index is sent again as current_filter.
        const int index = std::clamp(r.FilterIndex, 0, int(r.Filters.size()) - 1);
        g_variant_builder_add(&options, "{sv}", "current_filter", FilterVariant(r.Filters[std::size_t(index)]));
    }
    // A proposed name is sent only for saves.
    if (r.Save && !r.Name.empty())
        g_variant_builder_add(&options, "{sv}", "current_name", g_variant_new_string(StringToUtf8(r.Name).c_str()));
    if (!r.Folder.empty())
        g_variant_builder_add(&options, "{sv}", "current_folder", g_variant_new_bytestring(StringToUtf8(r.Folder).c_str()));
    // Passing the builder's address for the a{sv} part ends the builder inside g_variant_new.
    return g_variant_new("(ssa{sv})", StringToUtf8(r.ParentWindow).c_str(), StringToUtf8(r.Title).c_str(), &options);
}

// What the wait for the chooser's answer saw.
struct TWait {
    GMainLoop* Loop;
    // Filled by the @ conversion in OnResponse with a reference that Talk releases.
    GVariant* Results { nullptr }; // owned
    guint32 Response { 0 };
    bool Answered { false };
};

// Takes only the first Response whose parameters have the expected type; it stores the code and
// the results and stops the loop, so any later or malformed signal changes nothing.
void OnResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters, gpointer data)
{
    auto* wait = static_cast<TWait*>(data);
    if (wait->Answered || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})")))
        return;
    g_variant_get(parameters, "(u@a{sv})", &wait->Response, &wait->Results);
    wait->Answered = true;
    g_main_loop_quit(wait->Loop);
}

// The portal left the bus, or the bus went: no answer will come.
void OnOwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters, gpointer data)
{
    const gchar* newOwner = "";
    // newOwner stays empty unless the signal carries three strings; an empty new owner means the
    // portal name is now unowned, and the loop quits with Answered still false.
    if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sss)")))
        g_variant_get(parameters, "(&s&s&s)", nullptr, nullptr, &newOwner);
    if (!*newOwner)
        g_main_loop_quit(static_cast<TWait*>(data)->Loop);
}

void OnClosed(GDBusConnection*, gboolean, GError*, gpointer data)
{
    // Fires when the connection closes, so the wait ends without an answer.
    g_main_loop_quit(static_cast<TWait*>(data)->Loop);
}

// Owns one reference to a private connection. Talk declares it before the subscriptions, so they
// are destroyed first and are removed from a connection that is still open.
class TConnection {
public:
    explicit TConnection(GDBusConnection* c) : m_c(c) { }
    ~TConnection()
    {
        // Closes synchronously, then drops the reference.
        g_dbus_connection_close_sync(m_c, nullptr, nullptr);
        g_object_unref(m_c);
    }
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;
    // The conversion lets the wrapper be passed straight to GDBus calls.
    operator GDBusConnection*() const { return m_c; }

private:
    GDBusConnection* m_c;
};

// Holds one signal subscription for its lifetime. The TWait is passed as user data with no destroy
// function, so the TWait must outlive the subscription; in Talk it is declared before them.
class TSubscription {
public:
    TSubscription(GDBusConnection* c, const char* sender, const char* interface, const char* member, const char* path,
        const char* arg0, GDBusSignalCallback callback, TWait* wait)
        : m_c(c), m_id(g_dbus_connection_signal_subscribe(c, sender, interface, member, path, arg0,
                      G_DBUS_SIGNAL_FLAGS_NONE, callback, wait, nullptr))
    {
    }
    ~TSubscription() { g_dbus_connection_signal_unsubscribe(m_c, m_id); }
    TSubscription(const TSubscription&) = delete;
    TSubscription& operator=(const TSubscription&) = delete;

private:
    GDBusConnection* m_c;
    guint m_id;
};

// Matches Response signals sent by the portal's bus name on exactly the given request object path.
std::unique_ptr<TSubscription> SubscribeResponse(GDBusConnection* c, const std::string& handle, TWait* wait)
{
    return std::make_unique<TSubscription>(c, TFileChooserPortalCall::BusName, RequestInterface, "Response",
        handle.c_str(), nullptr, OnResponse, wait);
}

void ReadResults(GVariant* results, const std::vector<TFilterEntry>& filters, TFileChooserAnswer& answer)
{
    if (GVariant* uris = g_variant_lookup_value(results, "uris", G_VARIANT_TYPE_STRING_ARRAY)) {
        gsize count = 0;
        // The strings returned by g_variant_get_strv point into the variant, so only the array is
        // freed, and that happens before the variant is released.
        const gchar** list = g_variant_get_strv(uris, &count);
        for (gsize i = 0; i < count; ++i) {
            // Only local files can be written and read here.
            if (gchar* path = g_filename_from_uri(list[i], nullptr, nullptr)) {
                answer.Files.push_back(Utf8ToString(path));
                g_free(path);
            }
        }
        g_free(list);
        g_variant_unref(uris);
    }
    // The filter that was in force is mapped back by name, and the first entry with an equal name
    // wins; when no entry matches, FilterIndex keeps its default of -1.
    if (GVariant* filter = g_variant_lookup_value(results, "current_filter", G_VARIANT_TYPE("(sa(us))"))) {
        const gchar* name = "";
        g_variant_get(filter, "(&s@a(us))", &name, nullptr);
        const String chosen = Utf8ToString(name);
        for (std::size_t i = 0; i < filters.size(); ++i)
            if (filters[i].Name == chosen) {
                answer.FilterIndex = int(i);
                break;
            }
        g_variant_unref(filter);
    }
}

} // namespace

// The call thread's private GLib state; the members are created in declaration order and the
// destructor releases them.
struct TFileChooserPortalCall::TBus {
    GMainContext* Context { g_main_context_new() };
    GMainLoop* Loop { g_main_loop_new(Context, FALSE) };
    GCancellable* Cancellable { g_cancellable_new() };
    // Ends the wait for the chooser once the call is cancelled, also when
    // that happens before the wait began.
    GSource* Cancelled { g_cancellable_source_new(Cancellable) };
    // The callback is a capture-free lambda turned into a function pointer; it quits Loop and
    // removes itself. The source is attached here, before the thread starts, and it stays ready
    // after a cancel until it is dispatched, so a later g_main_loop_run returns at once.
    TBus()
    {
        g_source_set_callback(Cancelled, G_SOURCE_FUNC(+[](GCancellable*, gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        }), Loop, nullptr);
        g_source_attach(Cancelled, Context);
    }
    ~TBus()
    {
        // The source is destroyed before the loop it points to is released, so its callback cannot
        // run with a freed Loop.
        g_source_destroy(Cancelled);
        g_source_unref(Cancelled);
        g_object_unref(Cancellable);
        g_main_loop_unref(Loop);
        g_main_context_unref(Context);
    }
    // Becomes true once the destructor has cancelled the call.
    bool Stopped() const { return g_cancellable_is_cancelled(Cancellable); }
};

TFileChooserPortalCall::TFileChooserPortalCall(TFileChooserRequest Request, std::function<void()> Finished)
    : m_request(std::move(Request)), m_finished(std::move(Finished)), m_bus(std::make_unique<TBus>())
{
    // The thread starts only after m_request and m_bus are set, because Run uses both.
    m_thread = std::thread([this] { Run(); });
}

TFileChooserPortalCall::~TFileChooserPortalCall()
{
    // Cancelling aborts any blocking connect or call in Talk and makes the cancellable source quit
    // the loop; the join may still wait for the bounded Close request.
    g_cancellable_cancel(m_bus->Cancellable);
    m_thread.join();
}

void TFileChooserPortalCall::Run()
{
    // With the private context as thread default, GDBus delivers this thread's signal callbacks to
    // the context that Loop runs.
    g_main_context_push_thread_default(m_bus->Context);
    m_answer = Talk();
    g_main_context_pop_thread_default(m_bus->Context);
    // The atomic store comes after m_answer is written, so a thread that sees Done() true also
    // sees the whole answer.
    m_done = true;
    if (m_finished)
        m_finished();
}

// The outcome stays Unavailable until the portal answers the version probe, and after that it
// defaults to Failed.
TFileChooserAnswer TFileChooserPortalCall::Talk()
{
    TFileChooserAnswer answer;
    const std::string address = SessionBusAddress();
    if (address.empty())
        return answer;
    // As a message-bus connection it registers with the bus and gets a unique name, which the
    // request path is built from; the cancellable lets the destructor abort the connect.
    GDBusConnection* raw = g_dbus_connection_new_for_address_sync(address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, m_bus->Cancellable, nullptr);
    if (!raw)
        return answer;
    TConnection bus(raw);
    // The portal has the interface only when a chooser of the desktop backs it.
    GVariant* version = g_dbus_connection_call_sync(bus, BusName, ObjectPath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", FileChooserInterface, "version"), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
        ProbeTimeoutMs, m_bus->Cancellable, nullptr);
    // No reply (no portal, no FileChooser interface, a timeout or a cancel) leaves the answer
    // Unavailable.
    if (!version)
        return answer;
    g_variant_unref(version);
    answer.Outcome = TFileChooserOutcome::Failed;

    // The request's object path follows from our name and a token of ours,
    // so its answer is listened for before the call: it may come at once.
    static std::atomic<unsigned> serial { 0 };
    // A process-wide atomic counter keeps the tokens of calls made one after another distinct,
    // even when they run on different threads.
    const std::string token = "quarrytide" + std::to_string(++serial);
    // Drops the leading colon of the unique name and turns its dots into underscores: ":1.42"
    // becomes "1_42".
    std::string sender = g_dbus_connection_get_unique_name(bus) + 1;
    for (char& c : sender)
        if (c == '.')
            c = '_';
    std::string handle = std::string(ObjectPath) + "/request/" + sender + "/" + token;
    // Declared before the subscriptions and the signal handler that point to it, so it is
    // destroyed after them.
    TWait wait { m_bus->Loop };
    auto response = SubscribeResponse(bus, handle, &wait);
    TSubscription owner(bus, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged", "/org/freedesktop/DBus",
        BusName, OnOwnerChanged, &wait);
    // The closed signal of the connection object itself; TDisconnect removes the handler when Talk
    // returns.
    const gulong closed = g_signal_connect(raw, "closed", G_CALLBACK(OnClosed), &wait);
    struct TDisconnect {
        GDBusConnection* c;
        gulong id;
        ~TDisconnect() { g_signal_handler_disconnect(c, id); }
    } disconnect { raw, closed };

    // A timeout of -1 uses GDBus's default timeout; the cancellable lets the destructor end the
    // call sooner.
    GVariant* reply = g_dbus_connection_call_sync(bus, BusName, ObjectPath, FileChooserInterface,
        m_request.Save ? "SaveFile" : "OpenFile", CallParameters(m_request, token), G_VARIANT_TYPE("(o)"),
        G_DBUS_CALL_FLAGS_NONE, -1, m_bus->Cancellable, nullptr);
    // The program is going: the desktop's chooser goes with it. A call
    // dropped before its reply came may still have opened one, at the
    // request our token names.
    auto closeChooser = [&] {
        // No cancellable is passed because the call's own cancellable is already cancelled here;
        // CloseTimeoutMs bounds the wait, and the reply, if any, is only released.
        if (GVariant* r = g_dbus_connection_call_sync(bus, BusName, handle.c_str(), RequestInterface, "Close", nullptr,
                nullptr, G_DBUS_CALL_FLAGS_NONE, CloseTimeoutMs, nullptr, nullptr))
            g_variant_unref(r);
        // A stopped call ends as Cancelled whether or not the Close succeeded.
        answer.Outcome = TFileChooserOutcome::Cancelled;
    };
    // A call that fails without being stopped ends as Failed.
    if (!reply) {
        if (m_bus->Stopped())
            closeChooser();
        return answer;
    }
    const gchar* returned = nullptr;
    // The object path is borrowed from the reply, so it is copied into handle before the reply is
    // released.
    g_variant_get(reply, "(&o)", &returned);
    // Portals older than the token rule name the request themselves.
    if (handle != returned) {
        // The new subscription is made before the assignment destroys the old one, so there is no
        // moment without a Response subscription.
        handle = returned;
        response = SubscribeResponse(bus, handle, &wait);
    }
    g_variant_unref(reply);
    // Runs until OnResponse, OnOwnerChanged, OnClosed or the cancellable source quits it.
    g_main_loop_run(m_bus->Loop);
    // Without an answer, only a stopped call closes the chooser and ends as Cancelled; a lost
    // portal or connection ends as Failed.
    if (!wait.Answered) {
        if (m_bus->Stopped())
            closeChooser();
        return answer;
    }
    // In the portal's Response codes, 0 is success, 1 is cancelled by the user and any other value
    // means the interaction ended some other way.
    switch (wait.Response) {
    case 0:
        ReadResults(wait.Results, m_request.Filters, answer);
        // A success that yields no local file stays Failed.
        if (!answer.Files.empty())
            answer.Outcome = TFileChooserOutcome::Chosen;
        break;
    case 1: answer.Outcome = TFileChooserOutcome::Cancelled; break;
    default: break; // ended some other way: the chooser failed
    }
    // Answered is set only together with Results, so a reference is always held here.
    g_variant_unref(wait.Results);
    return answer;
}
