// A UI Automation client that reads a window as Narrator or NVDA read it: the
// elements with their control types, names and values, the keyboard focus, and
// the events a screen reader speaks from. A script drives it through its
// standard input, one command a line, while it presses real keys in the window;
// each answer ends with a line holding a single ".":
//   window <title>   finds the top-level window of that title (waits 30 s) and
//                    listens to its events
//   tree             every element under the window, one a line:
//                    control type <TAB> name <TAB> value <TAB> focus
//   focus            the elements that have the keyboard focus ("has-focus" and
//                    the element), then the one GetFocusedElement gives
//                    ("focused-element")
//   events           the events received since the last "events": focus
//                    changes ("focus" and the element), notifications
//   text-end <name>  the word and the line at the end of the text of the edit of
//                    that name, through the Text pattern
//   quit
// Elements are read as screen readers read them, through a cache request: their
// properties come in one round trip (Wine 10 answers no property asked one at a
// time). The value column is the Value pattern's value, or "range:" and the
// RangeValue pattern's value, or "-" when the element has neither. Names and
// values are UTF-8, tabs and line breaks in them shown as spaces. A command that
// takes more than 120 seconds (a program that no longer answers; the variable
// ORVANNE_UIA_PATIENCE sets other seconds) ends the client with "HANG <command>"
// and status 3. Wine 10 reads the whole tree of Qt 6.8.2's window in tens of
// seconds on a loaded machine (uia_test.py prints each time).
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <ole2.h>
#include <oleauto.h>
// Defines the interfaces' identifiers here: MinGW-w64 has no import library for them.
#include <initguid.h>
#include <uiautomationclient.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::string utf8(const wchar_t *text, size_t length)
{
    if (text == nullptr || length == 0)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, int(length), nullptr, 0, nullptr, nullptr);
    std::string result(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, int(length), result.data(), size, nullptr, nullptr);
    for (char &c : result)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return result;
}

std::wstring wide(const std::string &text)
{
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring result(size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), result.data(), size);
    return result;
}

// Takes a BSTR the callee allocated, and frees it.
std::string take(BSTR text)
{
    std::string result = utf8(text, text != nullptr ? SysStringLen(text) : 0);
    SysFreeString(text);
    return result;
}

// A COM reference, released at the end of its scope.
template <typename T>
class Ref
{
public:
    Ref() = default;
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;
    ~Ref() { reset(); }
    T **put()
    {
        reset();
        return &pointer_;
    }
    void **put_void() { return reinterpret_cast<void **>(put()); }
    T *operator->() const { return pointer_; }
    T *get() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    void reset()
    {
        if (pointer_ != nullptr)
            pointer_->Release();
        pointer_ = nullptr;
    }

private:
    T *pointer_ = nullptr;
};

void answer(const std::string &line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

// The notification handler of Windows 10's UI Automation, which the headers of
// Debian 12's MinGW-w64 and Wine do not all declare.
MIDL_INTERFACE("C7CB2637-E6C2-4D0C-85DE-4948C02175C7")
NotificationHandler : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE HandleNotificationEvent(
        IUIAutomationElement *sender, int kind, int processing, BSTR display, BSTR activity) = 0;
};
const IID IID_NotificationHandler = {0xc7cb2637, 0xe6c2, 0x4d0c,
                                     {0x85, 0xde, 0x49, 0x48, 0xc0, 0x21, 0x75, 0xc7}};

// What the cache request brings of each element.
constexpr PROPERTYID CACHED[] = {UIA_ControlTypePropertyId, UIA_NamePropertyId,
                                 UIA_ValueValuePropertyId, UIA_RangeValueValuePropertyId,
                                 UIA_HasKeyboardFocusPropertyId};

