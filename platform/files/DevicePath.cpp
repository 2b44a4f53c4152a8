#include "files/DevicePath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <unordered_map>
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

// A folder's host path, as resolved for its device spelling; `found` false when a component
// was missing (nothing below it exists either). In a batch, `fd` reaches the folder (O_PATH),
// so that names in it are looked up one component deep.
struct ResolvedFolder {
    std::filesystem::path host;
    bool found = true;
    int fd = AT_FDCWD;
};

// The answers of this thread's current FolderLookupBatch, keyed by the folder's device
// components joined with backslashes, as spelled (another spelling is looked up again).
class BatchAnswers {
public:
    BatchAnswers() = default;
    BatchAnswers(const BatchAnswers&) = delete;
    BatchAnswers& operator=(const BatchAnswers&) = delete;
    ~BatchAnswers() {
        for (const auto& [key, folder] : folders_) {
            if (folder.fd >= 0) ::close(folder.fd);
        }
    }
    const ResolvedFolder* Find(const std::u16string& key) const {
        const auto known = folders_.find(key);
        return known == folders_.end() ? nullptr : &known->second;
    }
    const ResolvedFolder& Add(std::u16string key, ResolvedFolder folder) {
        if (folder.found) {
            const int fd = ::open(folder.host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (fd >= 0) folder.fd = fd;
        }
        return folders_.emplace(std::move(key), std::move(folder)).first->second;
    }

private:
    std::unordered_map<std::u16string, ResolvedFolder> folders_;
};

thread_local std::unique_ptr<BatchAnswers> t_batch;

// The host name of one component below `folder`: its exact spelling when that exists, else an
// entry that differs only in case. found turns false when neither exists (and stays false: below
// a missing component nothing is looked at).
// With `leaf`, the exact spelling is probed following a link; *leafValid tells whether *leaf
// then holds the entry's stat (false when another spelling or nothing was found).
std::string Descend(const ResolvedFolder& folder, std::u16string_view part, bool& found,
                    struct stat* leaf = nullptr, bool* leafValid = nullptr) {
    std::string name = text::Utf16ToUtf8(part);
    if (!found) return name;
    struct stat own {};
    struct stat* info = leaf ? leaf : &own;
    const int flags = leaf ? 0 : AT_SYMLINK_NOFOLLOW;
    const bool exact = folder.fd >= 0 ? fstatat(folder.fd, name.c_str(), info, flags) == 0
                                      : fstatat(AT_FDCWD, (folder.host / name).c_str(), info, flags) == 0;
    if (leafValid) *leafValid = exact;
    if (!exact) {
        std::string other = FindNoCase(folder.host, part);
        if (other.empty()) {
            found = false;
        } else {
            name = std::move(other);
        }
    }
    return name;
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

HostFile ResolveHostFile(std::u16string_view devicePath, bool wantPath, struct stat* leaf) {
    const std::vector<std::u16string_view> parts = Components(devicePath);
    HostFile file;
    if (parts.empty()) {
        file.path = ::files::DeviceRoot();
        file.name = file.path.native();
        return file;
    }
    ResolvedFolder resolved{::files::DeviceRoot(), true};
    const auto descendAll = [&](std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) resolved.host /= Descend(resolved, parts[i], resolved.found);
    };
    if (!t_batch) {
        descendAll(parts.size());
        file.name = resolved.host.native();
        file.path = std::move(resolved.host);
        return file;
    }
    // The folder part's answer from earlier in the batch, or resolved now and kept.
    std::u16string key;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (i > 0) key += u'\\';
        key += parts[i];
    }
    const ResolvedFolder* folder = t_batch->Find(key);
    if (folder == nullptr) {
        descendAll(parts.size() - 1);
        folder = &t_batch->Add(std::move(key), std::move(resolved));
    }
    bool found = folder->found;
    std::string name = Descend(*folder, parts.back(), found, leaf, &file.leafKnown);
    if (wantPath || folder->fd < 0) file.path = folder->host / name;
    if (folder->fd >= 0) {
        file.folderFd = folder->fd;
        file.name = std::move(name);
    } else {
        file.name = file.path.native();
    }
    return file;
}

}  // namespace platform::files

namespace files {

std::filesystem::path ToHostPath(std::u16string_view devicePath) {
    return platform::files::ResolveHostFile(devicePath).path;
}

FolderLookupBatch::FolderLookupBatch() : outermost_(!t_batch) {
    if (outermost_) t_batch = std::make_unique<BatchAnswers>();
}

FolderLookupBatch::~FolderLookupBatch() {
    if (outermost_) t_batch.reset();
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
