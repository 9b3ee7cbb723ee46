#include "ui/picture_store.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <iterator>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

// Q_INIT_RESOURCE names a function of the global namespace, so it is called from here. The
// resources live in a static library: a program that does not link it whole would drop them.
static void InitPictureResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace memoran::PictureStore {
namespace {

struct NumberedPicture
{
    int number;
    const char* file;
};

constexpr NumberedPicture kNumbered[] = {
    {1, "arrows/back.svg"},
    {2, "arrows/forward.svg"},
    {3, "arrows/back_pressed.svg"},
    {4, "arrows/forward_pressed.svg"},
    {11, "bar/bar1_hit.svg"},
    {12, "bar/bar1_off.svg"},
    {13, "bar/bar1_on.svg"},
    {21, "bar/bar2_hit.svg"},
    {22, "bar/bar2_off.svg"},
    {23, "bar/bar2_on.svg"},
    {31, "bar/bar3_hit.svg"},
    {32, "bar/bar3_off.svg"},
    {33, "bar/bar3_on.svg"},
    {41, "bar/bar4_hit.svg"},
    {42, "bar/bar4_off.svg"},
    {43, "bar/bar4_on.svg"},
    {51, "bar/bar5_hit.svg"},
    {52, "bar/bar5_off.svg"},
    {53, "bar/bar5_on.svg"},
};

// In the order of the Named enumerators.
constexpr const char* kNamed[] = {
    "named/splash_left.svg",
    "named/splash_right.svg",
    "named/step_forward.svg",
    "named/step_back.svg",
    "named/page_up.svg",
    "named/page_down.svg",
    "named/today_plate.svg",
    "named/help_plate.svg",
    "named/delete_row.svg",
    "named/save.svg",
};
static_assert(std::size(kNamed) == static_cast<size_t>(Named::Save) + 1);

constexpr const char* kPlaceholderFile = "photos/no_data.svg";
constexpr const char* kSampleFile = "photos/sample.svg";
// 4:3 like a camera picture; large enough for the photo panel's 105 x 72 px slots on a
// doubled-scale screen.
constexpr QSize kPhotoSize(320, 240);

// One parsed renderer per file, kept for the run; unguarded, as pictures are drawn on the UI
// thread only.
QSvgRenderer* Renderer(const QString& file)
{
    static const bool resourcesReady = (InitPictureResources(), true);
    Q_UNUSED(resourcesReady);
    static std::unordered_map<QString, std::unique_ptr<QSvgRenderer>> cache;
    auto found = cache.find(file);
    if (found == cache.end()) {
        auto renderer = std::make_unique<QSvgRenderer>(QStringLiteral(":/pictures/") + file);
        found = cache.emplace(file, std::move(renderer)).first;
    }
    return found->second->isValid() ? found->second.get() : nullptr;
}

void Draw(QSvgRenderer* renderer, QPaintDevice* device, QSize pixels)
{
    QPainter painter(device);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    renderer->render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
}

QPixmap Render(const QString& file, QSize size)
{
    if (size.isEmpty()) {
        return {};
    }
    // Drawn at device pixels, so pictures stay sharp on a scaled screen.
    const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
    // The screens ask for the same few pictures and sizes on every page and
    // button state; pixmaps are shared, so a kept one costs no copy.
    using Key = std::tuple<QString, int, int, qreal>;
    static std::map<Key, QPixmap> rendered;
    const Key key {file, size.width(), size.height(), ratio};
    if (auto found = rendered.find(key); found != rendered.end()) {
        return found->second;
    }
    QSvgRenderer* renderer = Renderer(file);
    if (renderer == nullptr) {
        return {};
    }
    const QSize pixels(qRound(size.width() * ratio), qRound(size.height() * ratio));
    QPixmap pixmap(pixels);
    pixmap.fill(Qt::transparent);
    Draw(renderer, &pixmap, pixels);
    pixmap.setDevicePixelRatio(ratio);
    rendered.emplace(key, pixmap);
    return pixmap;
}

// Opaque on white, so that the photo can be written as a JPEG.
QImage RenderPhoto(const QString& file)
{
    QSvgRenderer* renderer = Renderer(file);
    if (renderer == nullptr) {
        return {};
    }
    QImage image(kPhotoSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    Draw(renderer, &image, kPhotoSize);
    return image;
}

} // namespace

QPixmap Picture(int number, QSize size)
{
    for (const NumberedPicture& picture : kNumbered) {
        if (picture.number == number) {
            return Render(QString::fromLatin1(picture.file), size);
        }
    }
    return {};
}

QPixmap NamedPicture(Named which, QSize size)
{
    const auto index = static_cast<size_t>(which);
    if (index >= std::size(kNamed)) {
        return {};
    }
    return Render(QString::fromLatin1(kNamed[index]), size);
}

QString IconFile(int number)
{
    return QStringLiteral("icons/icon%1.svg").arg(number, 2, 10, QLatin1Char('0'));
}

QPixmap Icon(int number, QSize size)
{
    if (number < 1 || number > kIconCount) {
        return {};
    }
    return Render(IconFile(number), size);
}

bool DrawIcon(int number, QPainter* painter, const QRectF& rect)
{
    if (number < 1 || number > kIconCount) {
        return false;
    }
    QSvgRenderer* renderer = Renderer(IconFile(number));
    if (renderer == nullptr) {
        return false;
    }
    renderer->render(painter, rect);
    return true;
}

QImage PlaceholderPhoto()
{
    return RenderPhoto(QString::fromLatin1(kPlaceholderFile));
}

namespace {

// The sizes window managers and task bars ask for.
constexpr int kProgramIconSides[] = {16, 24, 32, 48, 64, 128, 256};

// The program icon, rendered at its sizes the first time a picture of it is
// asked for: a window system that shows no icon (offscreen) renders none.
// Everything is answered by the icon of the rendered sizes, as if it had been
// set itself.
class ProgramIconEngine final : public QIconEngine
{
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Rendered().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Rendered().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Rendered().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(
        const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return Rendered().pixmap(size / scale, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        // The rendered pictures are the normal, off ones.
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off) {
            for (int side : kProgramIconSides)
                sizes.append(QSize(side, side));
        }
        return sizes;
    }
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("MemorakuProgramIcon"); }
    QIconEngine* clone() const override { return new ProgramIconEngine; }

private:
    const QIcon& Rendered()
    {
        if (m_icon.isNull()) {
            for (int side : kProgramIconSides)
                m_icon.addPixmap(
                    Render(QStringLiteral("named/program_icon.svg"), QSize(side, side)));
        }
        return m_icon;
    }

    QIcon m_icon;
};

} // namespace

QIcon ProgramIcon()
{
    return QIcon(new ProgramIconEngine);
}

QImage SamplePhoto()
{
    return RenderPhoto(QString::fromLatin1(kSampleFile));
}

} // namespace memoran::PictureStore
