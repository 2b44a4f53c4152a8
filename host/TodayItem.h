// One item on the home screen: its library (loaded with dlopen, closed when the item goes),
// its record and its window.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "Automation.h"
#include "platform/today.h"

namespace host {

class TodayItem {
public:
    ~TodayItem();
    TodayItem(const TodayItem&) = delete;
    TodayItem& operator=(const TodayItem&) = delete;

    // Loads the library and calls its InitializeCustomItem with a fresh record and `parent`.
    // On failure returns null and says why in `error`.
    static std::unique_ptr<TodayItem> Load(const std::string& name, const std::filesystem::path& library,
                                           const std::u16string& registeredPath, HWND parent,
                                           std::string& error);

    const std::string& Name() const { return name_; }
    HWND Window() const { return record_.hwndCustom; }
    TODAYLISTITEM& Record() { return record_; }
    // The library's automation functions; none when it offers none of this host's version.
    const Automation& GetAutomation() const { return automation_; }

    // Destroys the window (the item hears WM_DESTROY) before the library is closed.
    void DestroyWindowNow();

private:
    TodayItem() = default;

    std::string name_;
    void* library_ = nullptr;
    TODAYLISTITEM record_{};
    Automation automation_;
};

}  // namespace host
