/*
 * Writes a PDF in memory from QPainter calls. CairoPdfDevice owns the cairo surface and context
 * and hands QPainter its CairoPaintEngine, which keeps the painter's state and replays shapes,
 * pictures and text on that context. Open first loads the library, NewPage goes between pages, and
 * Finish ends the last page and returns the bytes. Painting uses device pixels that start inside
 * the margins, while cairo counts points from the page's corner, so drawing, links and
 * destinations convert between the two. cairo keeps its errors in the context and the surface, and
 * Finish checks both.
 */
#include "ui/cairo_pdf_device.h"

#include "ui/cairo_pdf_device_testing.h"

#include "core/shared_library.h"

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
// The check has a line of its own because a compiler without __has_feature could not parse the
// call in the #if above. Compilers that lack it are asked through the macro in the branch below.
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
    // The leak checker finds this function by its name, hence extern "C". The rule matches a part
    // of a module, file or function name in the leak's stack.
    return "leak:libcairo.so.2\n";
}
#endif

namespace memoran {

// pango's cairo part with pango, cairo and the libraries they need is
// loaded at the first PDF rather than at every start; its soname is the
// build's, beside the package's dependency on it. The functions of pango
// and cairo are found through it, as libraries it needs.
#define MEMORAN_CAIRO_FUNCTIONS(X)                                                                 \
    X(cairo_clip)                                                                                  \
    X(cairo_close_path)                                                                            \
    X(cairo_create)                                                                                \
    X(cairo_curve_to)                                                                              \
    X(cairo_destroy)                                                                               \
    X(cairo_fill_preserve)                                                                         \
    X(cairo_font_options_create)                                                                   \
    X(cairo_font_options_destroy)                                                                  \
    X(cairo_font_options_set_hint_metrics)                                                         \
    X(cairo_font_options_set_hint_style)                                                           \
    X(cairo_identity_matrix)                                                                       \
    X(cairo_image_surface_create)                                                                  \
    X(cairo_image_surface_get_data)                                                                \
    X(cairo_image_surface_get_stride)                                                              \
    X(cairo_line_to)                                                                               \
    X(cairo_matrix_init)                                                                           \
    X(cairo_matrix_init_translate)                                                                 \
    X(cairo_matrix_invert)                                                                         \
    X(cairo_matrix_scale)                                                                          \
    X(cairo_move_to)                                                                               \
    X(cairo_new_path)                                                                              \
    X(cairo_paint_with_alpha)                                                                      \
    X(cairo_pattern_add_color_stop_rgba)                                                           \
    X(cairo_pattern_create_linear)                                                                 \
    X(cairo_pattern_create_radial)                                                                 \
    X(cairo_pattern_destroy)                                                                       \
    X(cairo_pattern_set_extend)                                                                    \
    X(cairo_pattern_set_matrix)                                                                    \
    X(cairo_pdf_surface_add_outline)                                                               \
    X(cairo_pdf_surface_create_for_stream)                                                         \
    X(cairo_pdf_surface_set_metadata)                                                              \
    X(cairo_rectangle)                                                                             \
    X(cairo_restore)                                                                               \
    X(cairo_save)                                                                                  \
    X(cairo_scale)                                                                                 \
    X(cairo_set_dash)                                                                              \
    X(cairo_set_fill_rule)                                                                         \
    X(cairo_set_line_cap)                                                                          \
    X(cairo_set_line_join)                                                                         \
    X(cairo_set_line_width)                                                                        \
    X(cairo_set_matrix)                                                                            \
    X(cairo_set_miter_limit)                                                                       \
    X(cairo_set_source)                                                                            \
    X(cairo_set_source_rgba)                                                                       \
    X(cairo_set_source_surface)                                                                    \
    X(cairo_show_page)                                                                             \
    X(cairo_status)                                                                                \
    X(cairo_stroke_preserve)                                                                       \
    X(cairo_surface_destroy)                                                                       \
    X(cairo_surface_finish)                                                                        \
    X(cairo_surface_flush)                                                                         \
    X(cairo_surface_mark_dirty)                                                                    \
    X(cairo_surface_status)                                                                        \
    X(cairo_tag_begin)                                                                             \
    X(cairo_tag_end)                                                                               \
    X(cairo_transform)                                                                             \
    X(cairo_translate)                                                                             \
    X(g_object_unref)                                                                              \
    X(pango_cairo_context_set_font_options)                                                        \
    X(pango_cairo_font_map_new)                                                                    \
    X(pango_cairo_show_layout_line)                                                                \
    X(pango_cairo_update_context)                                                                  \
    X(pango_context_set_language)                                                                  \
    X(pango_context_set_round_glyph_positions)                                                     \
    X(pango_font_description_free)                                                                 \
    X(pango_font_description_new)                                                                  \
    X(pango_font_description_set_absolute_size)                                                    \
    X(pango_font_description_set_family)                                                           \
    X(pango_font_description_set_style)                                                            \
    X(pango_font_description_set_weight)                                                           \
    X(pango_font_map_create_context)                                                               \
    X(pango_language_from_string)                                                                  \
    X(pango_layout_get_line_readonly)                                                              \
    X(pango_layout_line_get_extents)                                                               \
    X(pango_layout_new)                                                                            \
    X(pango_layout_set_font_description)                                                           \
    X(pango_layout_set_single_paragraph_mode)                                                      \
    X(pango_layout_set_text)
// The code below calls pango and cairo as members of CairoFunctions, under the names in the list
// above. A function newly called here needs its entry there first.
MEMORAN_LIBRARY_FUNCTIONS(CairoFunctions, MEMORAN_CAIRO_FUNCTIONS)

namespace {

// Open and UseCairoLibraryForTesting share this one object. As a function's static it is built at
// the first call, not at program start.
LazyFunctions<CairoFunctions>& CairoLibrary()
{
    static LazyFunctions<CairoFunctions> library(MEMORAKU_PANGOCAIRO_SONAME);
    return library;
}

// cairo measures a PDF page in points. One device pixel is 72 / resolution points, so 0.24 at a
// resolution of 300.
constexpr double kPointsPerInch = 72;

// cairo calls this with pieces of the file as they are ready; the closure is the device's m_bytes.
// The array grows in place, so a piece may arrive while drawing as well as in Finish.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<QByteArray*>(closure)->append(reinterpret_cast<const char*>(data), int(length));
    return CAIRO_STATUS_SUCCESS;
}

// A string value of cairo's tag attributes: quotes and backslashes escaped.
// Numbers for cairo's attributes, whatever the C locale's decimal sign.
std::string Number(double value)
{
    // Three decimals keep a position to a thousandth of a point: a third becomes "0.333".
    return QString::number(value, 'f', 3).toStdString();
}

// Wraps a text in single quotes for cairo's attribute strings, so that it's becomes 'it\'s'.
// Working byte by byte is fine for UTF-8, as the bytes of a longer character are all above 127 and
// cannot look like a quote or a backslash.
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

// Both libraries keep the two factors of x before the two of y, so the six values pass over in
// order. Only the affine part of the QTransform is carried; cairo's matrix has no place for a
// perspective.
cairo_matrix_t ToCairo(const CairoFunctions& lib, const QTransform& t)
{
    cairo_matrix_t m;
    lib.cairo_matrix_init(&m, t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy());
    return m;
}

// Makes the path cairo's current one, for filling, stroking or clipping. Points are converted by
// the matrix in force now, so a matrix set afterwards does not move them.
void AddPath(const CairoFunctions& lib, cairo_t* cr, const QPainterPath& path)
{
    // The current path is not part of what cairo_save and cairo_restore keep, and the preserving
    // fill and stroke leave it behind. Without this the previous shape would be drawn again.
    lib.cairo_new_path(cr);
    QPointF start;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            lib.cairo_move_to(cr, e.x, e.y);
            start = e;
            break;
        case QPainterPath::LineToElement: {
            // Last means last of its subpath: the path ends here or the next element starts a new
            // one. For a square from (0,0) the fourth line returns to (0,0) and becomes a close,
            // so that corner gets a join instead of two line ends.
            const bool last = i + 1 == path.elementCount()
                || path.elementAt(i + 1).type == QPainterPath::MoveToElement;
            // A subpath that comes back to its start is closed, so that a
            // stroke joins its corners there too.
            if (last && QPointF(e) == start)
                lib.cairo_close_path(cr);
            else
                lib.cairo_line_to(cr, e.x, e.y);
            break;
        }
        case QPainterPath::CurveToElement: {
            // Qt stores a curve as three elements: this one is the first control point, the next
            // two are the second control point and the end. Skipping two keeps the loop from
            // meeting them again.
            const QPainterPath::Element& c2 = path.elementAt(i + 1);
            const QPainterPath::Element& to = path.elementAt(i + 2);
            lib.cairo_curve_to(cr, e.x, e.y, c2.x, c2.y, to.x, to.y);
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
}

// The painter's opacity goes into the stops: a stop of alpha 0.5 under opacity 0.5 is written with
// 0.25. The spread decides what shows beyond the first and the last stop.
void AddStops(
    const CairoFunctions& lib, cairo_pattern_t* pattern, const QGradient& gradient, double opacity)
{
    for (const QGradientStop& stop : gradient.stops())
        lib.cairo_pattern_add_color_stop_rgba(pattern, stop.first, stop.second.redF(),
            stop.second.greenF(), stop.second.blueF(), stop.second.alphaF() * opacity);
    switch (gradient.spread()) {
    case QGradient::PadSpread:
        lib.cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        break;
    case QGradient::ReflectSpread:
        lib.cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REFLECT);
        break;
    case QGradient::RepeatSpread:
        lib.cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        break;
    }
}

} // namespace

