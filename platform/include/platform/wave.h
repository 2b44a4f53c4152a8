// The wave output device: linear PCM played through one device at a time, with blocks
// returned through a function callback.
//
// Threads: every waveOut call may be made from any thread except the completion callback, which
// must not call back into this API: waveOutReset and waveOutClose wait for the callbacks to end.
// The callback runs on the device's own thread, except on "fast", where a block written while
// the device runs (not paused, after WOM_OPEN, with nothing else on its way back) is played and
// handed back inside waveOutWrite, on the writer's thread. So the callback may take the caller's
// own locks provided no thread holds such a lock while it calls waveOutReset or waveOutClose on
// the same device, nor, on "fast", while it calls waveOutWrite.
//
// Blocks form one continuous byte stream: a block may end inside a sample frame; the frame is
// completed by the next block. Each written block comes back exactly once with WOM_DONE, in the
// order written: once the backend has played its last byte, or at waveOutReset (before
// waveOutReset returns). On a real-time backend played blocks come back together, a quarter of
// the prepared blocks at a time (or as many as are queued when fewer are), and at once while the
// device is paused.
//
// The backend is chosen by wave::SetBackend (or TOVREL_AUDIO, read once when nothing was set).
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

struct PlatformWaveOut;
using HWAVEOUT = PlatformWaveOut*;
using MMRESULT = UINT;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_NOTENABLED = 3;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;  // the device is held by another opener
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

constexpr UINT WAVE_MAPPER = 0xFFFFFFFFu;

// waveOutOpen flags.
constexpr DWORD CALLBACK_NULL = 0x00000000u;
constexpr DWORD CALLBACK_FUNCTION = 0x00030000u;
constexpr DWORD WAVE_FORMAT_QUERY = 0x00000001u;

// Callback messages.
constexpr UINT WOM_OPEN = 0x3BB;
constexpr UINT WOM_CLOSE = 0x3BC;
constexpr UINT WOM_DONE = 0x3BD;

constexpr WORD WAVE_FORMAT_PCM = 1;

// Laid out as the "fmt " chunk of a RIFF WAVE file (18 bytes, no padding), so that a format
// with cbSize extra bytes can sit directly behind it in memory.
#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;  // bytes of format-specific data following the structure
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

// WAVEHDR dwFlags.
constexpr DWORD WHDR_DONE = 0x00000001u;
constexpr DWORD WHDR_PREPARED = 0x00000002u;
constexpr DWORD WHDR_BEGINLOOP = 0x00000004u;  // accepted, loops are not played
constexpr DWORD WHDR_ENDLOOP = 0x00000008u;
constexpr DWORD WHDR_INQUEUE = 0x00000010u;

// One block. The device owns lpNext and reserved while the block is queued (WHDR_INQUEUE);
// the caller must not touch the block between waveOutWrite and its WOM_DONE.
struct WAVEHDR {
    char* lpData;
    DWORD dwBufferLength;   // bytes played from lpData
    DWORD dwBytesRecorded;  // not used for output
    DWORD_PTR dwUser;       // the caller's
    DWORD dwFlags;
    DWORD dwLoops;
    WAVEHDR* lpNext;
    DWORD_PTR reserved;
};

constexpr UINT TIME_MS = 0x0001;
constexpr UINT TIME_SAMPLES = 0x0002;
constexpr UINT TIME_BYTES = 0x0004;

struct MMTIME {
    UINT wType;  // asked for; changed to what was given when the type is not supported
    union {
        DWORD ms;
        DWORD sample;
        DWORD cb;
        DWORD ticks;
    } u;
};

// hwo, message (WOM_*), instance data given to waveOutOpen, param1 (the WAVEHDR* for WOM_DONE),
// param2 (0).
using WAVEOUTPROC = void (*)(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                             DWORD_PTR param2);

// Number of wave output devices: 1, or 0 with the "none" backend.
UINT waveOutGetNumDevs();

