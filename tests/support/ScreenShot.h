// The device screen as the user sees it, read back from a BMP screenshot: reading many pixels
// through ui::ScreenPixel would grab the whole screen for each one. Header only, since the
// support library itself does not link the UI.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "ByteFiles.h"
#include "platform/ui.h"

namespace testsupport {

class ScreenShot {
public:
    ScreenShot() {
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("screen_shot_" + std::to_string(getpid()) + ".bmp");
        if (!ui::SaveScreenshot(file.c_str())) return;
        bytes_ = ReadFile(file);
        std::filesystem::remove(file);
        if (bytes_.size() < 54) return;
        offset_ = ReadLe32(&bytes_[10]);
        width_ = static_cast<int>(ReadLe32(&bytes_[18]));
        const auto rawHeight = static_cast<std::int32_t>(ReadLe32(&bytes_[22]));
        topDown_ = rawHeight < 0;
        height_ = topDown_ ? -rawHeight : rawHeight;
        bytesPerPixel_ = ReadLe16(&bytes_[28]) / 8;
        stride_ = (width_ * bytesPerPixel_ + 3) / 4 * 4;
    }
    int Width() const { return width_; }
    int Height() const { return height_; }
    COLORREF At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_ || bytesPerPixel_ < 3) return CLR_INVALID;
        const std::size_t row = static_cast<std::size_t>(topDown_ ? y : height_ - 1 - y);
        const std::uint8_t* p = &bytes_[offset_ + row * static_cast<std::size_t>(stride_) +
                                        static_cast<std::size_t>(x * bytesPerPixel_)];
        return RGB(p[2], p[1], p[0]);
    }

private:
    Bytes bytes_;
    std::size_t offset_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool topDown_ = false;
    int bytesPerPixel_ = 0;
    int stride_ = 0;
};

}  // namespace testsupport