// Draws what QPainter asks for through cairo, in the painter's coordinates
// under its transform; text through pango.
class CairoPaintEngine : public QPaintEngine
{
public:
    // AllFeatures tells QPainter that transforms, gradients, clips and opacity are dealt with
    // here, so it passes them on instead of emulating them. The library table and the cairo
    // context are borrowed from the device, while the font map and the pango context belong to the
    // engine.
    CairoPaintEngine(
        const CairoFunctions& lib, cairo_t* cr, const cairo_matrix_t& pixels, int resolution)
        : QPaintEngine(AllFeatures)
        , m_lib(lib)
        , m_cairo(cr)
        , m_pixels(pixels)
        , m_resolution(resolution)
        // A font map of the document's own, so that its fonts go with it.
        , m_fontMap(m_lib.pango_cairo_font_map_new())
        , m_context(m_lib.pango_font_map_create_context(m_fontMap))
    {
        // Unhinted, unrounded: the page is not a screen, and the glyphs
        // should stand where Qt measured them.
        cairo_font_options_t* options = m_lib.cairo_font_options_create();
        m_lib.cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        m_lib.cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        m_lib.pango_cairo_context_set_font_options(m_context, options);
        // The pango context keeps a copy of the options, so they can go at once.
        m_lib.cairo_font_options_destroy(options);
        m_lib.pango_context_set_round_glyph_positions(m_context, FALSE);
        // Japanese glyph shapes wherever pango falls back.
        m_lib.pango_context_set_language(m_context, m_lib.pango_language_from_string("ja"));
    }

