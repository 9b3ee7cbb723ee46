#include "ui/cairo_pdf_device.h"

#include <QFontInfo>
#include <QGradient>
#include <QImage>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MEMORAKU_ADDRESS_SANITIZER 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define MEMORAKU_ADDRESS_SANITIZER 1
#endif

#ifdef MEMORAKU_ADDRESS_SANITIZER
// cairo 1.16 loses 768 bytes of each embedded font's subset when it
// finishes a document; they are cairo's, not ours to free. The quick
// unwinder stops inside cairo (built without frame pointers), so the
// library is named rather than the function.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libcairo.so.2\n";
}
#endif

namespace memoran {

namespace {

constexpr double kPointsPerInch = 72;

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<QByteArray*>(closure)->append(reinterpret_cast<const char*>(data), int(length));
    return CAIRO_STATUS_SUCCESS;
}

// A string value of cairo's tag attributes: quotes and backslashes escaped.
// Numbers for cairo's attributes, whatever the C locale's decimal sign.
std::string Number(double value)
{
    return QString::number(value, 'f', 3).toStdString();
}

std::string Quoted(const QString& text)
{
    std::string quoted = "'";
    for (const char c : text.toStdString()) {
        if (c == '\'' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "'";
}

cairo_matrix_t ToCairo(const QTransform& t)
{
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy());
    return m;
}

void AddPath(cairo_t* cr, const QPainterPath& path)
{
    cairo_new_path(cr);
    QPointF start;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            cairo_move_to(cr, e.x, e.y);
            start = e;
            break;
        case QPainterPath::LineToElement: {
            const bool last = i + 1 == path.elementCount()
                || path.elementAt(i + 1).type == QPainterPath::MoveToElement;
            // A subpath that comes back to its start is closed, so that a
            // stroke joins its corners there too.
            if (last && QPointF(e) == start)
                cairo_close_path(cr);
            else
                cairo_line_to(cr, e.x, e.y);
            break;
        }
        case QPainterPath::CurveToElement: {
            const QPainterPath::Element& c2 = path.elementAt(i + 1);
            const QPainterPath::Element& to = path.elementAt(i + 2);
            cairo_curve_to(cr, e.x, e.y, c2.x, c2.y, to.x, to.y);
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
}

void AddStops(cairo_pattern_t* pattern, const QGradient& gradient, double opacity)
{
    for (const QGradientStop& stop : gradient.stops())
        cairo_pattern_add_color_stop_rgba(pattern, stop.first, stop.second.redF(),
            stop.second.greenF(), stop.second.blueF(), stop.second.alphaF() * opacity);
    switch (gradient.spread()) {
    case QGradient::PadSpread:
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        break;
    case QGradient::ReflectSpread:
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REFLECT);
        break;
    case QGradient::RepeatSpread:
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        break;
    }
}

} // namespace

// Draws what QPainter asks for through cairo, in the painter's coordinates
// under its transform; text through pango.
class CairoPaintEngine : public QPaintEngine
{
public:
    CairoPaintEngine(cairo_t* cr, const cairo_matrix_t& pixels, int resolution)
        : QPaintEngine(AllFeatures)
        , m_cairo(cr)
        , m_pixels(pixels)
        , m_resolution(resolution)
        // A font map of the document's own, so that its fonts go with it.
        , m_fontMap(pango_cairo_font_map_new())
        , m_context(pango_font_map_create_context(m_fontMap))
    {
        // Unhinted, unrounded: the page is not a screen, and the glyphs
        // should stand where Qt measured them.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(m_context, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(m_context, FALSE);
        // Japanese glyph shapes wherever pango falls back.
        pango_context_set_language(m_context, pango_language_from_string("ja"));
    }

    ~CairoPaintEngine() override
    {
        g_object_unref(m_context);
        g_object_unref(m_fontMap);
    }

    CairoPaintEngine(const CairoPaintEngine&) = delete;
    CairoPaintEngine& operator=(const CairoPaintEngine&) = delete;

