/*
 * Loads an item library, has it create its window from a filled-in record, and tears both down in
 * reverse order. Load returns null on each failure, and the unique_ptr's destructor then closes
 * any library that was already opened.
 */
#include "TodayItem.h"

#include <dlfcn.h>

#include <cstdio>

#include "platform/text.h"

namespace host {

TodayItem::~TodayItem() {
    // The window goes first, so the item's code is still loaded while it handles WM_DESTROY.
    DestroyWindowNow();
    if (library_ != nullptr) {
        dlclose(library_);
    }
}

void TodayItem::DestroyWindowNow() {
    if (record_.hwndCustom != nullptr && IsWindow(record_.hwndCustom)) {
        DestroyWindow(record_.hwndCustom);
    }
    // Clearing the handle makes a later call, such as the destructor's after an explicit one, do
    // nothing.
    record_.hwndCustom = nullptr;
}

std::unique_ptr<TodayItem> TodayItem::Load(const std::string& name, const std::filesystem::path& library,
                                           const std::u16string& registeredPath, HWND parent,
                                           std::string& error) {
    std::unique_ptr<TodayItem> item(new TodayItem);
    item->name_ = name;
    item->library_ = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (item->library_ == nullptr) {
        const char* why = dlerror();
        error = "cannot load " + library.string() + ": " + (why != nullptr ? why : "unknown error");
        return nullptr;
    }
    auto initialize =
        reinterpret_cast<InitializeCustomItemFunction>(dlsym(item->library_, "InitializeCustomItem"));
    if (initialize == nullptr) {
        error = library.string() + " has no InitializeCustomItem";
        return nullptr;
    }
    TODAYLISTITEM& record = item->record_;
    text::Copy(record.szName, std::size(record.szName), text::Utf8ToUtf16(name));
    text::Copy(record.szDLLPath, std::size(record.szDLLPath), registeredPath);
    record.type = tlitCustom;
    record.fEnabled = TRUE;
    // The record's hinstDLL holds the dlopen handle.
    record.hinstDLL = item->library_;
    HWND window = initialize(&record, parent);
    if (window == nullptr || !IsWindow(window)) {
        error = "InitializeCustomItem of " + library.string() + " returned no window";
        return nullptr;
    }
    // The handle is stored after the call, whatever the item wrote into hwndCustom, so Window()
    // returns what InitializeCustomItem returned.
    record.hwndCustom = window;
    std::string problem;
    // A problem finding the automation functions is printed, but it does not fail the load.
    item->automation_ = FindAutomation(item->library_, problem);
    if (!problem.empty()) {
        std::fprintf(stderr, "tovrel-today: item %s: %s\n", name.c_str(), problem.c_str());
    }
    return item;
}

}  // namespace host