    ~CairoPaintEngine() override
    {
        // The context also holds a reference to its font map, so the map goes away only after both
        // references are dropped. Nothing here touches m_cairo, which the device has already
        // released by then.
        m_lib.g_object_unref(m_context);
        m_lib.g_object_unref(m_fontMap);
    }

    CairoPaintEngine(const CairoPaintEngine&) = delete;
    CairoPaintEngine& operator=(const CairoPaintEngine&) = delete;

    // One engine serves the painters of the device in turn, so the state of the last one must not
    // reach the next. What has been drawn on the page stays.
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

    // QPainter reports only what has changed since the last call, so the members have to hold the
    // rest. The transform is taken first because both clip branches map through it.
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
        // Taken before the clip itself: SetClip switches clipping on when a new clip arrives in
        // the same update.
        if (flags & DirtyClipEnabled)
            m_clipEnabled = state.isClipEnabled();
        // The clip is kept in device pixels: a later transform does not move it.
        if (flags & DirtyClipPath)
            SetClip(m_transform.map(state.clipPath()), state.clipOperation());
        if (flags & DirtyClipRegion) {
            // A region becomes a path, so that both kinds of clip are kept and combined in one
            // form.
            QPainterPath path;
            path.addRegion(state.clipRegion());
            SetClip(m_transform.map(path), state.clipOperation());
        }
    }

    // Qt's base class sends rectangles and ellipses here and lines to drawPolygon, which is why
    // they have no functions of their own. The pattern is the same in each drawing function:
    // Begin, draw, then cairo_restore, and an early return has to come before Begin.
    void drawPath(const QPainterPath& path) override
    {
        Begin();
        AddPath(m_lib, m_cairo, path);
        m_lib.cairo_set_fill_rule(m_cairo,
            path.fillRule() == Qt::WindingFill ? CAIRO_FILL_RULE_WINDING
                                               : CAIRO_FILL_RULE_EVEN_ODD);
        // The control points' rectangle can be larger than a curve's true bounds. It serves as the
        // box for gradients given in the unit square.
        FillAndStroke(path.controlPointRect(), true);
        m_lib.cairo_restore(m_cairo);
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        // The first point is read without a further check.
        if (count < 1)
            return;
        QPainterPath path;
        path.moveTo(points[0]);
        // A polyline stays open and is not filled. The other modes are closed, and only the
        // odd-even one fills by that rule; winding and convex shapes share the other.
        for (int i = 1; i < count; ++i)
            path.lineTo(points[i]);
        if (mode != PolylineMode)
            path.closeSubpath();
        Begin();
        AddPath(m_lib, m_cairo, path);
        m_lib.cairo_set_fill_rule(
            m_cairo, mode == OddEvenMode ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        FillAndStroke(path.controlPointRect(), mode != PolylineMode);
        m_lib.cairo_restore(m_cairo);
    }

    void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& source) override
    {
        drawImage(r, pixmap.toImage(), source, Qt::AutoColor);
    }

    void drawImage(const QRectF& r, const QImage& image, const QRectF& source,
        Qt::ImageConversionFlags) override
    {
        // The source's width and height are divisors further down.
        if (image.isNull() || source.isEmpty())
            return;
        // Opaque pictures stay one image in the file, without a soft mask.
        const bool alpha = image.hasAlphaChannel();
        // These two formats match cairo's ARGB32 and RGB24 byte for byte: 32 bits a pixel in the
        // machine's byte order, with the colours multiplied by alpha in the first. So the rows can
        // be copied as they are.
        const QImage pixels = image.convertToFormat(
            alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        // cairo's own copy: the PDF surface writes the picture after this returns.
        cairo_surface_t* surface = m_lib.cairo_image_surface_create(
            alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, pixels.width(), pixels.height());
        // Even a failed creation returns a surface object, which still has to be released. Leaving
        // here skips this picture, and the document goes on.
        if (m_lib.cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            m_lib.cairo_surface_destroy(surface);
            return;
        }
        // cairo wants a flush before its pixels are touched from outside and mark_dirty after, or
        // it may go on using what it had cached.
        m_lib.cairo_surface_flush(surface);
        unsigned char* data = m_lib.cairo_image_surface_get_data(surface);
        const int stride = m_lib.cairo_image_surface_get_stride(surface);
        // Rows are copied one by one because Qt and cairo each choose their own stride, which may
        // be longer than the pixels need.
        const auto rowBytes = std::size_t(pixels.width()) * 4;
        for (int y = 0; y < pixels.height(); ++y)
            std::memcpy(data + std::ptrdiff_t(y) * stride, pixels.constScanLine(y), rowBytes);
        m_lib.cairo_surface_mark_dirty(surface);

        Begin();
        // Clipping to the target keeps out the parts of the picture that lie beyond the source
        // rectangle. The restore below lifts the clip again.
        m_lib.cairo_rectangle(m_cairo, r.x(), r.y(), r.width(), r.height());
        m_lib.cairo_clip(m_cairo);
        m_lib.cairo_translate(m_cairo, r.x(), r.y());
        // With a source of (10, 0, 20, 20) and a target 40 wide, the scale is 2 and the picture is
        // shifted by -10. Its pixel column 10 lands on the target's left edge and column 30 on the
        // right.
        m_lib.cairo_scale(m_cairo, r.width() / source.width(), r.height() / source.height());
        m_lib.cairo_set_source_surface(m_cairo, surface, -source.x(), -source.y());
        m_lib.cairo_paint_with_alpha(m_cairo, m_opacity);
        m_lib.cairo_restore(m_cairo);
        // The context took its own reference while the surface was its source, and the PDF surface
        // keeps what it needs, so ours can be dropped.
        m_lib.cairo_surface_destroy(surface);
    }

    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        const QByteArray text = item.text().toUtf8();
        // Qt draws text in the pen's colour, so without a pen there is nothing to show.
        if (text.isEmpty() || m_pen.style() == Qt::NoPen)
            return;
        Begin();
        // Has to follow Begin, since pango takes the transform now set in cairo into its context.
        // The layout made next is measured under it.
        m_lib.pango_cairo_update_context(m_cairo, m_context);
        PangoLayout* layout = m_lib.pango_layout_new(m_context);

        const QFont font = item.font();
        PangoFontDescription* description = m_lib.pango_font_description_new();
        // The family Qt really drew with: the names the screens ask for are
        // substitutes that fontconfig does not know.
        m_lib.pango_font_description_set_family(
            description, QFontInfo(font).family().toUtf8().constData());
        m_lib.pango_font_description_set_weight(
            description, PangoWeight(std::clamp(int(font.weight()), 100, 1000)));
        m_lib.pango_font_description_set_style(description,
            font.style() == QFont::StyleNormal ? PANGO_STYLE_NORMAL : PANGO_STYLE_ITALIC);
        // pixelSize is -1 for a font set in points. Then 10.5 points at a resolution of 96 make
        // 10.5 * 96 / 72 = 14 pixels.
        const double pixels = font.pixelSize() > 0
            ? font.pixelSize()
            : font.pointSizeF() * m_resolution / kPointsPerInch;
        // The absolute size is in device units, so pango does not apply a resolution of its own.
        // PANGO_SCALE is the number of pango units to one such unit.
        m_lib.pango_font_description_set_absolute_size(description, pixels * PANGO_SCALE);
        m_lib.pango_layout_set_font_description(layout, description);
        // The layout has its own copy.
        m_lib.pango_font_description_free(description);
        m_lib.pango_layout_set_single_paragraph_mode(layout, TRUE);
        m_lib.pango_layout_set_text(layout, text.constData(), text.size());

        // The layout owns the line, so it is released only after the line is drawn.
        PangoLayoutLine* line = m_lib.pango_layout_get_line_readonly(layout, 0);
        PangoRectangle logical;
        m_lib.pango_layout_line_get_extents(line, nullptr, &logical);
        const double width = double(logical.width) / PANGO_SCALE;
        // Qt placed the next run where its own shaping ended this one; a
        // different rounding of the same font's advances must not make
        // runs overlap or leave gaps.
        double stretch = 1;
        // A run that Qt measured as 102 and pango as 100 is stretched by 1.02. The limits keep a
        // run that was shaped very differently, say 130 against 100, from being distorted by more
        // than a tenth. Runs without width keep 1.
        if (width > 0 && item.width() > 0)
            stretch = std::clamp(item.width() / width, 0.9, 1.1);
        // The position is the left end of the baseline, for Qt as for pango's line. Moving the
        // origin there first keeps the stretch from shifting it.
        m_lib.cairo_translate(m_cairo, at.x(), at.y());
        m_lib.cairo_scale(m_cairo, stretch, 1);
        m_lib.cairo_move_to(m_cairo, 0, 0);
        SetSourceColor(m_pen.color());
        m_lib.pango_cairo_show_layout_line(m_cairo, line);
        m_lib.g_object_unref(layout);
        m_lib.cairo_restore(m_cairo);
    }

