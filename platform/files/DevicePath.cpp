#include "files/DevicePath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"

namespace {

bool IsSeparator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

// The components left after dropping "." and applying "..", never above the root.
std::vector<std::u16string_view> Components(std::u16string_view devicePath) {
    if (auto nul = devicePath.find(u'\0'); nul != std::u16string_view::npos) {
        devicePath = devicePath.substr(0, nul);
    }
    std::vector<std::u16string_view> parts;
    std::size_t pos = 0;
    while (pos <= devicePath.size()) {
        std::size_t end = pos;
        while (end < devicePath.size() && !IsSeparator(devicePath[end])) {
            ++end;
        }
        const auto part = devicePath.substr(pos, end - pos);
        if (part == u"..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    return parts;
}

// The entry of `folder` named `name` without regard to case, or an empty string.
std::string FindNoCase(const std::filesystem::path& folder, std::u16string_view name) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) {
        return {};
    }
    while (const dirent* entry = readdir(dir.get())) {
        if (text::CompareNoCase(text::Utf8ToUtf16(entry->d_name), name) == 0) {
            return entry->d_name;
        }
    }
    return {};
}

}  // namespace

namespace platform::files {

bool IsValidDevicePath(std::u16string_view devicePath) {
    for (char16_t unit : devicePath) {
        if (unit < 0x20 || unit == u'*' || unit == u'?' || unit == u'<' || unit == u'>' || unit == u'|' ||
            unit == u'"') {
            return false;
        }
    }
    return true;
}

bool IsRootPath(std::u16string_view devicePath) { return Components(devicePath).empty(); }

void SplitLastComponent(std::u16string_view devicePath, std::u16string_view& folder,
                        std::u16string_view& name) {
    std::size_t cut = devicePath.size();
    while (cut > 0 && !IsSeparator(devicePath[cut - 1])) {
        --cut;
    }
    folder = devicePath.substr(0, cut);
    name = devicePath.substr(cut);
}

}  // namespace platform::files

namespace files {

std::filesystem::path ToHostPath(std::u16string_view devicePath) {
    std::filesystem::path host = DeviceRoot();
    bool lookups = true;  // once a component is missing, nothing below it exists either
    for (const auto part : Components(devicePath)) {
        const std::string name = text::Utf16ToUtf8(part);
        std::filesystem::path next = host / name;
        struct stat info {};
        if (lookups && lstat(next.c_str(), &info) != 0) {
            const std::string other = FindNoCase(host, part);
            if (other.empty()) {
                lookups = false;
            } else {
                next = host / other;
            }
        }
        host = std::move(next);
    }
    return host;
}

bool ToDevicePath(const std::filesystem::path& hostPath, std::u16string& devicePath) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(hostPath, error);
    if (error) {
        return false;
    }
    absolute = absolute.lexically_normal();
    const std::filesystem::path root = DeviceRoot();
    auto a = absolute.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++a) {
        if (a == absolute.end() || *a != *r) {
            return false;
        }
    }
    std::u16string result;
    for (; a != absolute.end(); ++a) {
        if (a->empty()) {
            continue;  // the trailing "/" of a folder path
        }
        result += u'\\';
        result += text::Utf8ToUtf16(a->native());
    }
    devicePath = result.empty() ? std::u16string(u"\\") : std::move(result);
    return true;
}

}  // namespace files