    bool begin(QPaintDevice*) override
    {
        m_transform = {};
        m_clip = {};
        m_clipped = false;
        m_clipEnabled = false;
        m_pen = QPen();
        m_brush = QBrush();
        m_opacity = 1;
        return true;
    }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override
    {
        const DirtyFlags flags = state.state();
        if (flags & DirtyTransform)
            m_transform = state.transform();
        if (flags & DirtyPen)
            m_pen = state.pen();
        if (flags & DirtyBrush)
            m_brush = state.brush();
        if (flags & DirtyOpacity)
            m_opacity = state.opacity();
        if (flags & DirtyClipEnabled)
            m_clipEnabled = state.isClipEnabled();
        // The clip is kept in device pixels: a later transform does not move it.
        if (flags & DirtyClipPath)
            SetClip(m_transform.map(state.clipPath()), state.clipOperation());
        if (flags & DirtyClipRegion) {
            QPainterPath path;
            path.addRegion(state.clipRegion());
            SetClip(m_transform.map(path), state.clipOperation());
        }
    }

    void drawPath(const QPainterPath& path) override
    {
        Begin();
        AddPath(m_cairo, path);
        cairo_set_fill_rule(m_cairo,
            path.fillRule() == Qt::WindingFill ? CAIRO_FILL_RULE_WINDING
                                               : CAIRO_FILL_RULE_EVEN_ODD);
        FillAndStroke(path.controlPointRect(), true);
        cairo_restore(m_cairo);
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        if (count < 1)
            return;
        QPainterPath path;
        path.moveTo(points[0]);
        for (int i = 1; i < count; ++i)
            path.lineTo(points[i]);
        if (mode != PolylineMode)
            path.closeSubpath();
        Begin();
        AddPath(m_cairo, path);
        cairo_set_fill_rule(
            m_cairo, mode == OddEvenMode ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        FillAndStroke(path.controlPointRect(), mode != PolylineMode);
        cairo_restore(m_cairo);
    }

    void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& source) override
    {
        drawImage(r, pixmap.toImage(), source, Qt::AutoColor);
    }

    void drawImage(const QRectF& r, const QImage& image, const QRectF& source,
        Qt::ImageConversionFlags) override
    {
        if (image.isNull() || source.isEmpty())
            return;
        // Opaque pictures stay one image in the file, without a soft mask.
        const bool alpha = image.hasAlphaChannel();
        const QImage pixels = image.convertToFormat(
            alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        // cairo's own copy: the PDF surface writes the picture after this returns.
        cairo_surface_t* surface = cairo_image_surface_create(
            alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, pixels.width(), pixels.height());
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            return;
        }
        cairo_surface_flush(surface);
        unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const auto rowBytes = std::size_t(pixels.width()) * 4;
        for (int y = 0; y < pixels.height(); ++y)
            std::memcpy(data + std::ptrdiff_t(y) * stride, pixels.constScanLine(y), rowBytes);
        cairo_surface_mark_dirty(surface);

        Begin();
        cairo_rectangle(m_cairo, r.x(), r.y(), r.width(), r.height());
        cairo_clip(m_cairo);
        cairo_translate(m_cairo, r.x(), r.y());
        cairo_scale(m_cairo, r.width() / source.width(), r.height() / source.height());
        cairo_set_source_surface(m_cairo, surface, -source.x(), -source.y());
        cairo_paint_with_alpha(m_cairo, m_opacity);
        cairo_restore(m_cairo);
        cairo_surface_destroy(surface);
    }

    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        const QByteArray text = item.text().toUtf8();
        if (text.isEmpty() || m_pen.style() == Qt::NoPen)
            return;
        Begin();
        pango_cairo_update_context(m_cairo, m_context);
        PangoLayout* layout = pango_layout_new(m_context);