private:
    // Takes a path already mapped to device pixels and combines it with the clip so far. Setting a
    // clip also switches clipping on, as it does in QPainter.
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
            // With no clip set there is nothing to intersect: an intersection with the empty path
            // would hide the whole drawing.
            m_clip = m_clipped ? m_clip.intersected(path) : path;
            m_clipped = true;
            m_clipEnabled = true;
            break;
        }
    }

    // Saves cairo's state and sets the painter's clip and transform.
    void Begin()
    {
        // The caller must undo this save with cairo_restore. It also lifts the clip, which cairo
        // can narrow but not widen in any other way.
        m_lib.cairo_save(m_cairo);
        // Set, not multiplied, so that drawing does not depend on the matrix left in the context.
        // The clip is laid under this matrix alone, because it is in device pixels; the painter's
        // transform is added only afterwards.
        m_lib.cairo_set_matrix(m_cairo, &m_pixels);
        if (m_clipEnabled && m_clipped) {
            AddPath(m_lib, m_cairo, m_clip);
            m_lib.cairo_set_fill_rule(m_cairo,
                m_clip.fillRule() == Qt::WindingFill ? CAIRO_FILL_RULE_WINDING
                                                     : CAIRO_FILL_RULE_EVEN_ODD);
            m_lib.cairo_clip(m_cairo);
        }
        const cairo_matrix_t transform = ToCairo(m_lib, m_transform);
        m_lib.cairo_transform(m_cairo, &transform);
    }

    // The colour's own alpha is multiplied by the painter's opacity, since cairo has no separate
    // setting for it: 0.8 under 0.5 gives 0.4.
    void SetSourceColor(const QColor& color)
    {
        m_lib.cairo_set_source_rgba(
            m_cairo, color.redF(), color.greenF(), color.blueF(), color.alphaF() * m_opacity);
    }

    // The brush as cairo's source; false for no brush.
    bool SetSource(const QBrush& brush, const QRectF& bounds)
    {
        // Stays null except for linear and radial gradients; the other styles return from the
        // switch before it is used.
        cairo_pattern_t* pattern = nullptr;
        const QGradient* gradient = brush.gradient();
        // Takes the gradient's coordinates to the painter's. For a unit-square gradient the
        // brush's transform works inside the square, and the square is then laid on the bounds:
        // with x 50 and width 200, 0.5 comes to 150.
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
            pattern = m_lib.cairo_pattern_create_linear(linear->start().x(), linear->start().y(),
                linear->finalStop().x(), linear->finalStop().y());
            break;
        }
        case Qt::RadialGradientPattern: {
            const auto* radial = static_cast<const QRadialGradient*>(gradient);
            // cairo blends from the first circle to the second, so the focal circle comes first
            // and carries the stops from 0.
            pattern = m_lib.cairo_pattern_create_radial(radial->focalPoint().x(),
                radial->focalPoint().y(), radial->focalRadius(), radial->center().x(),
                radial->center().y(), radial->radius());
            break;
        }
        default:
            // Solid, and the patterns no picture of ours uses, in their colour.
            SetSourceColor(brush.color());
            return true;
        }
        AddStops(m_lib, pattern, *gradient, m_opacity);
        // cairo's pattern matrix goes the other way, from the drawing to the pattern, hence the
        // inverse: 150 in the example above goes back to 0.5. Bounds without width or height give
        // a matrix that has no inverse, and the pattern then keeps cairo's identity.
        cairo_matrix_t matrix = ToCairo(m_lib, place);
        if (m_lib.cairo_matrix_invert(&matrix) == CAIRO_STATUS_SUCCESS)
            m_lib.cairo_pattern_set_matrix(pattern, &matrix);
        m_lib.cairo_set_source(m_cairo, pattern);
        // The context holds a reference of its own from cairo_set_source.
        m_lib.cairo_pattern_destroy(pattern);
        return true;
    }

    // Paints the current path, the fill first so that the stroke lies over its edge. Both calls
    // preserve the path, since the stroke needs the one the fill used. Line settings made here
    // last until the caller's cairo_restore.
    void FillAndStroke(const QRectF& bounds, bool fill)
    {
        if (fill && SetSource(m_brush, bounds))
            m_lib.cairo_fill_preserve(m_cairo);
        // The pen's brush replaces the fill's source, so a pen can have a gradient too. It is set
        // while the painter's transform still holds, and cairo fixes a pattern's place at that
        // moment.
        if (m_pen.style() == Qt::NoPen || !SetSource(m_pen.brush(), bounds))
            return;
        double width = m_pen.widthF();
        if (m_pen.isCosmetic()) {
            // Cosmetic widths are device pixels, whatever the transform.
            m_lib.cairo_set_matrix(m_cairo, &m_pixels);
            // The path was converted when it was built, so the change of matrix affects just the
            // line's width and dashes. A width of 0, Qt's thinnest line, becomes one device pixel;
            // cairo would draw nothing for it.
            width = std::max(1.0, width);
        }
        m_lib.cairo_set_line_width(m_cairo, width);
        switch (m_pen.capStyle()) {
        case Qt::SquareCap:
            m_lib.cairo_set_line_cap(m_cairo, CAIRO_LINE_CAP_SQUARE);
            break;
        case Qt::RoundCap:
            m_lib.cairo_set_line_cap(m_cairo, CAIRO_LINE_CAP_ROUND);
            break;
        default:
            m_lib.cairo_set_line_cap(m_cairo, CAIRO_LINE_CAP_BUTT);
            break;
        }
        switch (m_pen.joinStyle()) {
        case Qt::BevelJoin:
            m_lib.cairo_set_line_join(m_cairo, CAIRO_LINE_JOIN_BEVEL);
            break;
        case Qt::RoundJoin:
            m_lib.cairo_set_line_join(m_cairo, CAIRO_LINE_JOIN_ROUND);
            break;
        default:
            m_lib.cairo_set_line_join(m_cairo, CAIRO_LINE_JOIN_MITER);
            // Qt and cairo both count the limit in line widths, but Qt measures it from the join's
            // inner point on one side and cairo across the whole mitre.
            m_lib.cairo_set_miter_limit(m_cairo, m_pen.miterLimit());
            break;
        }
        if (m_pen.style() != Qt::SolidLine) {
            const QList<qreal> pattern = m_pen.dashPattern();
            // Qt gives dashes in pen widths, cairo wants lengths: a pattern of 4 and 2 with a
            // width of 3 becomes 12 and 6. Widths below 1 count as 1, so the dashes of a hairline
            // keep a visible length.
            std::vector<double> dashes;
            for (const qreal d : pattern)
                dashes.push_back(d * std::max(width, 1.0));
            m_lib.cairo_set_dash(m_cairo, dashes.data(), int(dashes.size()),
                m_pen.dashOffset() * std::max(width, 1.0));
        }
        m_lib.cairo_stroke_preserve(m_cairo);
    }

    // Members are initialised in this order, not in that of the constructor's list. The table has
    // to come before the font map, and the font map before the context made from it.
    const CairoFunctions& m_lib;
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

