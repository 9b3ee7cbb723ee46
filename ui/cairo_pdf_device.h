#pragma once

#include "core/file_error.h"

#include <QByteArray>
#include <QMarginsF>
#include <QPaintDevice>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace memoran {

class CairoPaintEngine;
struct CairoFunctions;

// A PDF that a QPainter draws on, written by cairo's PDF surface. Text goes
// through pango, so the text layer holds the characters that were drawn
// (QPdfWriter maps each glyph back to one character, and some kanji come
// out as the radicals that share their glyph); cairo's tags give the
// outline and the links between pages.
//
// The painter works in pixels of `resolution` per inch with its origin at
// the top left corner inside the margins; positions given to the outline
// and link functions are in the same pixels, on the current page.
class CairoPdfDevice : public QPaintDevice
{
public:
    // A document, or nullptr and the reason in `failure` when pango and
    // cairo, opened at the first document, cannot be loaded.
    static std::unique_ptr<CairoPdfDevice> Open(
        QSizeF pagePoints, QMarginsF marginPoints, int resolution, IoResult* failure);
    ~CairoPdfDevice() override;

    CairoPdfDevice(const CairoPdfDevice&) = delete;
    CairoPdfDevice& operator=(const CairoPdfDevice&) = delete;

    void SetTitle(const QString& title);
    void SetCreator(const QString& creator);

    // Ends the current page; what is painted next goes on a new one.
    void NewPage();
    // A place on the current page that links and outline entries name.
    void AddDestination(const QString& name, QPointF at);
    // A click in `area` of the current page goes to the destination `name`.
    void AddLink(const QRectF& area, const QString& name);
    // An outline entry under `parent` (0, CAIRO_PDF_OUTLINE_ROOT: the top level) that goes to the
    // destination `name`; returns the entry's id for entries under it.
    int AddOutline(int parent, const QString& title, const QString& name);

    // Ends the document (no painter may be active) and returns its bytes;
    // empty if cairo failed.
    QByteArray Finish();

    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    CairoPdfDevice(
        const CairoFunctions& lib, QSizeF pagePoints, QMarginsF marginPoints, int resolution);
    void AtPagePoints(QPointF at, double* x, double* y) const;

    const CairoFunctions& m_lib;
    QSizeF m_pagePoints;
    QMarginsF m_marginPoints;
    int m_resolution;
    QByteArray m_bytes;
    cairo_surface_t* m_surface;
    cairo_t* m_cairo;
    std::unique_ptr<CairoPaintEngine> m_engine;
    bool m_finished = false;
};

} // namespace memoran
