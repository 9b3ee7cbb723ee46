#pragma once

#include "core/grid.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QPixmap>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace memoran {

// Presents a Grid's shown rows to a view. The Grid's fixed row (if any) is the
// horizontal header and its fixed column the vertical header; view rows and
// columns are the shown data rows and the data columns. Further fixed rows or
// columns beyond the first show as data.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using PictureProvider = std::function<QPixmap(int number, QSize size)>;

    explicit GridModel(Grid* grid, QObject* parent = nullptr);
    ~GridModel() override;

    // Null once the Grid has been destroyed.
    Grid* SourceGrid() const { return m_grid; }

    // Grid numbers of a view row or column and back; -1 where there is none
    // (a hidden or fixed Grid row, a fixed Grid column).
    int GridRow(int viewRow) const;
    int GridCol(int viewCol) const;
    int ViewRow(int gridRow) const;
    int ViewCol(int gridCol) const;
    // The first shown view row at or below a Grid row; -1 when none is.
    int ViewRowAtOrBelow(int gridRow) const;
    bool HasHeaderRow() const { return m_headerRow; }
    bool HasHeaderCol() const { return m_headerCol; }

    // Pictures of the cells; the default provider is the icon palette.
    void SetPictureProvider(PictureProvider provider);
    // Cached per number and size; a null pixmap for an unknown number.
    QPixmap Picture(int number, QSize size) const;

    // The font of cells whose look names no font, size or weight.
    void SetBaseFont(const QFont& font);
    const QFont& CellFont(const CellStyle& style) const;
    // Cell alignment, else the column's, else numbers right and texts left.
    Qt::Alignment HorizontalAlignment(int gridRow, int gridCol, std::string_view displayText) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The look roles of one Grid cell, for data cells and headers alike.
    QVariant CellData(int gridRow, int gridCol, int role) const;

signals:
    // After the model reset that a Grid reset ends in: sizes, hidden columns,
    // the current cell and the top row are to be applied again.
    void gridReset();
    void gridVisibilityChanged(bool visible);
    void gridCurrentCellChanged(int gridRow, int gridCol);
    void gridTopRowRequested(int gridRow);
    // Grid cell (0, 0) changed while both headers are shown.
    void cornerChanged();

private:
    struct Link;
    void OnGridChange(const GridChange& change);
    void OnGridDestroyed();
    void Rebuild();

    Grid* m_grid;
    Link* m_link = nullptr; // owned by the Grid's listener; gone with the Grid
    int m_listenerId = 0;

    // The mapping the view was last told about; a Grid changed inside a batch
    // keeps it until the batch's reset.
    std::vector<int> m_shown;
    int m_rowOffset = 0;
    int m_cols = 0;
    bool m_headerRow = false;
    bool m_headerCol = false;

    PictureProvider m_pictures;
    mutable std::map<std::tuple<int, int, int>, QPixmap> m_pictureCache;
    QFont m_baseFont;
    mutable std::map<std::tuple<std::string, float, int>, QFont> m_fontCache;
};

} // namespace memoran
