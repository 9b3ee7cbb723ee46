#include "ui/photo_file.h"

#include "core/atomic_writer.h"

#include <QBuffer>
#include <QByteArray>

#include <string_view>

namespace memoran {

namespace {
constexpr int kJpegQuality = 90;
} // namespace

IoResult WriteJpegFile(const std::string& path, const QImage& image)
{
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "JPG", kJpegQuality))
        return IoResult::Failure(kInvalidPictureCode, "画像を JPEG 形式に変換できません。");
    const std::string_view bytes(encoded.constData(), static_cast<std::size_t>(encoded.size()));

    std::string current;
    if (ReadWholeFile(path, &current).ok() && current == bytes)
        return IoResult::Success();
    return WriteFileAtomic(path, bytes);
}

} // namespace memoran