// Null when the library cannot be loaded; the loader is given `failure` to report through. A page
// that cairo cannot set up still yields a device, and the error then shows in Finish.
std::unique_ptr<CairoPdfDevice> CairoPdfDevice::Open(
    QSizeF pagePoints, QMarginsF marginPoints, int resolution, IoResult* failure)
{
    const CairoFunctions* lib = CairoLibrary().Get(failure);
    if (lib == nullptr)
        return nullptr;
    return std::unique_ptr<CairoPdfDevice>(
        new CairoPdfDevice(*lib, pagePoints, marginPoints, resolution));
}

CairoPdfDevice::CairoPdfDevice(
    const CairoFunctions& lib, QSizeF pagePoints, QMarginsF marginPoints, int resolution)
    : m_lib(lib)
    , m_pagePoints(pagePoints)
    , m_marginPoints(marginPoints)
    , m_resolution(resolution)
    , m_surface(m_lib.cairo_pdf_surface_create_for_stream(
          AppendBytes, &m_bytes, pagePoints.width(), pagePoints.height()))
    , m_cairo(m_lib.cairo_create(m_surface))
{
    // The scale added second is applied first, so the margins stay in points. With a resolution of
    // 300 and a left margin of 36, pixel 150 lies at 150 * 0.24 + 36 = 72 points.
    cairo_matrix_t pixels;
    m_lib.cairo_matrix_init_translate(&pixels, marginPoints.left(), marginPoints.top());
    m_lib.cairo_matrix_scale(&pixels, kPointsPerInch / resolution, kPointsPerInch / resolution);
    m_engine = std::make_unique<CairoPaintEngine>(m_lib, m_cairo, pixels, resolution);
}

