// The waveOut API over WaveDevice: handle look-up, argument checks and the one-opener rule.
#include <atomic>
#include <memory>
#include <mutex>

#include "platform/wave.h"
#include "platform/wave_seam.h"
#include "sound/BackendChoice.h"
#include "sound/PcmVolume.h"
#include "sound/WaveDevice.h"

using wave::WaveDevice;

namespace {

// The device open in this process, if any. g_lookup guards the pointer only (held for a copy);
// g_opening serialises opens so that two cannot both find the device free.
std::mutex g_lookup;
// The one open device; a handle is valid only while it equals this device's Handle(). Callers work
// on their own shared_ptr copy, so a close on another thread that clears this pointer does not
// destroy a device still in use.
std::shared_ptr<WaveDevice> g_device;
std::mutex g_opening;
// Guarded by g_opening.
wave::OpenFilter g_openFilter = nullptr;
// Null whenever g_openFilter is null, because SetOpenFilter drops the context along with the
// filter.
void* g_openFilterContext = nullptr;

// The copy is taken under g_lookup and keeps the device alive for the whole API call. A null
// handle never matches.
std::shared_ptr<WaveDevice> Find(HWAVEOUT handle) {
    std::lock_guard lock(g_lookup);
    if (g_device && g_device->Handle() == handle && handle) return g_device;
    return nullptr;
}

// Accepts PCM with 1 or 2 channels, 8, 16, 24 or 32 bits and 1000 to 384000 Hz, and requires
// nBlockAlign to be exactly one frame: stereo 16-bit needs 2 * 16 / 8 = 4.
bool PcmFormatSupported(const WAVEFORMATEX& f) {
    if (f.wFormatTag != WAVE_FORMAT_PCM) return false;
    if (f.nChannels != 1 && f.nChannels != 2) return false;
    if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16 && f.wBitsPerSample != 24 && f.wBitsPerSample != 32)
        return false;
    if (f.nSamplesPerSec < 1000 || f.nSamplesPerSec > 384000) return false;
    return f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

// A zero-length header may have a null data pointer; any other length needs one.
bool HeaderUsable(const WAVEHDR* header, UINT size) {
    return header && size >= sizeof(WAVEHDR) && (header->lpData || header->dwBufferLength == 0);
}

}  // namespace

UINT waveOutGetNumDevs() { return wave::HasDevice() ? 1 : 0; }

