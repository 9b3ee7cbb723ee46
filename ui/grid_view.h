#pragma once

#include "core/grid.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QFont>
#include <QPixmap>
#include <QPoint>
#include <QTableView>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

class QAbstractButton;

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
    Grid* grid() const { return m_grid; }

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

// The table of every screen: draws a Grid's colours, fonts, pictures and
// alignment, keeps the Grid's current cell, top and bottom row in step with
// what it shows, and reports mouse events in Grid numbers. Positions in the
// signals are in this widget's pixels.
class GridView : public QTableView
{
    Q_OBJECT
public:
    // Pixels between a cell's left and right edges and its text.
    static constexpr int kTextPadding = 2;

    explicit GridView(Grid* grid, QWidget* parent = nullptr);
    ~GridView() override;

    Grid* grid() const { return m_model->grid(); }
    GridModel* gridModel() const { return m_model; }

    // The Grid row and column under the pointer at the last mouse event: the
    // fixed row or column's headers give 0, no cell gives -1.
    int MouseRow() const { return m_mouseRow; }
    int MouseCol() const { return m_mouseCol; }

    // Widens or narrows every shown column to its widest text (and picture)
    // over the shown rows plus marginTwips, and writes the widths to the Grid.
    void FitColumnWidths(int marginTwips);

    void SetGridLines(bool on);
    void SetScrollBars(bool on);
    // Off by default: the screens mark their cells with their own colours.
    void SetSelectionHighlight(bool on);
    bool SelectionHighlight() const { return m_highlight; }
    // The fixed row and column show as headers unless this is off.
    void SetHeadersVisible(bool on);
    void SetPictureProvider(GridModel::PictureProvider provider);

signals:
    void mousePressed(Qt::MouseButton button, int gridRow, int gridCol, QPoint pos);
    void clicked(int gridRow, int gridCol);
    void mouseMoved(int gridRow, int gridCol, QPoint pos);
    void currentCellChanged(int gridRow, int gridCol);
    // After the typed text was written to the Grid and the editor closed.
    void typingFinished(int gridRow, int gridCol);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyboardSearch(const QString& search) override;

private:
    void ApplyLayout();
    void ApplyRowHeights();
    void ApplyColWidths();
    void SyncCurrentFromGrid();
    void ScrollToGridRow(int gridRow);
    void ReportViewport();
    void UpdateHeaders();
    void TrackMouse(int gridRow, int gridCol);
    void OnHeaderMouse(Qt::Orientation orientation, QEvent::Type type, Qt::MouseButton button,
        int section, QPoint headerPos);
    void OnCornerMouse(QEvent::Type type, Qt::MouseButton button, QPoint cornerPos);
    void PaintCorner();
    int GridRowAt(int y) const;
    int GridColAt(int x) const;

    GridModel* m_model;
    QAbstractButton* m_corner = nullptr;
    bool m_highlight = false;
    bool m_headersVisible = true;
    bool m_resetting = false;
    bool m_syncing = false;
    bool m_leftPressed = false;
    int m_mouseRow = -1;
    int m_mouseCol = -1;
    std::optional<std::pair<int, int>> m_typed;
    std::vector<int> m_sizedRows; // view rows whose height is not the default
};

} // namespace memoran
