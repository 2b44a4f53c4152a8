/*
 * Times a check of a Vorbis setup header against Tremor's own parse of it. For each of four oggenc
 * qualities, it synthesizes a clip with sox and encodes it. ReadHeaders then pulls the first three
 * packets out of the Ogg stream. In every round, TremorSetup's third headerin call and one
 * CheckVorbisSetup call are timed on the same setup packet, and the best of each is kept. The
 * per-song bests are summed for the overall ratio.
 */
#include "SetupBench.h"

#include <ogg/ogg.h>
#include <tremor/ivorbiscodec.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "decoders/VorbisSetupCheck.h"

namespace {

using Clock = std::chrono::steady_clock;

// The first three packets of the file's first logical stream.
bool ReadHeaders(const std::filesystem::path& path, std::vector<std::vector<unsigned char>>& packets) {
    std::ifstream in(path, std::ios::binary);
    // An unreadable file gives no bytes, hence no pages, and the function returns false.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // One sync buffer holds the whole file, so pageout can split every page without further reads.
    char* into = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), into);
    ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
    ogg_stream_state stream{};
    bool started = false;
    ogg_page page;
    while (packets.size() < 3 && ogg_sync_pageout(&sync, &page) == 1) {
        if (!started) {
            // The stream takes the first page's serial number; pagein refuses pages of other
            // serial numbers, so only the first logical stream yields packets.
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            started = true;
        }
        ogg_stream_pagein(&stream, &page);
        ogg_packet packet;
        while (packets.size() < 3 && ogg_stream_packetout(&stream, &packet) == 1)
            packets.emplace_back(packet.packet, packet.packet + packet.bytes);
    }
    // Clearing only after init, because a file with no pages never initialized the stream.
    if (started) ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return packets.size() == 3;
}

// Seconds for Tremor to take the three headers, the setup header's share alone.
double TremorSetup(std::vector<std::vector<unsigned char>>& packets) {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    double setup = -1;
    // Headerin must see the identification and comment headers first, so all three are fed in
    // order but only the third call is timed.
    for (std::size_t i = 0; i < 3; ++i) {
        ogg_packet p{};
        p.packet = packets[i].data();
        p.bytes = static_cast<long>(packets[i].size());
        p.b_o_s = i == 0;
        p.packetno = static_cast<ogg_int64_t>(i);
        const auto start = Clock::now();
        const int r = vorbis_synthesis_headerin(&info, &comment, &p);
        // Stays -1 unless the setup header itself parses, and then returns the time of that call
        // alone.
        if (i == 2) setup = r == 0 ? std::chrono::duration<double>(Clock::now() - start).count() : -1;
        if (r != 0) break;
    }
    // Freed on every call, so each round parses into fresh info and comment structures.
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return setup;
}

}  // namespace

bool CompareSetupChecks(const std::filesystem::path& folder) {
    constexpr int kRounds = 400;
    const std::string dir = folder.string();
    std::printf(
        "Vorbis setup header: CheckVorbisSetup against Tremor's parse of it (vorbis_synthesis_headerin),\n"
        "sum of the best of %d rounds per song (ratio = check / Tremor, goal <= 0.5)\n",
        kRounds);
    double tremor = 0, check = 0;
    for (const int quality : {0, 3, 6, 9}) {
        const std::string name = dir + "/setup-q" + std::to_string(quality);
        const std::string command = "sox -q -n -r 44100 -c 2 -b 16 '" + name +
                                    ".wav' synth 2 sine 440 pinknoise &&" + " oggenc -Q -q " +
                                    std::to_string(quality) + " -o '" + name + ".ogg' '" + name + ".wav'";
        std::vector<std::vector<unsigned char>> packets;
        // Any sox, oggenc or packet failure aborts the whole comparison.
        if (std::system(command.c_str()) != 0 || !ReadHeaders(name + ".ogg", packets)) return false;
        double bestTremor = 1e30, bestCheck = 1e30;
        for (int round = 0; round < kRounds; ++round) {
            const double t = TremorSetup(packets);
            // A Tremor failure or any check fault also ends the run with false, so the printed
            // times always come from headers both sides accept.
            if (t < 0) return false;
            bestTremor = std::min(bestTremor, t);
            const auto start = Clock::now();
            const VorbisSetupFault fault = CheckVorbisSetup(packets[2].data(), packets[2].size());
            bestCheck = std::min(bestCheck, std::chrono::duration<double>(Clock::now() - start).count());
            if (fault != VorbisSetupFault::None) return false;
        }
        std::printf("  q %d, %6zu bytes: Tremor %7.1f us   check %7.1f us   ratio %.3f\n", quality,
                    packets[2].size(), bestTremor * 1e6, bestCheck * 1e6, bestCheck / bestTremor);
        tremor += bestTremor;
        check += bestCheck;
    }
    // This is a ratio of sums, so large setup headers weigh more. With Tremor at 100 and 300 µs
    // and the check at 40 and 160 µs, it gives 0.5, where the mean of the ratios would be 0.467.
    std::printf("  all:  Tremor %7.1f us   check %7.1f us   ratio %.3f (goal <= 0.5: %s)\n", tremor * 1e6,
                check * 1e6, check / tremor, check / tremor <= 0.5 ? "met" : "not met");
    return true;
}
