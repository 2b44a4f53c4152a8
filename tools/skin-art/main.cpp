// skin-art OUTPUT_FOLDER: writes every skin of data/skins (XML and bitmap) into the folder.
#include <QGuiApplication>
#include <cstdio>

#include "SkinDesign.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: skin-art OUTPUT_FOLDER\n");
        return 2;
    }
    QGuiApplication app(argc, argv);  // for fonts, should a design ever draw text
    for (const art::SkinDesign& d : {art::Midnight(), art::Sunrise()}) {
        if (!art::WriteSkin(d, QString::fromLocal8Bit(argv[1]))) {
            std::fprintf(stderr, "skin-art: cannot write %s\n", qPrintable(d.fileStem));
            return 1;
        }
        std::printf("%s\n", qPrintable(d.fileStem));
    }
    return 0;
}
