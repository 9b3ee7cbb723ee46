#include "screens/reminders/face_photo.h"

#include <QImageIOHandler>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace memoran {

FacePhoto LoadFacePhoto(const QString& path, int height)
{
    FacePhoto photo;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty()) {
        photo.error = QStringLiteral("画像として読み込めません。");
        return photo;
    }
    if (qint64(stored.width()) * stored.height() > kMaxPhotoPixels) {
        photo.error = QStringLiteral("画像が大きすぎます (%1 × %2)。")
                          .arg(stored.width())
                          .arg(stored.height());
        return photo;
    }
    // The size is asked before the turn the file's orientation asks for.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize shown = turned ? stored.transposed() : stored;
    const int shownWidth
        = std::max(1, int(std::lround(double(height) * shown.width() / shown.height())));
    const QSize scaled(shownWidth, height);
    reader.setScaledSize(turned ? scaled.transposed() : scaled);
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        photo.error = reader.errorString();
        return photo;
    }
    photo.image = std::move(image);
    photo.shownSize = shown;
    return photo;
}

} // namespace memoran
