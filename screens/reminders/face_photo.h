#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace memoran {

// A picture larger than this many pixels is refused before it is decoded: a
// 20,000 × 20,000 file would take more memory than any face slot is worth.
inline constexpr qint64 kMaxPhotoPixels = 64LL * 1000 * 1000;

struct FacePhoto
{
    QImage image; // null when the file could not be decoded
    QSize shownSize; // the picture's size as shown (rotation applied)
    QString error; // why it could not be decoded
};

// Reads the picture decoded straight to `height` pixels high, its width
// keeping the aspect ratio, so that a camera photo costs little memory.
FacePhoto LoadFacePhoto(const QString& path, int height);

} // namespace memoran
