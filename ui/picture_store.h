#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QSize>

class QPainter;

#include <string_view>

namespace memoran {

// The picture store: every picture of the program, drawn by us as
// SVG, compiled in and rendered at the size asked for (device pixels follow
// the screen's scale). Each picture is rendered once per size and kept for
// the run; later requests share the pixmap.
namespace PictureStore {

// Numbered pictures: 1 back arrow, 2 forward arrow, 3 back arrow pressed,
// 4 forward arrow pressed; for bar button k = 1..5: 10k + 1 "Hit",
// 10k + 2 "Off", 10k + 3 "On". Unknown numbers give a null pixmap.
QPixmap Picture(int number, QSize size);

enum class Named {
    SplashLeft, // the splash window's two pictures
    SplashRight,
    StepForward, // the upcoming-events window's step buttons
    StepBack,
    PageUp, // the photo panel's paging arrows
    PageDown,
    TodayPlate, // the plate behind the calendar's "本年" / "今月"
    HelpPlate, // the picture behind the tools screen's help link
    DeleteRow, // the small pictures of the registration screen's buttons
    Save,
};
QPixmap NamedPicture(Named which, QSize size);

// The icons of the icon palette, numbered 1..kIconCount as the master file
// stores them.
inline constexpr int kIconCount = 20;

// Icon `number`; other numbers give a null pixmap.
QPixmap Icon(int number, QSize size);

// Draws icon `number` into `rect` as vector shapes, for a painter on
// a PDF or another scalable device; false for other numbers.
bool DrawIcon(int number, QPainter* painter, const QRectF& rect);

// The built-in face photos: the placeholder written as "No_Data.JPG" and
// the sample person's photo "S011.JPG".
QImage PlaceholderPhoto();
QImage SamplePhoto();

// "No_Data.JPG" as written: the JPEG of PlaceholderPhoto() with photo_file's
// encoding, made when the program is built (every start writes the file, and
// rendering its text would load a font face no screen shows yet).
std::string_view PlaceholderPhotoJpeg();

// The program's window icon.
QIcon ProgramIcon();

} // namespace PictureStore
} // namespace memoran
