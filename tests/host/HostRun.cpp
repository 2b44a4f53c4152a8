/*
 * Runs the host executable as a shell command inside a fresh /tmp folder that holds the device
 * root, the script and the captured output and error files. Run writes the script, quotes every
 * argument, executes the command and then loads both captured files into members. Pixel decodes
 * one pixel of a BMP screenshot written to the same folder. The destructor removes the folder
 * unless TOVREL_KEEP_HOST_RUNS is set.
 */
#include "HostRun.h"

#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Wraps s in single quotes for the shell. Each embedded quote closes the quoting, adds an escaped
// quote and reopens it, so it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

}  // namespace

HostRun::HostRun() {
    // mkdtemp replaces the X characters in place, so the pattern must be a writable array rather
    // than a string literal.
    char pattern[] = "/tmp/tovrel-host-XXXXXX";
    dir_ = mkdtemp(pattern);
    root_ = dir_ / "root";
    fs::create_directories(root_);
}

HostRun::~HostRun() {
    std::error_code ec;
    if (std::getenv("TOVREL_KEEP_HOST_RUNS") == nullptr) {
        fs::remove_all(dir_, ec);
    }
}

int HostRun::Run(const std::vector<std::string>& args, const std::string& script) {
    std::ofstream(dir_ / "script.txt") << script;
    std::string command = "cd " + Quote(dir_.string()) + " && " + Quote(TOVREL_HOST_EXE) +
                          " --headless --audio null --device-root " + Quote(root_.string());
    bool playerDir = false;
    for (const std::string& a : args) {
        playerDir = playerDir || a == "--player-dir";
        command += " " + Quote(a);
    }
    if (!playerDir) {
        command += " --player-dir " + Quote((root_ / "Player").string());
    }
    // These file names are relative, which works because the command begins by changing into the
    // run folder.
    command += " --script script.txt > output.txt 2> errors.txt";
    const int status = std::system(command.c_str());
    std::ifstream in(dir_ / "errors.txt");
    std::ostringstream text;
    text << in.rdbuf();
    errors_ = text.str();
    std::ifstream out(dir_ / "output.txt");
    std::ostringstream outText;
    outText << out.rdbuf();
    output_ = outText.str();
    // A host ended by a signal gives -1 instead of an exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

COLORREF HostRun::Pixel(const std::string& shot, int x, int y) const {
    // The host writes uncompressed 24- or 32-bit BMP files; read the one pixel directly.
    std::ifstream in(dir_ / shot, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&](std::size_t at) {
        return at + 4 <= bytes.size()
                   ? static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]) |
                                                static_cast<unsigned char>(bytes[at + 1]) << 8 |
                                                static_cast<unsigned char>(bytes[at + 2]) << 16 |
                                                static_cast<unsigned char>(bytes[at + 3]) << 24)
                   : 0u;
    };
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
        return CLR_INVALID;
    }
    const std::uint32_t offset = u32(10);
    const auto width = static_cast<std::int32_t>(u32(18));
    const auto height = static_cast<std::int32_t>(u32(22));
    const int bits = static_cast<unsigned char>(bytes[28]) | static_cast<unsigned char>(bytes[29]) << 8;
    if ((bits != 24 && bits != 32) || x < 0 || y < 0 || x >= width || y >= std::abs(height)) {
        return CLR_INVALID;
    }
    // Rows are padded to a multiple of four bytes: a 5-pixel 24-bit row has 15 bytes and is
    // rounded up to 16.
    const std::size_t stride =
        (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits / 8) + 3) & ~std::size_t{3};
    // A positive header height means the rows are stored bottom-up, so y 0 is the last stored row.
    const int row = height > 0 ? height - 1 - y : y;
    const std::size_t at = offset + static_cast<std::size_t>(row) * stride +
                           static_cast<std::size_t>(x) * static_cast<std::size_t>(bits / 8);
    if (at + 3 > bytes.size()) {
        return CLR_INVALID;
    }
    // BMP pixels are stored blue, green, red, which is why the byte order is reversed here.
    return RGB(static_cast<unsigned char>(bytes[at + 2]), static_cast<unsigned char>(bytes[at + 1]),
               static_cast<unsigned char>(bytes[at]));
}

bool IsWatermark(COLORREF c) {
    // The host's watermark: blue 246..250, red and green in its light gradient.
    return c != CLR_INVALID && GetBValue(c) >= 246 && GetBValue(c) <= 250 && GetRValue(c) >= 190 &&
           GetGValue(c) >= 210;
}