        const QFont font = item.font();
        PangoFontDescription* description = pango_font_description_new();
        // The family Qt really drew with: the names the screens ask for are
        // substitutes that fontconfig does not know.
        pango_font_description_set_family(
            description, QFontInfo(font).family().toUtf8().constData());
        pango_font_description_set_weight(
            description, PangoWeight(std::clamp(int(font.weight()), 100, 1000)));
        pango_font_description_set_style(description,
            font.style() == QFont::StyleNormal ? PANGO_STYLE_NORMAL : PANGO_STYLE_ITALIC);
        const double pixels = font.pixelSize() > 0
            ? font.pixelSize()
            : font.pointSizeF() * m_resolution / kPointsPerInch;
        pango_font_description_set_absolute_size(description, pixels * PANGO_SCALE);
        pango_layout_set_font_description(layout, description);
        pango_font_description_free(description);
        pango_layout_set_single_paragraph_mode(layout, TRUE);
        pango_layout_set_text(layout, text.constData(), text.size());

        PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
        PangoRectangle logical;
        pango_layout_line_get_extents(line, nullptr, &logical);
        const double width = double(logical.width) / PANGO_SCALE;
        // Qt placed the next run where its own shaping ended this one; a
        // different rounding of the same font's advances must not make
        // runs overlap or leave gaps.
        double stretch = 1;
        if (width > 0 && item.width() > 0)
            stretch = std::clamp(item.width() / width, 0.9, 1.1);
        cairo_translate(m_cairo, at.x(), at.y());
        cairo_scale(m_cairo, stretch, 1);
        cairo_move_to(m_cairo, 0, 0);
        SetSourceColor(m_pen.color());
        pango_cairo_show_layout_line(m_cairo, line);
        g_object_unref(layout);
        cairo_restore(m_cairo);
    }

private:
    void SetClip(const QPainterPath& path, Qt::ClipOperation operation)
    {
        switch (operation) {
        case Qt::NoClip:
            m_clip = {};
            m_clipped = false;
            break;
        case Qt::ReplaceClip:
            m_clip = path;
            m_clipped = true;
            m_clipEnabled = true;
            break;
        case Qt::IntersectClip:
            m_clip = m_clipped ? m_clip.intersected(path) : path;
            m_clipped = true;
            m_clipEnabled = true;
            break;
        }
    }

    // Saves cairo's state and sets the painter's clip and transform.
    void Begin()
    {
        cairo_save(m_cairo);
        cairo_set_matrix(m_cairo, &m_pixels);
        if (m_clipEnabled && m_clipped) {
            AddPath(m_cairo, m_clip);
            cairo_set_fill_rule(m_cairo,
                m_clip.fillRule() == Qt::WindingFill ? CAIRO_FILL_RULE_WINDING
                                                     : CAIRO_FILL_RULE_EVEN_ODD);
            cairo_clip(m_cairo);
        }
        const cairo_matrix_t transform = ToCairo(m_transform);
        cairo_transform(m_cairo, &transform);
    }

    void SetSourceColor(const QColor& color)
    {
        cairo_set_source_rgba(
            m_cairo, color.redF(), color.greenF(), color.blueF(), color.alphaF() * m_opacity);
    }

    // The brush as cairo's source; false for no brush.
    bool SetSource(const QBrush& brush, const QRectF& bounds)
    {
        cairo_pattern_t* pattern = nullptr;
        const QGradient* gradient = brush.gradient();
        QTransform place = brush.transform();
        if (gradient != nullptr && gradient->coordinateMode() != QGradient::LogicalMode) {
            // Coordinates in the unit square of the shape's bounding box.
            place
                = place * QTransform(bounds.width(), 0, 0, bounds.height(), bounds.x(), bounds.y());
        }
        switch (brush.style()) {
        case Qt::NoBrush:
            return false;
        case Qt::LinearGradientPattern: {
            const auto* linear = static_cast<const QLinearGradient*>(gradient);
            pattern = cairo_pattern_create_linear(linear->start().x(), linear->start().y(),
                linear->finalStop().x(), linear->finalStop().y());
            break;
        }
        case Qt::RadialGradientPattern: {
            const auto* radial = static_cast<const QRadialGradient*>(gradient);
            pattern = cairo_pattern_create_radial(radial->focalPoint().x(),
                radial->focalPoint().y(), radial->focalRadius(), radial->center().x(),
                radial->center().y(), radial->radius());
            break;
        }
        default:
            // Solid, and the patterns no picture of ours uses, in their colour.
            SetSourceColor(brush.color());
            return true;
        }
        AddStops(pattern, *gradient, m_opacity);
        cairo_matrix_t matrix = ToCairo(place);
        if (cairo_matrix_invert(&matrix) == CAIRO_STATUS_SUCCESS)
            cairo_pattern_set_matrix(pattern, &matrix);
        cairo_set_source(m_cairo, pattern);
        cairo_pattern_destroy(pattern);
        return true;
    }

