// Runs tovrel-today headless in a fresh folder (the device root) with a script, and reads back
// its exit status, its standard output and error and the pixels of its BMP screenshots.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gfx.h"

class HostRun {
public:
    HostRun();
    ~HostRun();

    // Runs the host with `args` plus --headless --audio null --device-root <root> and, unless
    // `args` names one, --player-dir <root>/Player; the script is written to a file first.
    int Run(const std::vector<std::string>& args, const std::string& script);

    const std::filesystem::path& Root() const { return root_; }
    const std::string& Errors() const { return errors_; }
    const std::string& Output() const { return output_; }
    // A pixel of a screenshot the script wrote (relative to the run folder), CLR_INVALID if
    // the file is missing or the point outside.
    COLORREF Pixel(const std::string& shot, int x, int y) const;

private:
    std::filesystem::path dir_;
    std::filesystem::path root_;
    std::string errors_;
    std::string output_;
};

bool IsWatermark(COLORREF c);
