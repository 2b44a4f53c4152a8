// skin-art OUTPUT_FOLDER: writes every skin of data/skins (XML and bitmap) into the folder.
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "ProgramInfo.h"
#include "RuntimeDir.h"
#include "SkinDesign.h"

constexpr char kUsage[] =
    "Usage: skin-art OUTPUT_FOLDER\n"
    "Draws the default skins (bitmap and XML) into the folder, off-screen: no display needed.\n";

int main(int argc, char** argv) {
    if (AnswerHelpOrVersion(argc, argv, "skin-art", kUsage)) return 0;
    if (argc != 2) {
        std::fprintf(stderr, "usage: skin-art OUTPUT_FOLDER\n");
        return 2;
    }
    // It only writes files: draw off-screen, so that no display is needed (and none is used).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ProvideRuntimeDir();
    QGuiApplication app(argc, argv);  // for fonts, should a design ever draw text
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "skin-art: cannot make the folder %s\n", qPrintable(folder));
        return 1;
    }
    for (const art::SkinDesign& d : {art::Midnight(), art::Sunrise()}) {
        if (const QString error = art::WriteSkin(d, folder); !error.isEmpty()) {
            std::fprintf(stderr, "skin-art: cannot write %s\n", qPrintable(error));
            return 1;
        }
        std::printf("%s\n", qPrintable(d.fileStem));
    }
    return 0;
}