// The format is checked before the output pointer, so a WAVE_FORMAT_QUERY call may pass a null
// device and only learns whether the format would be accepted.
MMRESULT waveOutOpen(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags) {
    if (!format) return MMSYSERR_INVALPARAM;
    if (!wave::HasDevice()) return MMSYSERR_NODRIVER;
    if (deviceId != 0 && deviceId != WAVE_MAPPER) return MMSYSERR_BADDEVICEID;
    // Keeps only the callback-type bits of flags; a null callback and a function callback pass,
    // and any other kind gets MMSYSERR_NOTSUPPORTED.
    const DWORD callbackKind = flags & 0x00070000u;
    if (callbackKind != CALLBACK_NULL && callbackKind != CALLBACK_FUNCTION) return MMSYSERR_NOTSUPPORTED;
    if (!PcmFormatSupported(*format)) return WAVERR_BADFORMAT;
    if (flags & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;
    if (!device) return MMSYSERR_INVALPARAM;
    *device = nullptr;

    // Held until g_device is published, so two opens cannot both find the slot free; g_lookup is
    // taken only briefly, so calls on the open device keep working meanwhile.
    std::lock_guard opening(g_opening);
    if (g_openFilter) {
        // A refusal from the filter is returned to the caller unchanged.
        if (MMRESULT answer = g_openFilter(g_openFilterContext); answer != MMSYSERR_NOERROR) return answer;
    }
    {
        std::lock_guard lock(g_lookup);
        if (g_device) return MMSYSERR_ALLOCATED;
    }
    wave::PcmFormat pcm{format->nChannels, format->nSamplesPerSec, format->wBitsPerSample};
    wave::BackendOpen opened = wave::OpenChosenBackend(pcm);
    if (!opened.backend) return opened.result;
    auto proc = callbackKind == CALLBACK_FUNCTION ? reinterpret_cast<WAVEOUTPROC>(callback) : nullptr;
    std::shared_ptr<WaveDevice> opening_device;
    try {
        // Any exception while building the device is reported as MMSYSERR_NOMEM.
        opening_device = std::make_shared<WaveDevice>(pcm, std::move(opened.backend), proc, instance);
    } catch (...) {
        return MMSYSERR_NOMEM;
    }
    // A device whose thread cannot start is never published; its last reference goes when this
    // function returns.
    if (!opening_device->Start()) return MMSYSERR_NOMEM;
    {
        std::lock_guard lock(g_lookup);
        // Published only after Start succeeded, so Find never returns a device without its thread.
        g_device = opening_device;
    }
    *device = opening_device->Handle();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT handle) {
    auto device = Find(handle);
    if (!device) return MMSYSERR_INVALHANDLE;
    // WAVERR_STILLPLAYING leaves the device registered and its handle usable.
    MMRESULT result = device->Close();
    if (result == MMSYSERR_NOERROR) {
        std::lock_guard lock(g_lookup);
        // Clears only the device this call closed, not one that another open has published since.
        if (g_device == device) g_device.reset();
    }
    return result;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT size) {
    auto device = Find(handle);
    if (!device) return MMSYSERR_INVALHANDLE;
    if (!HeaderUsable(header, size)) return MMSYSERR_INVALPARAM;
    return device->Prepare(header);
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT size) {
    auto device = Find(handle);
    if (!device) return MMSYSERR_INVALHANDLE;
    // Unlike Prepare and Write, the data pointer is not checked here.
    if (!header || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    return device->Unprepare(header);
}

MMRESULT waveOutWrite(HWAVEOUT handle, WAVEHDR* header, UINT size) {
    auto device = Find(handle);
    if (!device) return MMSYSERR_INVALHANDLE;
    if (!HeaderUsable(header, size)) return MMSYSERR_INVALPARAM;
    return device->Write(header);
}

MMRESULT waveOutPause(HWAVEOUT handle) {
    auto device = Find(handle);
    if (!device) return MMSYSERR_INVALHANDLE;
    device->Pause();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutRestart(HWAVEOUT handle) {
    auto device = Find(handle);
    if (!device) return MMSYSERR_INVALHANDLE;
    device->Restart();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT handle) {
    auto device = Find(handle);
    if (!device) return MMSYSERR_INVALHANDLE;
    return device->Reset();
}

MMRESULT waveOutGetPosition(HWAVEOUT handle, MMTIME* time, UINT size) {
    auto device = Find(handle);
    if (!device) return MMSYSERR_INVALHANDLE;
    if (!time || size < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
    std::uint64_t frames = device->PlayedFrames();
    if (time->wType == TIME_BYTES) {
        // Bytes are frames times the frame size, cut to 32 bits: 100000 frames of 16-bit stereo
        // give 400000.
        time->u.cb = static_cast<DWORD>(frames * device->Format().FrameBytes());
    } else {
        // Any other requested type is answered in samples, and wType is rewritten so the caller
        // sees which unit it got.
        time->wType = TIME_SAMPLES;
        time->u.sample = static_cast<DWORD>(frames);  // wraps like the device's 32-bit count
    }
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutSetVolume(HWAVEOUT handle, DWORD volume) {
    // A null handle is allowed and sets the process-wide volume with no device open; only the low
    // 16 bits are kept.
    if (handle && !Find(handle)) return MMSYSERR_INVALHANDLE;
    wave::DeviceVolume().store(volume & 0xFFFFu);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetVolume(HWAVEOUT handle, DWORD* volume) {
    if (handle && !Find(handle)) return MMSYSERR_INVALHANDLE;
    if (!volume) return MMSYSERR_INVALPARAM;
    *volume = wave::DeviceVolume().load();
    return MMSYSERR_NOERROR;
}

namespace wave {

MMRESULT WaitForReturn(HWAVEOUT handle) {
    auto device = Find(handle);
    if (!device) return MMSYSERR_INVALHANDLE;
    return device->WaitForReturn();
}

void SetOpenFilter(OpenFilter filter, void* context) {
    std::lock_guard opening(g_opening);
    g_openFilter = filter;
    g_openFilterContext = filter ? context : nullptr;
}

}  // namespace wave
