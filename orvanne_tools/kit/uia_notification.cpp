#include "uia_notification.h"

#include <QString>
#include <QWidget>

#include <iterator>

#include <windows.h>
#include <oleauto.h>
#include <unknwn.h>

namespace {

// UI Automation's NotificationKind_ActionCompleted and
// NotificationProcessing_ImportantMostRecent, which MinGW-w64's headers of
// Debian 12 do not have.
constexpr int ACTION_COMPLETED = 2;
constexpr int IMPORTANT_MOST_RECENT = 1;

// The notification's activity: a newer calculation's sentence replaces one that
// is still waiting.
constexpr wchar_t ACTIVITY[] = L"example.orvanne.OrvanneTools.resultat";

using HostProviderFromHwnd = HRESULT(WINAPI *)(HWND, IUnknown **);
using RaiseNotificationEvent = HRESULT(WINAPI *)(IUnknown *, int, int, BSTR, BSTR);

// UIAutomationCore's two functions, looked up once: the notification is
// Windows 10 1709's, and MinGW-w64 has no import library for it.
struct Functions
{
    HostProviderFromHwnd host_provider = nullptr;
    RaiseNotificationEvent raise = nullptr;
};

const Functions &functions()
{
    static const Functions found = [] {
        Functions result;
        if (HMODULE core = LoadLibraryExW(L"UIAutomationCore.dll", nullptr,
                                          LOAD_LIBRARY_SEARCH_SYSTEM32)) {
            result.host_provider = reinterpret_cast<HostProviderFromHwnd>(
                reinterpret_cast<void *>(GetProcAddress(core, "UiaHostProviderFromHwnd")));
            result.raise = reinterpret_cast<RaiseNotificationEvent>(
                reinterpret_cast<void *>(GetProcAddress(core, "UiaRaiseNotificationEvent")));
        }
        return result;
    }();
    return found;
}

// A BSTR for the call, freed at the end of the scope.
class Bstr
{
public:
    explicit Bstr(const wchar_t *text, UINT length)
        : text_(SysAllocStringLen(text, length))
    { }
    Bstr(const Bstr &) = delete;
    Bstr &operator=(const Bstr &) = delete;
    ~Bstr() { SysFreeString(text_); }
    BSTR get() const { return text_; }

private:
    BSTR text_;
};

}  // namespace

bool raise_uia_notification(QWidget *window, const QString &sentence)
{
    const Functions &uia = functions();
    if (uia.host_provider == nullptr || uia.raise == nullptr || window == nullptr)
        return false;
    const auto handle = reinterpret_cast<HWND>(window->window()->winId());
    IUnknown *provider = nullptr;
    if (handle == nullptr || FAILED(uia.host_provider(handle, &provider)) || provider == nullptr)
        return false;
    const Bstr text(reinterpret_cast<const wchar_t *>(sentence.utf16()), UINT(sentence.size()));
    const Bstr activity(ACTIVITY, UINT(std::size(ACTIVITY) - 1));
    const HRESULT raised = uia.raise(provider, ACTION_COMPLETED, IMPORTANT_MOST_RECENT, text.get(),
                                     activity.get());
    provider->Release();
    return SUCCEEDED(raised);
}
