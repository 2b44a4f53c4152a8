/*
 * Makes given paths absolute and hands a list of locations to the item's open function. The item's
 * report lines go to standard error, or into the caller's vector passed through as the report's
 * context.
 */
#include "OpenLocations.h"

#include <cstdio>

namespace host {

std::vector<std::string> AbsoluteLocations(const std::vector<std::string>& given,
                                           const std::filesystem::path& base) {
    std::vector<std::string> out;
    for (const std::string& location : given) {
        const std::size_t scheme = location.find("://");
        if (scheme != std::string::npos && scheme > 1 &&
            location.find_first_of("/\\") == scheme + 1) {  // "file://...", not "a/b://c"
            out.push_back(location);
        } else if (!location.empty()) {
            // An absolute location replaces base in the join, so "/music/a.mp3" stays as it is,
            // only normalized; empty strings are dropped.
            out.push_back((base / location).lexically_normal().string());
        }
    }
    return out;
}

int OpenInItem(TodayItem& item, const std::vector<std::string>& locations,
               std::vector<std::string>* problems) {
    const Automation& automation = item.GetAutomation();
    if (automation.open == nullptr || !IsWindow(item.Window())) {
        const std::string line = "the item " + item.Name() + " takes no songs from outside";
        if (problems != nullptr) {
            problems->push_back(line);
        } else {
            std::fprintf(stderr, "tovrel-today: %s\n", line.c_str());
        }
        return -1;
    }
    // The pointers point into `locations`, which outlives the open call below.
    std::vector<const char*> pointers;
    pointers.reserve(locations.size());
    for (const std::string& location : locations) {
        pointers.push_back(location.c_str());
    }
    // A lambda without captures converts to a plain function pointer; the item passes `problems`
    // back as context, so a null one sends lines to standard error.
    const TodayItemReport report = [](void* context, const char* line) {
        if (context != nullptr) {
            static_cast<std::vector<std::string>*>(context)->push_back(line);
        } else {
            std::fprintf(stderr, "tovrel-today: %s\n", line);
        }
    };
    return automation.open(item.Window(), pointers.data(), static_cast<int>(pointers.size()), report,
                           problems);
}

}  // namespace host
