#include "EngineTestSupport.h"

#include <tremor/ivorbisfile.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "BareMadDecoder.h"
#include "platform/files.h"
#include "platform/sync.h"
#include "platform/wave.h"

namespace fs = std::filesystem;

TempDevice::TempDevice() {
    static int counter = 0;
    std::random_device rd;
    root_ = fs::temp_directory_path() /
            ("tovrel-engine-" + std::to_string(rd()) + "-" + std::to_string(++counter));
    fs::create_directories(root_);
    files::SetDeviceRoot(root_);
}

TempDevice::~TempDevice() {
    std::error_code ec;
    fs::remove_all(root_, ec);
}

std::u16string TempDevice::Device(const std::string& name) {
    std::u16string path = u"\\";
    for (char c : name) path += static_cast<char16_t>(c);
    return path;
}

std::u16string TempDevice::Write(const std::string& name, const Bytes& bytes) const {
    WriteFile(Host(name), bytes);
    return Device(name);
}

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes TestSignal(int channels, int rate, double seconds, std::uint32_t seed) {
    std::mt19937 noise(seed);
    const int frames = static_cast<int>(seconds * rate);
    Bytes pcm;
    pcm.reserve(static_cast<std::size_t>(frames) * channels * 2);
    double phase = 0;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        phase += 2 * M_PI * (220.0 + 1800.0 * t / seconds) / rate;
        for (int c = 0; c < channels; ++c) {
            double v =
                0.7 * std::sin(phase * (c + 1)) + 0.05 * (static_cast<int>(noise() % 2001) - 1000) / 1000.0;
            int s = static_cast<int>(std::lround(v * 32767));
            s = std::max(-32768, std::min(32767, s));
            pcm.push_back(static_cast<std::uint8_t>(s & 0xFF));
            pcm.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
        }
    }
    return pcm;
}

namespace {
void Put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
}  // namespace

Bytes FmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
              std::uint16_t blockAlign, std::uint32_t avgBytes) {
    if (blockAlign == 0 && bits % 8 == 0) blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    if (avgBytes == 0) avgBytes = rate * blockAlign;
    Bytes b;
    Put16(b, tag);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, avgBytes);
    Put16(b, blockAlign);
    Put16(b, bits);
    return b;
}

Bytes RiffWave(const std::vector<Chunk>& chunks) {
    Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const Chunk& c : chunks) {
        b.insert(b.end(), c.id.begin(), c.id.end());
        Put32(b, c.declaredSize != 0xFFFFFFFFu ? c.declaredSize : static_cast<std::uint32_t>(c.body.size()));
        b.insert(b.end(), c.body.begin(), c.body.end());
        if (c.body.size() & 1) b.push_back(0);
    }
    const std::uint32_t riffSize = static_cast<std::uint32_t>(b.size() - 8);
    std::memcpy(&b[4], &riffSize, 4);
    return b;
}

Bytes PcmWav(int channels, int rate, int bits, const Bytes& data) {
    return RiffWave({{"fmt ", FmtBody(1, static_cast<std::uint16_t>(channels),
                                      static_cast<std::uint32_t>(rate), static_cast<std::uint16_t>(bits))},
                     {"data", data}});
}

bool RunTool(const std::string& commandLine) { return std::system(commandLine.c_str()) == 0; }

PlayedWav ReadPlayedWav(const fs::path& path) {
    Bytes b = ReadFile(path);
    PlayedWav w;
    if (b.size() < 44) return w;
    w.channels = b[22] | b[23] << 8;
    w.rate = static_cast<int>(b[24] | b[25] << 8 | b[26] << 16 | std::uint32_t(b[27]) << 24);
    w.bits = b[34] | b[35] << 8;
    std::size_t size = b[40] | b[41] << 8 | b[42] << 16 | std::size_t(b[43]) << 24;
    w.pcm.assign(b.begin() + 44, b.begin() + 44 + static_cast<std::ptrdiff_t>(std::min(size, b.size() - 44)));
    return w;
}

Bytes BareTremorDecode(const fs::path& path, std::int64_t seekSample) {
    Bytes out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return out;
    OggVorbis_File vf;
    if (ov_open(f, &vf, nullptr, 0) < 0) {
        std::fclose(f);
        return out;
    }
    if (seekSample >= 0 && ov_pcm_seek_page(&vf, seekSample) != 0) {
        ov_clear(&vf);
        return out;
    }
    char buffer[8192];
    for (;;) {
        long n = ov_read(&vf, buffer, sizeof buffer, nullptr);
        if (n <= 0) break;
        out.insert(out.end(), buffer, buffer + n);
    }
    ov_clear(&vf);
    return out;
}

namespace {
class VectorSink : public PcmSink {
public:
    void Write(const std::uint8_t* pcm, std::size_t bytes) override {
        data.insert(data.end(), pcm, pcm + bytes);
    }
    Bytes data;
};
}  // namespace

Bytes BareMp3Decode(const Bytes& stream, const std::int32_t residual[2]) {
    Bytes guarded = stream;
    guarded.resize(guarded.size() + 8, 0);
    std::int32_t r[2] = {residual[0], residual[1]};
    VectorSink sink;
    BareMadDecode(guarded, r, sink);
    return sink.data;
}

MessageLog::MessageLog() : window_(CreateMessageWindow(&MessageLog::Procedure, this)) {}

MessageLog::~MessageLog() {
    Pump();
    DestroyWindow(window_);
}

LRESULT MessageLog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == ENGINE_MSG_STATE || message == ENGINE_MSG_LEVELS) {
        static_cast<MessageLog*>(GetMessageWindowData(window))->entries.push_back({message, wParam, lParam});
    }
    return 0;
}

void MessageLog::Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.hwnd == nullptr && (msg.message == ENGINE_MSG_STATE || msg.message == ENGINE_MSG_LEVELS)) {
            ++strays;
            continue;
        }
        DispatchMessageW(&msg);
    }
}

bool MessageLog::WaitFor(const std::function<bool()>& pred, int timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        Pump();
        if (pred()) return true;
        if (static_cast<int>(GetTickCount() - start) > timeoutMs) return false;
        Sleep(1);
    }
}

bool MessageLog::WaitForStop(std::size_t from, int timeoutMs) {
    return WaitFor([&] { return CountState(PlayState::Stopped, from) > 0; }, timeoutMs);
}

std::size_t MessageLog::CountState(PlayState state, std::size_t from) const {
    std::size_t n = 0;
    for (std::size_t i = from; i < entries.size(); ++i) {
        if (entries[i].message == ENGINE_MSG_STATE && entries[i].wParam == static_cast<WPARAM>(state)) ++n;
    }
    return n;
}

void UseBackend(const std::string& spec) { ASSERT_TRUE(wave::SetBackend(spec)) << spec; }