// Opens device 0 or WAVE_MAPPER for a WAVE_FORMAT_PCM format: 8, 16, 24 or 32 bits, 1 or 2
// channels, rate 1000..384000 Hz, nBlockAlign = channels * bits / 8. One opener at a time per
// process: a second open while a device is open answers MMSYSERR_ALLOCATED, as does a sound
// card that another program holds. With WAVE_FORMAT_QUERY only checks the format. The device
// starts running (not paused) with nothing queued; the callback gets WOM_OPEN first.
MMRESULT waveOutOpen(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags);
// Fails with WAVERR_STILLPLAYING while blocks are queued (waveOutReset first). The callback gets
// WOM_CLOSE before this returns; the handle is invalid afterwards.
MMRESULT waveOutClose(HWAVEOUT device);

MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT headerSize);
// WAVERR_STILLPLAYING while the block is queued.
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT headerSize);
// Queues a prepared block of dwBufferLength bytes. Allocates nothing.
MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT headerSize);

// Pause stops the sound and the position; Restart resumes both. Reset drops what is queued,
// returns every queued block (WOM_DONE, delivered before it returns) and sets the position to
// 0; the paused state stays as it was.
MMRESULT waveOutPause(HWAVEOUT device);
MMRESULT waveOutRestart(HWAVEOUT device);
MMRESULT waveOutReset(HWAVEOUT device);

// Sample frames really played since open or the last reset (never ahead of the sound). Other
// time types are answered in TIME_SAMPLES, or TIME_BYTES if asked for.
MMRESULT waveOutGetPosition(HWAVEOUT device, MMTIME* time, UINT timeSize);

// The low 16 bits set the level of both channels (0xFFFF plays samples unchanged, 0 is
// silence); the high 16 bits are ignored. The level belongs to the device and outlives handles;
// a null handle addresses the device too. GetVolume gives the level in the low 16 bits.
MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume);
MMRESULT waveOutGetVolume(HWAVEOUT device, DWORD* volume);

// Our own settings of the sound service. Any thread.
namespace wave {

// Chooses the backend for the next waveOutOpen (an open device keeps its own):
//   "auto"        ALSA's default device if it opens, else "null" (one line on stderr)
//   "alsa"        ALSA's default device; "alsa:NAME" another ALSA device string
//   "null"        plays silently in real time
//   "fast"        plays each block the moment it is written, without waiting for the clock: a
//                 block written while the device runs comes back inside waveOutWrite (above);
//                 blocks written while paused or before WOM_OPEN come back from the device
//                 thread, in batches as for "file:"
//   "file:PATH"   plays each block the moment it is written, on the device thread, and writes
//                 what was played to the WAV file PATH. Blocks come back in batches timed from
//                 the writer's pace: at most 2 ms after the first of a batch, or at once when all
//                 but one of the prepared blocks are waiting (the writer is about to run out).
//                 One capture for the process (created anew by SetBackend), continued by each
//                 open of the same format; a new format continues in PATH-2, PATH-3, ... (the
//                 number before the extension, named on stderr); the header is kept valid as it
//                 grows
//   "none"        no device at all (waveOutGetNumDevs answers 0)
// Returns false, changing nothing, for a text it does not know. Without a call, the
// environment variable TOVREL_AUDIO gives the choice, and "auto" when it is unset or unknown.
bool SetBackend(std::string_view spec);
// The choice in force ("auto" resolved to what the last open used, once one has).
std::string Backend();
// For the one thread that writes to a device playing in real time ("null", "alsa") and has no
// more blocks to write: waits until one of its blocks comes back, and hands back on the calling
// thread, in order, the blocks that are due meanwhile (WOM_DONE). While a writer waits for its
// blocks this way, the device's own thread does not wake to return them; it does so only if the
// writer has not come for them by the time the whole queue is played, and after waveOutReset.
// Returns at once when nothing is queued; MMSYSERR_NOTSUPPORTED on the other backends, whose
// blocks come back as described above. Not from the callback.
MMRESULT WaitForReturn(HWAVEOUT device);

// True while "auto" is in force and its last open found no sound card, so the device plays
// silently. Any thread; cheap (a home screen asks on its refresh timer).
bool PlayingSilently();

}  // namespace wave