// If Finish was not called, dropping the last reference finishes the surface, which may still
// write to m_bytes. That works because members outlive the destructor's body.
CairoPdfDevice::~CairoPdfDevice()
{
    m_lib.cairo_destroy(m_cairo);
    m_lib.cairo_surface_destroy(m_surface);
}

// Metadata goes into the file when it is finished, so it has to be set before Finish. The same
// holds for the creator.
void CairoPdfDevice::SetTitle(const QString& title)
{
    m_lib.cairo_pdf_surface_set_metadata(
        m_surface, CAIRO_PDF_METADATA_TITLE, title.toUtf8().constData());
}

void CairoPdfDevice::SetCreator(const QString& creator)
{
    m_lib.cairo_pdf_surface_set_metadata(
        m_surface, CAIRO_PDF_METADATA_CREATOR, creator.toUtf8().constData());
}

// Ends the current page; what is drawn next goes on a new one. Finish ends the last page itself,
// so a call after the last page would add an empty one.
void CairoPdfDevice::NewPage()
{
    m_lib.cairo_show_page(m_cairo);
}

// The same conversion as the engine's pixel matrix, without the painter's transform. Callers
// therefore pass device pixels of the current page, with the painter's own shifts already applied.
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
    // Nothing is drawn between begin and end, so the place has to be given as x and y. It belongs
    // to the page being drawn, which means the call must come before NewPage.
    const std::string attributes = "name=" + Quoted(name) + " x=" + Number(x) + " y=" + Number(y);
    m_lib.cairo_save(m_cairo);
    m_lib.cairo_identity_matrix(m_cairo);
    m_lib.cairo_tag_begin(m_cairo, CAIRO_TAG_DEST, attributes.c_str());
    m_lib.cairo_tag_end(m_cairo, CAIRO_TAG_DEST);
    m_lib.cairo_restore(m_cairo);
}

