#pragma once

#include "core/file_error.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <string>
#include <string_view>

namespace memoran {

// The picture shown for people without a photo, written into the photo
// folder at every start.
inline constexpr char kPlaceholderPhotoFile[] = "No_Data.JPG";

// Code of a picture that cannot be encoded (the classic "invalid picture").
inline constexpr int kInvalidPictureCode = 481;

// A picture larger than this many pixels is refused before it is decoded: a
// 20,000 × 20,000 file would take more memory than any photo slot is worth.
inline constexpr qint64 kMaxPhotoPixels = 64LL * 1000 * 1000;

struct DecodedPhoto
{
    QImage image; // null when the file could not be decoded
    QSize shownSize; // the picture's size as shown (rotation applied)
    QString error; // why it could not be decoded
};

// Reads a picture file by what its bytes are, whatever its name says (a PNG
// named .jpg, a palette BMP), turned as the file asks, and scaled to the size
// `fit` gives for its shown size. Only JPEG is decoded straight to that size
// (cheap for a camera photo); every other picture is decoded whole, made true
// colour and then scaled, since Qt scales a 1-bit or palette picture into
// dither noise.
DecodedPhoto DecodePhoto(const QString& path, const std::function<QSize(QSize shown)>& fit);

// Writes `image` as a JPEG file through the atomic writer, replacing a file
// of that name; an old file stays as it was when anything fails. A file that
// already holds exactly these bytes is left alone, so a start does not
// rewrite and fsync the same picture every time.
IoResult WriteJpegFile(const std::string& path, const QImage& image);

// The bytes WriteJpegFile writes for `image`; false for a picture that cannot
// be encoded.
bool EncodeJpeg(const QImage& image, QByteArray* encoded);

// Writes an already encoded picture as WriteJpegFile does, leaving a file that
// holds exactly these bytes alone. These are files the program makes itself
// (the placeholder, the sample photo): a symlink or anything else that is not
// a regular file at `path` is replaced by the file, never written through, so
// a link planted there cannot make a start overwrite the file it points to.
IoResult WritePhotoBytes(const std::string& path, std::string_view bytes);

} // namespace memoran
