#pragma once

#include "core/file_error.h"

#include <QByteArray>
#include <QImage>

#include <string>
#include <string_view>

namespace memoran {

// The picture shown for people without a photo, written into the photo
// folder at every start.
inline constexpr char kPlaceholderPhotoFile[] = "No_Data.JPG";

// Code of a picture that cannot be encoded (the classic "invalid picture").
inline constexpr int kInvalidPictureCode = 481;

// Writes `image` as a JPEG file through the atomic writer, replacing a file
// of that name; an old file stays as it was when anything fails. A file that
// already holds exactly these bytes is left alone, so a start does not
// rewrite and fsync the same picture every time.
IoResult WriteJpegFile(const std::string& path, const QImage& image);

// The bytes WriteJpegFile writes for `image`; false for a picture that cannot
// be encoded.
bool EncodeJpeg(const QImage& image, QByteArray* encoded);

// Writes an already encoded picture as WriteJpegFile does, leaving a file that
// holds exactly these bytes alone.
IoResult WritePhotoBytes(const std::string& path, std::string_view bytes);

} // namespace memoran