// Makes an area of the current page a link to a destination, which may stand on a later page. The
// name must match the one given to AddDestination.
void CairoPdfDevice::AddLink(const QRectF& area, const QString& name)
{
    double x = 0;
    double y = 0;
    AtPagePoints(area.topLeft(), &x, &y);
    // Width and height are lengths, so they are scaled without the margins that AtPagePoints adds
    // to the corner.
    const double scale = kPointsPerInch / m_resolution;
    const std::string attributes = "rect=[" + Number(x) + " " + Number(y) + " "
        + Number(area.width() * scale) + " " + Number(area.height() * scale)
        + "] dest=" + Quoted(name);
    m_lib.cairo_save(m_cairo);
    m_lib.cairo_identity_matrix(m_cairo);
    m_lib.cairo_tag_begin(m_cairo, CAIRO_TAG_LINK, attributes.c_str());
    m_lib.cairo_tag_end(m_cairo, CAIRO_TAG_LINK);
    m_lib.cairo_restore(m_cairo);
}

// Returns the new entry's number, to be passed as `parent` for the entries beneath it; 0 is the
// top level. So a parent has to be added before its children. The flags of 0 leave the entry
// closed and in plain type.
int CairoPdfDevice::AddOutline(int parent, const QString& title, const QString& name)
{
    const std::string link = "dest=" + Quoted(name);
    return m_lib.cairo_pdf_surface_add_outline(
        m_surface, parent, title.toUtf8().constData(), link.c_str(), cairo_pdf_outline_flags_t(0));
}

