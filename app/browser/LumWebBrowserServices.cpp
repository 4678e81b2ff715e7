/*
 * Keeps one process-wide registry of platform services, keyed by the identity's canonical text,
 * plus a factory base that holds a reference to each browser it creates. A service is registered
 * only if it answers its identity, and lookup asks again before handing it out. Current creates
 * the registry on first use until Finalize, after which it returns null until Reopen;
 * LumWebBrowserService chains Current, the lookup and an interface query to give controls the
 * browser service or null.
 */
#include "app/browser/LumWebBrowserServices.h"

#include <algorithm>
#include <utility>

namespace {

// Plain values, never destroyed by the process's exit: a control asking
// for its service after the browser unit has ended, however late, finds
// no registry and is told there is none.
TLumWebBrowserPlatformServices* g_registry = nullptr;
// Once set, Current returns null instead of building a new registry.
bool g_finalized = false;

bool Answers(IInterface* AService, const TGUID& AGUID)
{
    // A null service, a failed query or a null result all count as not answering.
    void* found = nullptr;
    if (!AService || AService->QueryInterface(AGUID, &found) != S_OK || !found)
        return false;
    // The query counted a reference; give it back.
    AService->Release();
    return true;
}

} // namespace

String LumGUIDToString(const TGUID& AGUID) { return AGUID.ToString(); }

// ---- factory ----

QT_PUBLISHED(TLumWebBrowserFactoryService)

TComPtr<ILumCustomWebBrowser> TLumWebBrowserFactoryService::CreateWebBrowser(TLumCustomWebBrowser* AValue)
{
    TComPtr<ILumCustomWebBrowser> browser = DoCreateWebBrowser(AValue);
    // Only non-null browsers are kept, each held until DestroyWebBrowser drops it.
    if (browser)
        FWebBrowsers.push_back(browser);
    return browser;
}

void TLumWebBrowserFactoryService::DestroyWebBrowser(const TComPtr<ILumCustomWebBrowser>& AValue)
{
    if (!AValue)
        return;
    // Removes only the first matching entry; a missing or unknown browser changes nothing.
    auto it = std::find(FWebBrowsers.begin(), FWebBrowsers.end(), AValue);
    if (it != FWebBrowsers.end())
        FWebBrowsers.erase(it);
}

// ---- entry list ----

QT_PUBLISHED(TLumWebBrowserPlatformServicesService)

bool TLumWebBrowserPlatformServicesList::ContainsKey(const String& AGUID) const
{
    // Linear scan with exact text comparison of keys.
    return std::any_of(FItems.begin(), FItems.end(), [&](const auto& item) { return item->GetGUID() == AGUID; });
}

TComPtr<IInterface> TLumWebBrowserPlatformServicesList::GetValue(const String& AGUID) const
{
    for (const auto& item : FItems)
        if (item->GetGUID() == AGUID)
            return item->GetInterface();
    return nullptr;
}

void TLumWebBrowserPlatformServicesList::RemoveByGUID(const String& AGUID)
{
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
        if ((*it)->GetGUID() == AGUID) {
            // std::next(it).base() turns the reverse iterator into the forward iterator of the
            // same element.
            FItems.erase(std::next(it).base());
            return;
        }
}

// ---- registry ----

QT_PUBLISHED(TLumWebBrowserPlatformServices)

TLumWebBrowserPlatformServices* TLumWebBrowserPlatformServices::Current()
{
    if (!g_registry && !g_finalized)
        g_registry = new TLumWebBrowserPlatformServices;
    return g_registry;
}

void TLumWebBrowserPlatformServices::Finalize()
{
    // Set before deleting, so a Current call made during teardown gets null rather than a new
    // registry.
    g_finalized = true;
    // Take it out first: releasing a service may ask for the registry.
    delete std::exchange(g_registry, nullptr);
}

void TLumWebBrowserPlatformServices::Reopen() { g_finalized = false; }

void TLumWebBrowserPlatformServices::AddPlatformService(const TGUID& AServiceGUID, const TComPtr<IInterface>& AService)
{
    const String key = LumGUIDToString(AServiceGUID);
    // A taken key blocks replacement; remove the old entry first to swap services.
    if (FServicesList.ContainsKey(key) || !Answers(AService.get(), AServiceGUID))
        return;
    FServicesList.Add(std::make_unique<TLumWebBrowserPlatformServicesService>(key, AService));
}

void TLumWebBrowserPlatformServices::RemovePlatformService(const TGUID& AServiceGUID)
{
    FServicesList.RemoveByGUID(LumGUIDToString(AServiceGUID));
}

TComPtr<IInterface> TLumWebBrowserPlatformServices::GetPlatformService(const TGUID& AServiceGUID)
{
    TComPtr<IInterface> service = FServicesList.GetValue(LumGUIDToString(AServiceGUID));
    // The stored service is returned only if it still answers the identity.
    return Answers(service.get(), AServiceGUID) ? service : nullptr;
}

bool TLumWebBrowserPlatformServices::SupportsPlatformService(const TGUID& AServiceGUID)
{
    // Checks key presence only, without querying; the two-argument overload also requires the
    // service to answer.
    return FServicesList.ContainsKey(LumGUIDToString(AServiceGUID));
}

bool TLumWebBrowserPlatformServices::SupportsPlatformService(const TGUID& AServiceGUID, TComPtr<IInterface>& AService)
{
    AService = GetPlatformService(AServiceGUID);
    return bool(AService);
}

TComPtr<ILumWebBrowserService> LumWebBrowserService()
{
    auto* services = TLumWebBrowserPlatformServices::Current();
    TComPtr<IInterface> service;
    if (!services || !services->SupportsPlatformService(ILumWebBrowserService::IID, service))
        return nullptr;
    // The result carries its own reference, separate from the registry's.
    return LumQueryInterface<ILumWebBrowserService>(service.get());
}