    void FillAndStroke(const QRectF& bounds, bool fill)
    {
        if (fill && SetSource(m_brush, bounds))
            cairo_fill_preserve(m_cairo);
        if (m_pen.style() == Qt::NoPen || !SetSource(m_pen.brush(), bounds))
            return;
        double width = m_pen.widthF();
        if (m_pen.isCosmetic()) {
            // Cosmetic widths are device pixels, whatever the transform.
            cairo_set_matrix(m_cairo, &m_pixels);
            width = std::max(1.0, width);
        }
        cairo_set_line_width(m_cairo, width);
        switch (m_pen.capStyle()) {
        case Qt::SquareCap:
            cairo_set_line_cap(m_cairo, CAIRO_LINE_CAP_SQUARE);
            break;
        case Qt::RoundCap:
            cairo_set_line_cap(m_cairo, CAIRO_LINE_CAP_ROUND);
            break;
        default:
            cairo_set_line_cap(m_cairo, CAIRO_LINE_CAP_BUTT);
            break;
        }
        switch (m_pen.joinStyle()) {
        case Qt::BevelJoin:
            cairo_set_line_join(m_cairo, CAIRO_LINE_JOIN_BEVEL);
            break;
        case Qt::RoundJoin:
            cairo_set_line_join(m_cairo, CAIRO_LINE_JOIN_ROUND);
            break;
        default:
            cairo_set_line_join(m_cairo, CAIRO_LINE_JOIN_MITER);
            cairo_set_miter_limit(m_cairo, m_pen.miterLimit());
            break;
        }
        if (m_pen.style() != Qt::SolidLine) {
            const QList<qreal> pattern = m_pen.dashPattern();
            std::vector<double> dashes;
            for (const qreal d : pattern)
                dashes.push_back(d * std::max(width, 1.0));
            cairo_set_dash(m_cairo, dashes.data(), int(dashes.size()),
                m_pen.dashOffset() * std::max(width, 1.0));
        }
        cairo_stroke_preserve(m_cairo);
    }

    cairo_t* m_cairo;
    cairo_matrix_t m_pixels; // device pixels to page points
    int m_resolution;
    PangoFontMap* m_fontMap;
    PangoContext* m_context;
    QTransform m_transform;
    QPainterPath m_clip; // in device pixels
    bool m_clipped = false;
    bool m_clipEnabled = false;
    QPen m_pen;
    QBrush m_brush;
    double m_opacity = 1;
};

CairoPdfDevice::CairoPdfDevice(QSizeF pagePoints, QMarginsF marginPoints, int resolution)
    : m_pagePoints(pagePoints)
    , m_marginPoints(marginPoints)
    , m_resolution(resolution)
    , m_surface(cairo_pdf_surface_create_for_stream(
          AppendBytes, &m_bytes, pagePoints.width(), pagePoints.height()))
    , m_cairo(cairo_create(m_surface))
{
    cairo_matrix_t pixels;
    cairo_matrix_init_translate(&pixels, marginPoints.left(), marginPoints.top());
    cairo_matrix_scale(&pixels, kPointsPerInch / resolution, kPointsPerInch / resolution);
    m_engine = std::make_unique<CairoPaintEngine>(m_cairo, pixels, resolution);
}