// Ends the document at the first call; later calls return the same bytes. Nothing can be drawn
// after it.
QByteArray CairoPdfDevice::Finish()
{
    if (!m_finished) {
        m_finished = true;
        m_lib.cairo_show_page(m_cairo);
        m_lib.cairo_surface_finish(m_surface);
        // Checked after the surface is finished, because the end of the file is written there. An
        // error stays in cairo's objects from the call that caused it, so one check covers the
        // earlier drawing too. An empty array is the sign of failure.
        if (m_lib.cairo_status(m_cairo) != CAIRO_STATUS_SUCCESS
            || m_lib.cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS)
            m_bytes.clear();
    }
    return m_bytes;
}

// QPainter asks for this when it begins. The device keeps ownership, so no painter may outlive it.
QPaintEngine* CairoPdfDevice::paintEngine() const
{
    return m_engine.get();
}

// Describes the area inside the margins, since that is where painting starts. A page 612 points
// wide with margins of 36 on both sides leaves 540 points, which is 2250 pixels at a resolution of
// 300.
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
        // The number of 32-bit colours does not fit an int.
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
    // Qt reads this one as a fixed-point number, so the ratio of 1 is returned as Qt's scale
    // factor.
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    default:
        return QPaintDevice::metric(metric);
    }
}

// An empty name goes back to the library of the build.
void UseCairoLibraryForTesting(std::string soname)
{
    CairoLibrary().UseLibrary(
        soname.empty() ? std::string(MEMORAKU_PANGOCAIRO_SONAME) : std::move(soname));
}

} // namespace memoran
