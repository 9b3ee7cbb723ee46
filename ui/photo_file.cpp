/*
 * Reads pictures into a size the caller chooses and writes them out as JPEG. Writing runs from
 * WriteJpegFile through EncodeJpeg to WritePhotoBytes, which compares the bytes with the disk
 * first. DecodePhoto reports a failure by an error text beside a null image.
 */
#include "ui/photo_file.h"

#include "core/atomic_writer.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageIOHandler>
#include <QImageReader>

#include <sys/stat.h>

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
    struct stat info
    {
    };
    // lstat does not follow a symlink, so a link goes to the replacing write even when its target
    // holds the same bytes.
    const bool regular = ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    std::string current;
    if (regular && ReadWholeFile(path, &current).ok() && current == bytes)
        return IoResult::Success();
    return WriteFileAtomic(path, bytes, LinkAtPath::Replace);
}

DecodedPhoto DecodePhoto(const QString& path, const std::function<QSize(QSize shown)>& fit)
{
    DecodedPhoto photo;
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty()) {
        photo.error = QStringLiteral("画像として読み込めません。");
        return photo;
    }
    // Multiplied in 64 bits: 50,000 × 50,000 is 2.5 billion, more than an int holds.
    if (qint64(stored.width()) * stored.height() > kMaxPhotoPixels) {
        photo.error = QStringLiteral("画像が大きすぎます (%1 × %2)。")
                          .arg(stored.width())
                          .arg(stored.height());
        return photo;
    }
    // The size is asked before the turn the file's orientation asks for.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    // The 90 degree bit is set for 270 degrees too, so both quarter turns swap the sides: 4000 ×
    // 3000 stored is 3000 × 4000 shown.
    const QSize shown = turned ? stored.transposed() : stored;
    // A very narrow picture may be fitted to 200 × 0; each side is kept at 1 pixel or more.
    const QSize target = fit(shown).expandedTo(QSize(1, 1));
    const bool jpeg = reader.format() == "jpeg";
    // The reader scales before it turns, so a 300 × 400 target is asked for as 400 × 300.
    if (jpeg)
        reader.setScaledSize(turned ? target.transposed() : target);
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        photo.error = reader.errorString();
        return photo;
    }
    if (!jpeg) {
        image = image.convertToFormat(
            image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        if (image.size() != target)
            image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    photo.image = std::move(image);
    photo.shownSize = shown;
    return photo;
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
