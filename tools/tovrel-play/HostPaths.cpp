#include "HostPaths.h"

#include "platform/files.h"
#include "platform/text.h"

void UseHostRootAsDevice() { files::SetDeviceRoot("/"); }

std::u16string ToDevice(const std::filesystem::path& hostPath) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(hostPath, error);
    if (error) absolute = hostPath;
    std::u16string device;
    if (files::ToDevicePath(absolute, device)) return device;
    // Outside the root cannot happen with "/" as the root; fall back to a plain conversion.
    device = text::Utf8ToUtf16(absolute.generic_string());
    for (char16_t& c : device) {
        if (c == u'/') c = u'\\';
    }
    return device;
}
