/*
 * Decides which sound backend the next open uses and opens it. A spec from SetBackend wins;
 * otherwise TOVREL_AUDIO is read once, with an empty or invalid value meaning "auto". For "auto",
 * OpenChosenBackend records in g_resolved whether ALSA or "null" was opened, which Backend and
 * PlayingSilently report. Shared state is guarded by g_mutex, but backends are opened outside it.
 */
#include "sound/BackendChoice.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace wave {
namespace {

std::mutex g_mutex;
std::optional<std::string> g_chosen;  // by SetBackend
std::string g_resolved;               // what "auto" became at the last open
bool g_fallbackSaid = false;

bool Valid(std::string_view spec) {
    if (spec == "auto" || spec == "alsa" || spec == "null" || spec == "fast" || spec == "none") return true;
    // A prefix with nothing after it, such as "alsa:" alone, is rejected.
    if (spec.starts_with("alsa:")) return spec.size() > 5;
    if (spec.starts_with("file:")) return spec.size() > 5;
    return false;
}

// Caller holds g_mutex.
std::string Current() {
    if (g_chosen) return *g_chosen;
    // Evaluated once per process, so later environment changes are ignored and the warning prints
    // at most once.
    static const std::string fromEnvironment = [] {
        const char* env = std::getenv("TOVREL_AUDIO");
        if (!env || !*env) return std::string("auto");
        if (Valid(env)) return std::string(env);
        std::fprintf(stderr, "tovrel: TOVREL_AUDIO=%s is not a sound backend; using auto\n", env);
        return std::string("auto");
    }();
    return fromEnvironment;
}

}  // namespace

bool SetBackend(std::string_view spec) {
    if (!Valid(spec)) return false;
    // Resetting the capture makes the next "file:" open start a fresh file, even for the same
    // path.
    ForgetFileCapture();
    std::lock_guard lock(g_mutex);
    g_chosen = std::string(spec);
    g_resolved.clear();
    return true;
}

std::string Backend() {
    std::lock_guard lock(g_mutex);
    std::string spec = Current();
    if (spec == "auto" && !g_resolved.empty()) return g_resolved;
    return spec;
}

bool PlayingSilently() {
    std::lock_guard lock(g_mutex);
    return Current() == "auto" && g_resolved == "null";
}

bool HasDevice() {
    std::lock_guard lock(g_mutex);
    return Current() != "none";
}

BackendOpen OpenChosenBackend(const PcmFormat& format) {
    std::string spec;
    {
        std::lock_guard lock(g_mutex);
        spec = Current();
    }
    if (spec == "none") return {nullptr, MMSYSERR_NODRIVER};
    if (spec == "null") return OpenNullBackend(format);
    if (spec == "fast") return OpenFastBackend(format);
    if (spec.starts_with("file:")) return OpenFileBackend(format, spec.substr(5));
    if (spec == "alsa") return OpenAlsaBackend(format, "default");
    if (spec.starts_with("alsa:")) return OpenAlsaBackend(format, spec.substr(5));

    BackendOpen alsa = OpenAlsaBackend(format, "default");
    std::lock_guard lock(g_mutex);
    // A card held by another program still resolves to "alsa": its MMSYSERR_ALLOCATED result is
    // returned instead of falling back to silence.
    if (alsa.backend || alsa.result == MMSYSERR_ALLOCATED) {
        g_resolved = "alsa";
        return alsa;
    }
    if (!g_fallbackSaid) {
        g_fallbackSaid = true;
        std::fprintf(stderr, "tovrel: no sound card could be opened; playing silently\n");
    }
    g_resolved = "null";
    return OpenNullBackend(format);
}

}  // namespace wave
