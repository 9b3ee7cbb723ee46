// Writes the C++ source of PictureStore::PlaceholderPhotoJpeg(): the bytes the
// program wrote for "No_Data.JPG" when it rendered and encoded the picture on
// every start, made here once by that same code, with the fonts set up as the
// program sets them (the picture holds text).

#include "ui/fonts.h"
#include "ui/photo_file.h"
#include "ui/picture_store.h"

#include <QApplication>
#include <QByteArray>

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    // Rendering needs no display; the build may have none.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    memoran::SetUpFonts();
    QByteArray jpeg;
    if (!memoran::EncodeJpeg(memoran::PictureStore::PlaceholderPhoto(), &jpeg)) {
        std::fprintf(stderr, "%s: cannot render the placeholder photo\n", argv[0]);
        return 1;
    }

    std::string text = "// Made by make_placeholder_jpeg from resources/photos/no_data.svg.\n"
                       "#include \"ui/picture_store.h\"\n\n"
                       "namespace memoran::PictureStore {\nnamespace {\n"
                       "constexpr unsigned char kJpeg[] = {";
    for (qsizetype i = 0; i < jpeg.size(); ++i) {
        char byte[16];
        std::snprintf(byte, sizeof byte, "%s0x%02x,", i % 16 == 0 ? "\n    " : " ",
            static_cast<unsigned char>(jpeg[i]));
        text += byte;
    }
    text += "\n};\n} // namespace\n\nstd::string_view PlaceholderPhotoJpeg()\n{\n"
            "    return {reinterpret_cast<const char*>(kJpeg), sizeof kJpeg};\n}\n\n"
            "} // namespace memoran::PictureStore\n";

    const std::string path = argv[1];
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], temporary.c_str());
            return 1;
        }
    }
    // Renamed when complete, so an interrupted build never compiles half a file.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::perror(path.c_str());
        return 1;
    }
    return 0;
}
