#pragma once

#include "ui/photo_file.h"

#include <QString>

namespace memoran {

using FacePhoto = DecodedPhoto;

// Reads the picture decoded straight to `height` pixels high, its width
// keeping the aspect ratio, so that a camera photo costs little memory.
FacePhoto LoadFacePhoto(const QString& path, int height);

} // namespace memoran