// One element as its cached properties describe it: type, name, value, focus.
std::string describe(IUIAutomationElement *element)
{
    const auto cached = [element](PROPERTYID id) {
        VARIANT value;
        VariantInit(&value);
        if (FAILED(element->GetCachedPropertyValueEx(id, TRUE, &value)))
            value.vt = VT_EMPTY;
        return value;
    };
    VARIANT type = cached(UIA_ControlTypePropertyId);
    VARIANT name = cached(UIA_NamePropertyId);
    VARIANT text_value = cached(UIA_ValueValuePropertyId);
    VARIANT range = cached(UIA_RangeValueValuePropertyId);
    VARIANT focus = cached(UIA_HasKeyboardFocusPropertyId);
    std::string value = "-";
    if (text_value.vt == VT_BSTR)
        value = utf8(text_value.bstrVal, SysStringLen(text_value.bstrVal));
    else if (range.vt == VT_R8)
        value = "range:" + std::to_string(std::llround(range.dblVal));
    std::string line = std::to_string(type.vt == VT_I4 ? type.lVal : 0) + '\t'
        + (name.vt == VT_BSTR ? utf8(name.bstrVal, SysStringLen(name.bstrVal)) : "") + '\t'
        + value + '\t' + (focus.vt == VT_BOOL && focus.boolVal ? "focused" : "-");
    for (VARIANT *held : {&type, &name, &text_value, &range, &focus})
        VariantClear(held);
    return line;
}

