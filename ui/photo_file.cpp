#include "ui/photo_file.h"

#include "core/atomic_writer.h"

#include <QBuffer>
#include <QByteArray>

#include <string_view>

namespace memoran {

namespace {
constexpr int kJpegQuality = 90;
} // namespace

bool EncodeJpeg(const QImage& image, QByteArray* encoded)
{
    encoded->clear();
    QBuffer buffer(encoded);
    buffer.open(QIODevice::WriteOnly);
    return !image.isNull() && image.save(&buffer, "JPG", kJpegQuality);
}

IoResult WritePhotoBytes(const std::string& path, std::string_view bytes)
{
    std::string current;
    if (ReadWholeFile(path, &current).ok() && current == bytes)
        return IoResult::Success();
    return WriteFileAtomic(path, bytes);
}

IoResult WriteJpegFile(const std::string& path, const QImage& image)
{
    QByteArray encoded;
    if (!EncodeJpeg(image, &encoded))
        return IoResult::Failure(kInvalidPictureCode, "画像を JPEG 形式に変換できません。");
    return WritePhotoBytes(
        path, std::string_view(encoded.constData(), static_cast<std::size_t>(encoded.size())));
}

} // namespace memoran
