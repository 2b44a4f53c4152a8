// Starting the browser for real: a stand-in xdg-open on PATH decides how the start goes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "platform/process.h"

namespace {

namespace fs = std::filesystem;

TEST(ProcessStart, TheBrowserStartFailsWhenTheOpenerFailsOrIsMissing) {
    const fs::path folder = fs::temp_directory_path() / ("tovrel-process-" + std::to_string(getpid()));
    fs::create_directories(folder / "bin");
    files::SetDeviceRoot(folder);
    const std::string previousPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", (folder / "bin").c_str(), 1);
    struct Case {
        const char* opener;  // the stand-in's body; null: no opener at all
        BOOL started;
    };
    const Case cases[] = {
        {"exit 0", TRUE},
        {"echo 'no browser' >&2; exit 3", FALSE},  // what xdg-open does without a browser
        {"/bin/sleep 3", TRUE},                    // still running: it is the browser
        {nullptr, FALSE},
    };
    for (const Case& c : cases) {
        const fs::path opener = folder / "bin" / process::kBrowserOpener;
        fs::remove(opener);
        if (c.opener != nullptr) {
            std::ofstream(opener) << "#!/bin/sh\n" << c.opener << "\n";
            chmod(opener.c_str(), 0755);
        }
        std::u16string page = u"\\help\\TovrelPlayer.htm";
        PROCESS_INFORMATION information{};
        EXPECT_EQ(CreateProcessW(u"\\windows\\iexplore.exe", page.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 nullptr, nullptr, &information),
                  c.started)
            << (c.opener != nullptr ? c.opener : "no opener");
    }
    setenv("PATH", previousPath.c_str(), 1);
    fs::remove_all(folder);
}

}  // namespace