// The events received, kept until "events" reads them.
class EventLog
{
public:
    void add(std::string line)
    {
        const std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    std::vector<std::string> take_all()
    {
        const std::lock_guard lock(mutex_);
        return std::exchange(lines_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

EventLog event_log;

// The handler of focus changes and notifications, called on UI Automation's own
// threads. Its elements come with the cache request it was added with.
class Listener : public IUIAutomationFocusChangedEventHandler, public NotificationHandler
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override
    {
        if (iid == IID_IUnknown || iid == IID_IUIAutomationFocusChangedEventHandler)
            *object = static_cast<IUIAutomationFocusChangedEventHandler *>(this);
        else if (iid == IID_NotificationHandler)
            *object = static_cast<NotificationHandler *>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    // One object for the client's whole life.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE HandleFocusChangedEvent(IUIAutomationElement *sender) override
    {
        event_log.add("focus\t" + describe(sender));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE HandleNotificationEvent(IUIAutomationElement *, int, int,
                                                      BSTR display, BSTR) override
    {
        event_log.add("notification\t"
                      + utf8(display, display != nullptr ? SysStringLen(display) : 0));
        return S_OK;
    }
};

Listener listener;

// Ends the process when a command takes longer than its time.
class Watchdog
{
public:
    Watchdog()
        : thread_([this] { watch(); })
    { }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;
    ~Watchdog()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    void arm(const std::string &command)
    {
        const std::lock_guard lock(mutex_);
        command_ = command;
        deadline_ = std::chrono::steady_clock::now() + patience();
        armed_ = true;
        changed_.notify_all();
    }
    void disarm()
    {
        const std::lock_guard lock(mutex_);
        armed_ = false;
    }

private:
    static std::chrono::seconds patience()
    {
        const char *given = std::getenv("ORVANNE_UIA_PATIENCE");
        const int seconds = given ? std::atoi(given) : 0;
        return std::chrono::seconds(seconds > 0 ? seconds : 120);
    }
    void watch()
    {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (!armed_) {
                changed_.wait(lock);
                continue;
            }
            if (changed_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_) {
                answer("HANG " + command_);
                std::fflush(stdout);
                ExitProcess(3);
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::string command_;
    std::chrono::steady_clock::time_point deadline_;
    bool armed_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

class Reader
{
public:
    bool start()
    {
        // Windows 8's object where there is one: the later versions of the
        // interface (Windows 10's notifications) come only with it.
        if (FAILED(CoCreateInstance(CLSID_CUIAutomation8, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IUIAutomation, automation_.put_void()))
            && FAILED(CoCreateInstance(CLSID_CUIAutomation, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IUIAutomation, automation_.put_void())))
            return false;
        if (FAILED(automation_->CreateCacheRequest(request_.put())) || !request_)
            return false;
        for (const PROPERTYID id : CACHED)
            request_->AddProperty(id);
        return SUCCEEDED(automation_->CreateTrueCondition(everything_.put())) && everything_;
    }

    void window(const std::string &title)
    {
        HWND handle = nullptr;
        for (int tries = 0; tries < 100 && handle == nullptr; ++tries) {
            handle = FindWindowW(nullptr, wide(title).c_str());
            if (handle == nullptr)
                Sleep(300);
        }
        root_.reset();
        if (handle == nullptr || FAILED(automation_->ElementFromHandle(handle, root_.put()))
            || !root_)
            return answer("error no window");
        if (!listening_) {
            listening_ = true;
            automation_->AddFocusChangedEventHandler(request_.get(), &listener);
            // Wine 10 has the interface, but no notification handlers.
            Ref<IUIAutomation5> automation5;
            if (SUCCEEDED(automation_->QueryInterface(IID_IUIAutomation5, automation5.put_void())))
                notifications_ = SUCCEEDED(automation5->AddNotificationEventHandler(
                    root_.get(), TreeScope_Subtree, request_.get(),
                    reinterpret_cast<IUIAutomationNotificationEventHandler *>(
                        static_cast<NotificationHandler *>(&listener))));
        }
        answer(std::string("window ") + (notifications_ ? "notifications" : "no-notifications"));
    }

    void tree()
    {
        each([](IUIAutomationElement *element) { answer(describe(element)); });
    }

    void focus()
    {
        each([](IUIAutomationElement *element) {
            const std::string line = describe(element);
            if (line.ends_with("\tfocused"))
                answer("has-focus\t" + line);
        });
        Ref<IUIAutomationElement> focused;
        if (SUCCEEDED(automation_->GetFocusedElementBuildCache(request_.get(), focused.put()))
            && focused)
            answer("focused-element\t" + describe(focused.get()));
    }

    void events()
    {
        for (const std::string &line : event_log.take_all())
            answer(line);
    }

    // The word and the line at the end of the named edit's text: where a screen
    // reader reading by word or by line comes to after the last character.
    void text_end(const std::string &name)
    {
        Ref<IUIAutomationElement> edit;
        each([&](IUIAutomationElement *element) {
            if (!edit && describe(element).starts_with(std::to_string(UIA_EditControlTypeId) + '\t'
                                                       + name + '\t')) {
                element->AddRef();
                *edit.put() = element;
            }
        });
        if (!edit)
            return answer("error no edit");
        Ref<IUIAutomationTextPattern> text;
        const HRESULT found = edit->GetCurrentPatternAs(
            UIA_TextPatternId, IID_IUIAutomationTextPattern, text.put_void());
        if (FAILED(found) || !text)
            return answer("error no text pattern " + std::to_string(static_cast<unsigned long>(found)));
        for (const auto &[unit, label] : {std::pair {TextUnit_Word, "word"},
                                          std::pair {TextUnit_Line, "line"}}) {
            Ref<IUIAutomationTextRange> range;
            if (FAILED(text->get_DocumentRange(range.put())) || !range) {
                answer(std::string(label) + "\terror no range");
                continue;
            }
            // Collapsed at the end, then widened to the unit that holds it.
            range->MoveEndpointByRange(TextPatternRangeEndpoint_Start, range.get(),
                                       TextPatternRangeEndpoint_End);
            range->ExpandToEnclosingUnit(unit);
            BSTR found_text = nullptr;
            answer(std::string(label) + '\t'
                   + (SUCCEEDED(range->GetText(-1, &found_text)) ? take(found_text) : "error"));
        }
    }

private:
    // Each element under the window, with its cached properties.
    void each(const std::function<void(IUIAutomationElement *)> &visit)
    {
        if (!root_)
            return answer("error no window");
        Ref<IUIAutomationElementArray> found;
        if (FAILED(root_->FindAllBuildCache(TreeScope_Descendants, everything_.get(),
                                            request_.get(), found.put())))
            return answer("error FindAll");
        int length = 0;
        if (found)
            found->get_Length(&length);
        for (int i = 0; i < length; ++i) {
            Ref<IUIAutomationElement> element;
            if (SUCCEEDED(found->GetElement(i, element.put())) && element)
                visit(element.get());
        }
    }

    Ref<IUIAutomation> automation_;
    Ref<IUIAutomationCacheRequest> request_;
    Ref<IUIAutomationCondition> everything_;
    Ref<IUIAutomationElement> root_;
    bool listening_ = false;
    bool notifications_ = false;
};

}  // namespace

int main()
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    Reader reader;
    if (!reader.start()) {
        answer("error no UI Automation client");
        answer(".");
        return 2;
    }
    Watchdog watchdog;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t space = line.find(' ');
        const std::string command = line.substr(0, space);
        const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
        if (command == "quit")
            break;
        watchdog.arm(line);
        if (command == "window")
            reader.window(argument);
        else if (command == "tree")
            reader.tree();
        else if (command == "focus")
            reader.focus();
        else if (command == "events")
            reader.events();
        else if (command == "text-end")
            reader.text_end(argument);
        else
            answer("error unknown command");
        watchdog.disarm();
        answer(".");
        std::fflush(stdout);
    }
    return 0;
}
