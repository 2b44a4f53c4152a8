// A PCM sink that writes a 16-bit PCM RIFF WAVE file, fixing up the header sizes on Close.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "PcmSink.h"

class WavWriter : public PcmSink {
public:
    // False if the file cannot be created.
    bool Open(const std::filesystem::path& hostPath, int channels, int sampleRate);
    void Write(const std::uint8_t* pcm, std::size_t bytes) override;
    // Writes the final sizes; false if any write failed.
    bool Close();

private:
    void WriteHeader(std::uint32_t dataBytes);

    std::ofstream out_;
    int channels_ = 0;
    int sampleRate_ = 0;
    std::uint64_t dataBytes_ = 0;
};
