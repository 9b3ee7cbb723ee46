#pragma once

#include "ui/grid_model.h"

#include <QEvent>
#include <QPoint>
#include <QTableView>

#include <optional>
#include <string>
#include <vector>

class QAbstractButton;

namespace memoran {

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

    Grid* SourceGrid() const { return m_model->SourceGrid(); }
    GridModel* Model() const { return m_model; }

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
