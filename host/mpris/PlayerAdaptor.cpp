/*
 * Maps each MPRIS Player property read and method call onto the Bridge. Every getter here fetches
 * a fresh TodayItemStatus, so nothing is cached in the adaptor. Volume is 0–100 in the bridge and
 * 0.0–1.0 on the bus, and positions are milliseconds in the bridge and microseconds on the bus.
 * Controls reach the item by name through Bridge::Press.
 */
#include "PlayerAdaptor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace host::mpris {

QString PlayerAdaptor::PlaybackStatus() const { return bridge_.PlaybackStatus(bridge_.Status()); }

QVariantMap PlayerAdaptor::Metadata() const { return bridge_.Metadata(bridge_.Status()); }

double PlayerAdaptor::Volume() const { return bridge_.Status().volume / 100.0; }

// NaN is dropped; other values are clamped and rounded. For example, 0.456 gives 45.6, sent as 46,
// and -3 gives 0.
void PlayerAdaptor::SetVolume(double volume) {
    if (std::isnan(volume)) {
        return;
    }
    const double clamped = std::clamp(volume, 0.0, 1.0);
    bridge_.SetVolume(int(std::lround(clamped * 100.0)));
}

qlonglong PlayerAdaptor::Position() const {
    const TodayItemStatus now = bridge_.Status();
    // The cast comes before the multiply, so a long elapsed time can't overflow int. A playState
    // of 0 reports 0.
    return now.playState != 0 ? qlonglong(now.elapsedMs) * 1000 : 0;
}

bool PlayerAdaptor::CanStep() const { return bridge_.Status().entryCount > 0; }

bool PlayerAdaptor::CanPause() const { return bridge_.Status().playState == 1; }

bool PlayerAdaptor::CanSeek() const {
    const TodayItemStatus now = bridge_.Status();
    return now.playState != 0 && now.durationMs > 0;
}

void PlayerAdaptor::OpenUri(const QString& uri) {
    QStringList problems;
    bridge_.Open({uri}, problems);
    for (const QString& line : problems) {
        std::fprintf(stderr, "tovrel-today: %s\n", line.toUtf8().constData());
    }
}

void PlayerAdaptor::Next() { bridge_.Press("next"); }

void PlayerAdaptor::Previous() { bridge_.Press("previous"); }

void PlayerAdaptor::Pause() {
    if (bridge_.Status().playState == 1) {
        bridge_.Press("pause");
    }
}

void PlayerAdaptor::PlayPause() { bridge_.Press(bridge_.Status().playState == 1 ? "pause" : "play"); }

void PlayerAdaptor::Stop() { bridge_.Press("stop"); }

void PlayerAdaptor::Play() {
    if (bridge_.Status().playState != 1) {
        bridge_.Press("play");
    }
}

void PlayerAdaptor::Seek(qlonglong offsetUs) {
    const TodayItemStatus now = bridge_.Status();
    if (now.playState == 0 || now.durationMs <= 0) {
        return;
    }
    // In milliseconds, without overflow for any offset a client sends.
    const long double target = (long double)now.elapsedMs + (long double)offsetUs / 1000.0L;
    // Example: elapsed 10000 ms with an offset of -15000000 µs gives -5000, which is sent as 0. A
    // target at or past durationMs steps to the next song instead, and int(target) always fits
    // because it is below durationMs.
    if (target >= now.durationMs) {
        Next();
        return;
    }
    bridge_.SeekTo(target <= 0 ? 0 : int(target));
}

void PlayerAdaptor::SetPosition(const QDBusObjectPath& trackId, qlonglong positionUs) {
    const TodayItemStatus now = bridge_.Status();
    if (now.playState == 0 || trackId.path() != bridge_.TrackId(now) || positionUs < 0 ||
        positionUs > qlonglong(now.durationMs) * 1000) {
        return;
    }
    // The division truncates, so 2500999 µs seeks to 2500 ms.
    bridge_.SeekTo(int(positionUs / 1000));
}

}  // namespace host::mpris
