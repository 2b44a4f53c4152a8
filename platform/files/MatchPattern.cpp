#include "platform/files.h"
#include "platform/text.h"

namespace files {

bool MatchPattern(std::u16string_view pattern, std::u16string_view name) {
    // The device treats "*.*" as "every name", dot or not; "*" is every name anyway.
    if (pattern == u"*.*" || pattern == u"*") {
        return true;
    }
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starP = std::u16string_view::npos;
    std::size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == u'?' || text::FoldCase(pattern[p]) == text::FoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::u16string_view::npos) {
            // Let the last star take one more character and try again.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') {
        ++p;
    }
    return p == pattern.size();
}

}  // namespace files
