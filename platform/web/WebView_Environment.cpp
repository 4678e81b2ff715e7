/*
 * Creates environments and their controllers for a locally installed Chromium. An environment
 * settles on the browser program and a user-data folder (a new private one under the cache folder
 * when none is given, which the host then owns), and shares one BrowserHost per folder through the
 * registry, whose weak pointers keep a host alive only while an environment or view holds it. A
 * controller makes a view bound to that host, sizes it from its parent's client area, and
 * completes once the view has attached and its page has answered a first evaluation.
 */
#include "platform/web/WebView.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <unistd.h>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/MainThread.h"
#include "platform/web/DevToolsConnection.h"
#include "platform/web/WebViewInternal.h"
#include "platform/web/WebViewWindow.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

namespace webview {

namespace {

// Where the private folders are made; empty when nowhere safe.
std::string PrivateFoldersBase()
{
    // XDG_CACHE_HOME counts only when it is an absolute path; otherwise HOME/.cache is used, and
    // with neither the user's temp folder is returned as it is.
    std::filesystem::path cache;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/')
        cache = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        cache = std::filesystem::path(home) / ".cache";
    else
        return StringToUtf8(GetUserTempDirectory());
    // The error is ignored here: a folder that could not be made makes mkdtemp fail later, so
    // MakePrivateFolder returns empty.
    std::error_code ec;
    std::filesystem::create_directories(cache / "quarrytide", ec);
    return (cache / "quarrytide").string();
}

} // namespace

std::string detail::MakePrivateFolder(const std::string& prefix)
{
    const std::string base = PrivateFoldersBase();
    if (base.empty())
        return {};
    // mkdtemp replaces the six trailing X in place with a unique suffix and creates the folder
    // readable only by its owner; data() of a std::string is writable since C++17.
    std::string templ = (std::filesystem::path(base) / (prefix + "XXXXXX")).string();
    if (!mkdtemp(templ.data()))
        return {};
    return templ;
}

// ---------------------------------------------------------------- CoreWebView2Environment

struct CoreWebView2Environment::Impl {
    std::shared_ptr<BrowserHost> Host;
};

CoreWebView2Environment::CoreWebView2Environment() : m_impl(std::make_unique<Impl>()) { }

CoreWebView2Environment::~CoreWebView2Environment() = default;

String CoreWebView2Environment::GetUserDataFolder() const { return Utf16(m_impl->Host->UserDataFolder); }

pid_t CoreWebView2Environment::GetBrowserProcessId() const
{
    auto& c = m_impl->Host->Connection;
    // Zero while no browser is connected, such as before it has started or after it has exited.
    return c && c->Connected() ? c->Pid() : 0;
}

void CoreWebView2Environment::Close() { m_impl->Host->Shutdown(); }

void CoreWebView2Environment::CreateCoreWebView2Controller(HWND parentWindow,
    CreateCoreWebView2ControllerCompletedHandler handler)
{
    if (!handler)
        return;
    std::shared_ptr<CoreWebView2Controller> controller(new CoreWebView2Controller);
    std::shared_ptr<CoreWebView2> view(new CoreWebView2);
    // Self gives the view's callbacks a weak reference, so a callback that runs after the view is
    // gone does nothing.
    view->m_impl->Self = view;
    view->m_impl->Host = m_impl->Host;
    // The host keeps the raw Impl pointer; Impl::Close erases it again.
    m_impl->Host->Views.push_back(view->m_impl.get());
    controller->m_webView = view;
    // On screen the view starts out filling its parent's client area.
    if (parentWindow && IsWindow(parentWindow)) {
        RECT client;
        if (GetClientRect(parentWindow, client))
            controller->m_bounds = client;
        controller->SetParentWindow(parentWindow);
    }
    // Without a valid parent the default bounds stay; these sizes become the viewport that
    // ApplyViewport sends during setup.
    view->m_impl->Width = controller->m_bounds.Width();
    view->m_impl->Height = controller->m_bounds.Height();
    // Starts attaching when the view is detached; the handler gets E_FAIL if the attach or the
    // later evaluation fails.
    view->m_impl->RunWhenAttached([controller, handler](bool ok) {
        auto& impl = *controller->m_webView->m_impl;
        if (!ok) {
            QueueToMainThread([handler] { handler(E_FAIL, nullptr); });
            return;
        }
        // Completes once the page has run its setup.
        impl.Send("Runtime.evaluate", { { "expression", "1" } }, [controller, handler](const DevToolsReply& reply) {
            handler(reply.Ok ? S_OK : E_FAIL, reply.Ok ? controller : nullptr);
        });
    });
}

HRESULT CreateCoreWebView2EnvironmentWithOptions(const String& browserExecutableFolder, const String& userDataFolder,
    const CoreWebView2EnvironmentOptions* options, CreateCoreWebView2EnvironmentCompletedHandler handler)
{
    if (!handler)
        return E_INVALIDARG;
    // A missing program is reported through the handler as E_FILE_NOT_FOUND while this call
    // returns S_OK; only a missing handler makes the call itself fail.
    std::string program = FindChromium(Utf8(browserExecutableFolder));
    if (program.empty()) {
        QueueToMainThread([handler] { handler(E_FILE_NOT_FOUND, nullptr); });
        return S_OK;
    }
    std::string folder = Utf8(userDataFolder);
    bool owns = false;
    if (folder.empty()) {
        folder = MakePrivateFolder("webview-");
        owns = true;
        if (folder.empty()) {
            QueueToMainThread([handler] { handler(E_FAIL, nullptr); });
            return S_OK;
        }
    } else {
        // A given folder is created if it is missing and made canonical where possible, so two
        // spellings of one path share a registry entry and a browser; on error the path stays as
        // given.
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        auto canonical = std::filesystem::weakly_canonical(folder, ec);
        if (!ec)
            folder = canonical.string();
    }
    auto& registry = BrowserHost::Registry();
    // operator[] inserts an empty weak pointer for a new folder; lock yields null then, and also
    // once every holder of an earlier host is gone.
    std::shared_ptr<BrowserHost> host = registry[folder].lock();
    if (!host) {
        host = std::make_shared<BrowserHost>();
        host->Program = program;
        host->UserDataFolder = folder;
        host->OwnsFolder = owns;
        // Program, arguments and ownership come from the first environment on a folder; later
        // calls reuse that host and their options are not applied.
        if (options)
            host->Arguments = Utf8(options->AdditionalBrowserArguments);
        registry[folder] = host;
    }
    std::shared_ptr<CoreWebView2Environment> env(new CoreWebView2Environment);
    env->m_impl->Host = host;
    host->EnsureStarted([env, handler](bool ok) {
        // Copied from the host even when the start failed.
        env->m_version = Utf16(env->m_impl->Host->Version);
        // Always completes from a call of its own, never inside the request.
        QueueToMainThread([env, handler, ok] { handler(ok ? S_OK : E_FAIL, ok ? env : nullptr); });
    });
    return S_OK;
}

HRESULT GetAvailableCoreWebView2BrowserVersionString(const String& browserExecutableFolder, String& version)
{
    // Cleared first, so every error return leaves the version empty.
    version.clear();
    std::string program = FindChromium(Utf8(browserExecutableFolder));
    if (program.empty())
        return E_FILE_NOT_FOUND;
    version = Utf16(FoundChromiumVersion(program));
    return version.empty() ? E_FAIL : S_OK;
}

} // namespace webview