CairoPdfDevice::~CairoPdfDevice()
{
    cairo_destroy(m_cairo);
    cairo_surface_destroy(m_surface);
}

void CairoPdfDevice::SetTitle(const QString& title)
{
    cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_TITLE, title.toUtf8().constData());
}

void CairoPdfDevice::SetCreator(const QString& creator)
{
    cairo_pdf_surface_set_metadata(
        m_surface, CAIRO_PDF_METADATA_CREATOR, creator.toUtf8().constData());
}

void CairoPdfDevice::NewPage()
{
    cairo_show_page(m_cairo);
}

void CairoPdfDevice::AtPagePoints(QPointF at, double* x, double* y) const
{
    *x = m_marginPoints.left() + at.x() * kPointsPerInch / m_resolution;
    *y = m_marginPoints.top() + at.y() * kPointsPerInch / m_resolution;
}

// Tags are given in page points with cairo's own transform the identity.
void CairoPdfDevice::AddDestination(const QString& name, QPointF at)
{
    double x = 0;
    double y = 0;
    AtPagePoints(at, &x, &y);
    const std::string attributes = "name=" + Quoted(name) + " x=" + Number(x) + " y=" + Number(y);
    cairo_save(m_cairo);
    cairo_identity_matrix(m_cairo);
    cairo_tag_begin(m_cairo, CAIRO_TAG_DEST, attributes.c_str());
    cairo_tag_end(m_cairo, CAIRO_TAG_DEST);
    cairo_restore(m_cairo);
}

void CairoPdfDevice::AddLink(const QRectF& area, const QString& name)
{
    double x = 0;
    double y = 0;
    AtPagePoints(area.topLeft(), &x, &y);
    const double scale = kPointsPerInch / m_resolution;
    const std::string attributes = "rect=[" + Number(x) + " " + Number(y) + " "
        + Number(area.width() * scale) + " " + Number(area.height() * scale)
        + "] dest=" + Quoted(name);
    cairo_save(m_cairo);
    cairo_identity_matrix(m_cairo);
    cairo_tag_begin(m_cairo, CAIRO_TAG_LINK, attributes.c_str());
    cairo_tag_end(m_cairo, CAIRO_TAG_LINK);
    cairo_restore(m_cairo);
}

int CairoPdfDevice::AddOutline(int parent, const QString& title, const QString& name)
{
    const std::string link = "dest=" + Quoted(name);
    return cairo_pdf_surface_add_outline(
        m_surface, parent, title.toUtf8().constData(), link.c_str(), cairo_pdf_outline_flags_t(0));
}

QByteArray CairoPdfDevice::Finish()
{
    if (!m_finished) {
        m_finished = true;
        cairo_show_page(m_cairo);
        cairo_surface_finish(m_surface);
        if (cairo_status(m_cairo) != CAIRO_STATUS_SUCCESS
            || cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS)
            m_bytes.clear();
    }
    return m_bytes;
}

QPaintEngine* CairoPdfDevice::paintEngine() const
{
    return m_engine.get();
}

int CairoPdfDevice::metric(PaintDeviceMetric metric) const
{
    const double pixelsPerPoint = double(m_resolution) / kPointsPerInch;
    const double width = m_pagePoints.width() - m_marginPoints.left() - m_marginPoints.right();
    const double height = m_pagePoints.height() - m_marginPoints.top() - m_marginPoints.bottom();
    constexpr double kMillimetresPerPoint = 25.4 / kPointsPerInch;
    switch (metric) {
    case PdmWidth:
        return int(std::lround(width * pixelsPerPoint));
    case PdmHeight:
        return int(std::lround(height * pixelsPerPoint));
    case PdmWidthMM:
        return int(std::lround(width * kMillimetresPerPoint));
    case PdmHeightMM:
        return int(std::lround(height * kMillimetresPerPoint));
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return m_resolution;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    default:
        return QPaintDevice::metric(metric);
    }
}

} // namespace memoran
