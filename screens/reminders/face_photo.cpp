/*
 * Decodes a photo to a given height, its width rounded and at least 1: 4000 by 3000 at height 60
 * becomes 80 by 60.
 */
#include "screens/reminders/face_photo.h"

#include <algorithm>
#include <cmath>

namespace memoran {

FacePhoto LoadFacePhoto(const QString& path, int height)
{
    return DecodePhoto(path, [height](QSize shown) {
        return QSize(
            std::max(1, int(std::lround(double(height) * shown.width() / shown.height()))), height);
    });
}

} // namespace memoran
