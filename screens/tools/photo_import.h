#pragma once

#include <string>

class QWidget;

namespace memoran {

struct Session;

// "顔写真読込": a picture chosen in the open-file dialog is copied into the
// photo folder under its own name, and its folder is remembered for the
// next time.
void ImportPhoto(Session& session, QWidget* dialogParent);

// The dialog's filters, the image filter first and preselected.
inline constexpr char kImageFilter[] = "画像データ (*.jpg *.bmp *.gif *.JPG *.BMP *.GIF)";
inline constexpr char kAllFilesFilter[] = "すべてのファイル (*)";

} // namespace memoran
