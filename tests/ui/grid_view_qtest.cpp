/*
 * Drives a Grid, the GridModel over it and the GridView that shows it, and checks that the three
 * stay in step. Some tests change the Grid and look at the view's sizes, signals and pixels;
 * others send mouse and key events to the view and look at what reaches the Grid. Two numberings
 * run through it all: Grid numbers count fixed and hidden rows, while view numbers start after the
 * fixed ones and skip hidden rows. Sizes are twips in the Grid and pixels in the view, 15 twips to
 * a pixel. Spies are attached after the set-up, so they count just the change under test.
 */
#include "ui/grid_view.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

using namespace memoran;

namespace {

// Divisible by 2 and by 3, so hiding every second or every third row leaves a round number: 75,000
// or 100,000.
constexpr int kLargeRows = 150'000;

// Twips to the pixel edge they round to, worked out here on its own.
int Px(int twips)
{
    // Integer division after adding 7 rounds to the nearest pixel for sizes from zero up: 350
    // gives 357 / 15 = 23, and 250 gives 257 / 15 = 17.
    return (twips + 7) / 15;
}

// A header row, a row-number column and data rows whose column 1 holds the row number.
void FillNumbered(Grid& grid, int dataRows, int cols)
{
    // One batch, so a view that is already attached gets the whole filling as one change; the
    // model contract test refills its grid that way.
    grid.BeginUpdate();
    // One row more than the data, for the header. With 10 data rows the Grid has rows 0 to 10, and
    // the text in column 1 equals the Grid row until something sorts or removes rows. At least two
    // columns are needed.
    grid.Reset(dataRows + 1, cols);
    grid.SetFixedRows(1);
    grid.SetFixedCols(1);
    for (int c = 1; c < cols; ++c)
        grid.SetText(0, c, "H" + std::to_string(c));
    for (int r = 1; r <= dataRows; ++r) {
        grid.SetText(r, 0, std::to_string(r));
        grid.SetText(r, 1, std::to_string(r));
    }
    grid.EndUpdate();
}

// Turns Grid numbers into a model index. A fixed or hidden row has view row -1, so the helper is
// meant for cells the view has a place for.
QModelIndex At(const GridView& view, int gridRow, int gridCol)
{
    const GridModel* model = view.Model();
    return model->index(model->ViewRow(gridRow), model->ViewCol(gridCol));
}

// Cell rectangles, header sizes and mouse events need a view that is laid out and on screen, so
// tests that use them call this first. A failed wait leaves only this helper, not the calling
// test.
void ShowView(GridView& view, QSize size = {480, 360})
{
    view.resize(size);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
}

} // namespace

// Each test builds its own Grid, so no test depends on another. Where the Grid is a local declared
// before the view, the view is destroyed first; separate tests cover both orders of destruction.
class GridViewTest : public QObject
{
    Q_OBJECT
private slots:
    void pressMapsToGridRowWithHiddenRows_data();
    void pressMapsToGridRowWithHiddenRows();
    void mappingBothWaysSkipsHiddenAndFixedRows();
    void fixedRowAndColumnAreHeaders();
    void noFixedRowMeansNoHeader();
    void mousePositionsGiveGridNumbers_data();
    void mousePositionsGiveGridNumbers();
    void mouseMoveAndClickGiveGridNumbers();
    void hiddenColumnIsHidden();
    void lookRoles_data();
    void lookRoles();
    void alignment_data();
    void alignment();
    void backColourFillsTheCellAndHighlightIsOptional_data();
    void backColourFillsTheCellAndHighlightIsOptional();
    void pictureComesFromProviderCentredAtCellHeight();
    void defaultPicturesAreTheIcons();
    void calendarRowsAndColumnsHaveExactEdges();
    void largeGridSizesOnlyDifferingRows();
    void sortResizesOnlyTheRowsThatMoved();
    void batchEndsInOneReset();
    void singleEditIsOneDataChanged();
    void headerEditUpdatesHeader();
    void visibilityShowsAndHidesView();
    void hiddenGridStartsHidden();
    void topRowRequestScrolls_data();
    void topRowRequestScrolls();
    void scrollingReportsViewport();
    void resetKeepsTopRow();
    void currentCellBothWays();
    void fitColumnWidthsFollowsContents();
    void fitColumnWidthsFindsWidestInLargeGrid();
    void typingWritesGridAndReportsGridCell();
    void typingRefused_data();
    void typingRefused();
    void gridDestroyedBeforeView();
    void modelKeepsItsContractThroughGridChanges();
    void viewDestroyedBeforeGrid();
};

// None of these rows is a multiple of 3, because the test hides those.
void GridViewTest::pressMapsToGridRowWithHiddenRows_data()
{
    QTest::addColumn<int>("gridRow");
    QTest::newRow("first data row") << 1;
    QTest::newRow("middle") << 75'001;
    QTest::newRow("near the end") << 149'998;
}

void GridViewTest::pressMapsToGridRowWithHiddenRows()
{
    QFETCH(int, gridRow);
    Grid grid;
    FillNumbered(grid, kLargeRows, 4);
    grid.BeginUpdate();
    // Hiding every third row makes Grid and view numbers drift far apart: Grid row 75,001 has the
    // header and 25,000 hidden rows above it, so it is view row 50,000.
    for (int r = 3; r <= kLargeRows; r += 3)
        grid.SetRowHidden(r, true);
    grid.EndUpdate();
    GridView view(&grid);
    ShowView(view);

    // Scroll first and take the rectangle afterwards, since the rectangle is relative to the
    // scrolled viewport.
    grid.SetTopRow(gridRow);
    const QRect rect = view.visualRect(At(view, gridRow, 1));
    // A row near the end can't always reach the top of the view, but it must be visible somewhere,
    // or the press would miss it.
    QVERIFY(view.viewport()->rect().contains(rect.center()));
    QSignalSpy pressed(&view, &GridView::mousePressed);
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, rect.center());

    QCOMPARE(view.MouseRow(), gridRow);
    QCOMPARE(view.MouseCol(), 1);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(pressed.at(0).at(0).value<Qt::MouseButton>(), Qt::LeftButton);
    QCOMPARE(pressed.at(0).at(1).toInt(), gridRow);
    QCOMPARE(pressed.at(0).at(2).toInt(), 1);
    // The signal gives the position relative to the whole view, headers included, while the press
    // was sent relative to the viewport.
    QCOMPARE(pressed.at(0).at(3).toPoint(), view.viewport()->mapTo(&view, rect.center()));
    // The current cell has moved on the press alone; the button is released only at the end.
    QCOMPARE(grid.Row(), gridRow);
    QCOMPARE(grid.Col(), 1);
    // The text in column 1 is the row number, so this shows that the cell under the mouse really
    // holds that row's data.
    QCOMPARE(view.model()->data(view.indexAt(rect.center())).toString(), QString::number(gridRow));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, rect.center());
}

void GridViewTest::mappingBothWaysSkipsHiddenAndFixedRows()
{
    Grid grid;
    FillNumbered(grid, 10, 3);
    grid.SetRowHidden(2, true);
    grid.SetRowHidden(5, true);
    GridView view(&grid);
    const GridModel* model = view.Model();

    // Eleven Grid rows less the header and two hidden ones leave 8; three columns less the fixed
    // one leave 2.
    QCOMPARE(model->rowCount(), 8);
    QCOMPARE(model->columnCount(), 2);
    // The position in this list is the view row and the value is the Grid row: view row 3 is Grid
    // row 6, because 0, 2 and 5 are left out.
    const std::vector<int> expected {1, 3, 4, 6, 7, 8, 9, 10};
    for (int v = 0; v < int(expected.size()); ++v) {
        QCOMPARE(model->GridRow(v), expected[std::size_t(v)]);
        QCOMPARE(model->ViewRow(expected[std::size_t(v)]), v);
    }
    // Rows the view doesn't show as data, whether fixed or hidden, have no view row.
    QCOMPARE(model->ViewRow(0), -1);
    QCOMPARE(model->ViewRow(2), -1);
    // A hidden row gives the next shown one instead: from Grid row 5 on to row 6, which is view
    // row 3.
    QCOMPARE(model->ViewRowAtOrBelow(5), 3);
    // The view rows are 0 to 7, so 8 is one past the end and gives -1, not a Grid row.
    QCOMPARE(model->GridRow(8), -1);
    QCOMPARE(model->GridCol(0), 1);
    QCOMPARE(model->ViewCol(2), 1);
    QCOMPARE(model->ViewCol(0), -1);
}

void GridViewTest::fixedRowAndColumnAreHeaders()
{
    Grid grid;
    FillNumbered(grid, 5, 4);
    grid.SetRowHeight(0, 300);
    grid.SetColWidth(0, 600);
    grid.SetText(0, 0, "▲");
    GridView view(&grid);
    ShowView(view);

    QVERIFY(view.horizontalHeader()->isVisible());
    QVERIFY(view.verticalHeader()->isVisible());
    // The fixed row and column set the header sizes: 300 twips are 20 pixels and 600 twips are 40.
    QCOMPARE(view.horizontalHeader()->height(), Px(300));
    QCOMPARE(view.verticalHeader()->width(), Px(600));
    // Header sections use view numbers too: section 0 across is Grid column 1, and section 3 down
    // is Grid row 4.
    QCOMPARE(view.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("H1"));
    QCOMPARE(view.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("H3"));
    QCOMPARE(view.model()->headerData(3, Qt::Vertical).toString(), QStringLiteral("4"));
    QCOMPARE(view.model()->data(view.model()->index(0, 0)).toString(), QStringLiteral("1"));

    // The header stays in place while the rows scroll.
    const QPoint headerPos = view.horizontalHeader()->pos();
    view.verticalScrollBar()->setValue(3);
    QCOMPARE(view.horizontalHeader()->pos(), headerPos);
}

void GridViewTest::noFixedRowMeansNoHeader()
{
    Grid grid;
    grid.Reset(4, 3);
    grid.SetText(0, 1, "first");
    GridView view(&grid);
    ShowView(view);
    QVERIFY(view.horizontalHeader()->isHidden());
    QVERIFY(view.verticalHeader()->isHidden());
    // Without fixed rows or columns nothing is taken off, so view and Grid numbers are the same.
    QCOMPARE(view.model()->rowCount(), 4);
    QCOMPARE(view.model()->columnCount(), 3);
    QCOMPARE(view.model()->data(view.model()->index(0, 1)).toString(), QStringLiteral("first"));
}

void GridViewTest::mousePositionsGiveGridNumbers_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("data cell") << "cell" << 3 << 2 << Qt::LeftButton;
    QTest::newRow("right button on a cell") << "cell" << 3 << 2 << Qt::RightButton;
    QTest::newRow("header row") << "header row" << 0 << 2 << Qt::LeftButton;
    QTest::newRow("row-number column") << "header col" << 3 << 0 << Qt::LeftButton;
    QTest::newRow("top-left cell") << "corner" << 0 << 0 << Qt::LeftButton;
    // -1 marks the direction in which the mouse is off the cells; the other number is still
    // reported.
    QTest::newRow("below the last row") << "below" << -1 << 2 << Qt::LeftButton;
    QTest::newRow("right of the last column") << "right" << 3 << -1 << Qt::LeftButton;
}

void GridViewTest::mousePositionsGiveGridNumbers()
{
    QFETCH(QString, where);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(Qt::MouseButton, button);
    Grid grid;
    FillNumbered(grid, 4, 4);
    // Starts away from the pressed cell (3, 2) in both row and column, so any move of the current
    // cell shows.
    grid.SetCurrentCell(1, 1);
    GridView view(&grid);
    ShowView(view, {600, 400});

    // A press has to go to the widget that receives it on screen: the viewport, a header's own
    // viewport or the corner button. The position is relative to that widget.
    QWidget* target = view.viewport();
    QPoint pos;
    const QRect cell = view.visualRect(At(view, 3, 2));
    if (where == "cell") {
        pos = cell.center();
    } else if (where == "header row") {
        target = view.horizontalHeader()->viewport();
        pos = {cell.center().x(), view.horizontalHeader()->height() / 2};
    } else if (where == "header col") {
        target = view.verticalHeader()->viewport();
        pos = {view.verticalHeader()->width() / 2, cell.center().y()};
    } else if (where == "corner") {
        // The table's top-left corner is a button, not part of either header.
        target = view.findChild<QAbstractButton*>();
        QVERIFY(target != nullptr);
        pos = target->rect().center();
    } else if (where == "below") {
        // Four rows of 20 pixels end far above the bottom edge of a view this tall, so two pixels
        // from the edge there is no cell.
        pos = {cell.center().x(), view.viewport()->height() - 2};
    } else {
        pos = {view.viewport()->width() - 2, cell.center().y()};
    }
    QSignalSpy pressed(&view, &GridView::mousePressed);
    QTest::mousePress(target, button, {}, pos);
    QCOMPARE(view.MouseRow(), row);
    QCOMPARE(view.MouseCol(), col);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(pressed.at(0).at(0).value<Qt::MouseButton>(), button);
    QCOMPARE(pressed.at(0).at(1).toInt(), row);
    QCOMPARE(pressed.at(0).at(2).toInt(), col);
    // Whichever widget took the press, the reported position is relative to the view.
    QCOMPARE(pressed.at(0).at(3).toPoint(), target->mapTo(&view, pos));
    // Only a left press on a data cell moves the current cell.
    const bool moves = where == "cell" && button == Qt::LeftButton;
    QCOMPARE(grid.Row(), moves ? 3 : 1);
    QCOMPARE(grid.Col(), moves ? 2 : 1);
    QTest::mouseRelease(target, button, {}, pos);
}

void GridViewTest::mouseMoveAndClickGiveGridNumbers()
{
    Grid grid;
    FillNumbered(grid, 6, 3);
    // With row 2 hidden, Grid row 4 is view row 2, so a view number passed on by mistake would
    // show.
    grid.SetRowHidden(2, true);
    GridView view(&grid);
    ShowView(view);
    const QPoint pos = view.visualRect(At(view, 4, 1)).center();

    QSignalSpy moved(&view, &GridView::mouseMoved);
    QTest::mouseMove(view.viewport(), pos);
    // The move may arrive later through the event loop and more than once, hence the wait and the
    // look at the last signal.
    QTRY_VERIFY(!moved.isEmpty());
    QCOMPARE(moved.last().at(0).toInt(), 4);
    QCOMPARE(moved.last().at(1).toInt(), 1);
    QCOMPARE(view.MouseRow(), 4);

    QSignalSpy clicked(&view, &GridView::clicked);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pos);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), 4);
    QCOMPARE(clicked.at(0).at(1).toInt(), 1);
    // A right click must add no further signal, so the count stays at 1.
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, pos);
    QCOMPARE(clicked.count(), 1);
}

void GridViewTest::hiddenColumnIsHidden()
{
    Grid grid;
    FillNumbered(grid, 3, 5);
    grid.SetColHidden(3, true);
    GridView view(&grid);
    ShowView(view);
    // A hidden column keeps its place in the model and is hidden in the view, unlike a hidden row,
    // which drops out of the model. That is why its view column is still valid here.
    QVERIFY(view.isColumnHidden(view.Model()->ViewCol(3)));
    QVERIFY(!view.isColumnHidden(view.Model()->ViewCol(2)));
    QVERIFY(!view.isColumnHidden(view.Model()->ViewCol(4)));
    // Column 4 follows column 2 directly.
    const QHeaderView* header = view.horizontalHeader();
    QCOMPARE(header->sectionViewportPosition(view.Model()->ViewCol(4)),
        header->sectionViewportPosition(view.Model()->ViewCol(2))
            + header->sectionSize(view.Model()->ViewCol(2)));
    grid.SetColHidden(3, false);
    QVERIFY(!view.isColumnHidden(view.Model()->ViewCol(3)));
}

void GridViewTest::lookRoles_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("back colour") << int(Qt::BackgroundRole) << QVariant(QColor(0, 255, 255));
    QTest::newRow("fore colour") << int(Qt::ForegroundRole) << QVariant(QColor(250, 250, 250));
    // The column format changes what is shown, while editing gets the text as it was set: 2020/5/1
    // is shown as 2020/05/01.
    QTest::newRow("text") << int(Qt::DisplayRole) << QVariant(QStringLiteral("2020/05/01"));
    QTest::newRow("typed text") << int(Qt::EditRole) << QVariant(QStringLiteral("2020/5/1"));
}

void GridViewTest::lookRoles()
{
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    Grid grid;
    FillNumbered(grid, 3, 4);
    grid.SetColFormat(2, "yyyy/mm/dd");
    grid.SetText(2, 2, "2020/5/1");
    grid.SetBackColor(2, 2, 2, 2, Rgb(0, 255, 255));
    grid.SetForeColor(2, 2, 2, 2, Rgb(250, 250, 250));
    GridView view(&grid);
    const QVariant value = view.model()->data(At(view, 2, 2), role);
    // The model answers the colour roles with a brush, so the colours are compared and not the
    // variants themselves.
    if (expected.typeId() == QMetaType::QColor)
        QCOMPARE(value.value<QBrush>().color(), expected.value<QColor>());
    else
        QCOMPARE(value, expected);
    // An unset look leaves the view's own.
    QVERIFY(!view.model()->data(At(view, 3, 2), Qt::BackgroundRole).isValid());
}

void GridViewTest::alignment_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("colAlign");
    QTest::addColumn<int>("cellAlign");
    QTest::addColumn<int>("expected");
    // The alignment of the cell wins over that of the column; with neither set, the text decides.
    // Numbers go right and other text goes left, dates included.
    const int none = int(Align::Default);
    QTest::newRow("number right") << "123" << none << none << int(Qt::AlignRight);
    QTest::newRow("text left") << "abc" << none << none << int(Qt::AlignLeft);
    QTest::newRow("date left") << "2020/05/01" << none << none << int(Qt::AlignLeft);
    QTest::newRow("column") << "abc" << int(Align::Right) << none << int(Qt::AlignRight);
    QTest::newRow("cell over column")
        << "123" << int(Align::Right) << int(Align::Left) << int(Qt::AlignLeft);
    QTest::newRow("centred cell") << "abc" << none << int(Align::Center) << int(Qt::AlignHCenter);
    // General on a column follows the text as well, so a negative decimal counts as a number and
    // goes right.
    QTest::newRow("general column") << "-4.5" << int(Align::General) << none << int(Qt::AlignRight);
}

void GridViewTest::alignment()
{
    QFETCH(QString, text);
    QFETCH(int, colAlign);
    QFETCH(int, cellAlign);
    QFETCH(int, expected);
    Grid grid;
    FillNumbered(grid, 2, 3);
    grid.SetText(1, 2, text.toStdString());
    grid.SetColAlign(2, Align(colAlign));
    grid.SetCellAlign(1, 2, 1, 2, Align(cellAlign));
    GridView view(&grid);
    // The model adds vertical centring to every one of these horizontal alignments.
    QCOMPARE(view.model()->data(At(view, 1, 2), Qt::TextAlignmentRole).toInt(),
        expected | int(Qt::AlignVCenter));
}

void GridViewTest::backColourFillsTheCellAndHighlightIsOptional_data()
{
    QTest::addColumn<bool>("highlight");
    QTest::newRow("no highlight") << false;
    QTest::newRow("highlight") << true;
}

void GridViewTest::backColourFillsTheCellAndHighlightIsOptional()
{
    QFETCH(bool, highlight);
    Grid grid;
    FillNumbered(grid, 4, 3);
    // Two coloured cells, one with its own font and one that will be current, so that the plain
    // fill and the highlight can be told apart in one picture.
    grid.SetBackColor(2, 1, 2, 1, Rgb(255, 201, 199));
    grid.SetBackColor(3, 1, 3, 1, Rgb(199, 214, 243));
    grid.SetFontName(2, 1, 2, 1, "Times Roman");
    grid.SetFontSize(2, 1, 2, 1, 13);
    grid.SetBold(2, 1, 2, 1, true);
    grid.SetCurrentCell(3, 1);
    GridView view(&grid);
    // With grid lines on, pixels at the cell's edge could take the colour of the line.
    view.SetGridLines(false);
    view.SetSelectionHighlight(highlight);
    ShowView(view);

    const QFont font = view.model()->data(At(view, 2, 1), Qt::FontRole).value<QFont>();
    QCOMPARE(font.families().value(0), QStringLiteral("Times Roman"));
    QCOMPARE(font.pointSizeF(), 13.0);
    QVERIFY(font.bold());

    const QRect cell = view.visualRect(At(view, 2, 1));
    const QImage image = view.viewport()->grab().toImage();
    // Every corner of the cell takes its colour, with no grid line between cells.
    for (const QPoint& p : {cell.topLeft(), cell.topRight(), cell.bottomLeft(), cell.bottomRight()})
        QCOMPARE(image.pixelColor(p), QColor(255, 201, 199));
    const QRect current = view.visualRect(At(view, 3, 1));
    const QColor expected
        = highlight ? view.palette().color(QPalette::Highlight) : QColor(199, 214, 243);
    // The highlight covers the cell's own colour; switched off, the current cell looks like any
    // other.
    QCOMPARE(image.pixelColor(current.topLeft() + QPoint(1, 1)), expected);
}

void GridViewTest::pictureComesFromProviderCentredAtCellHeight()
{
    Grid grid;
    FillNumbered(grid, 3, 7);
    // Sets every row, the header included, so the header's own height has to follow it. 1000 twips
    // are 67 pixels.
    grid.SetAllRowHeights(1000);
    grid.SetRowHeight(0, 300);
    grid.SetColWidth(5, 1200);
    // The cell has both a text and a picture, and the pixels below show the picture at its centre.
    grid.SetText(2, 5, "7");
    grid.SetForeColor(1, 5, 3, 5, Rgb(250, 250, 250));
    grid.SetPicture(2, 5, 7);
    grid.SetPictureAlign(1, 5, 3, 5, Align::Center);

    std::vector<std::pair<int, QSize>> calls;
    GridView view(&grid);
    // The provider notes each request and gives a plain red square of the size asked for. The list
    // is declared before the view and so outlives the provider held there.
    view.SetPictureProvider([&calls](int number, QSize size) {
        calls.emplace_back(number, size);
        QPixmap pixmap(size);
        pixmap.fill(QColor(255, 0, 0));
        return pixmap;
    });
    ShowView(view, {700, 400});

    const QRect cell = view.visualRect(At(view, 2, 5));
    const QImage image = view.viewport()->grab().toImage();
    // Without this check the loop below would pass on an empty list and prove nothing.
    QVERIFY(!calls.empty());
    for (const auto& [number, size] : calls) {
        QCOMPARE(number, 7);
        // The picture is a square as high as the cell, about 67 pixels in a column of 80, which
        // leaves some 6 pixels free at each side.
        QCOMPARE(size, QSize(cell.height(), cell.height()));
    }
    QCOMPARE(image.pixelColor(cell.center()), QColor(255, 0, 0));
    QCOMPARE(image.pixelColor(cell.center().x(), cell.top()), QColor(255, 0, 0));
    // Narrower than the cell and centred: white at both sides.
    QCOMPARE(image.pixelColor(cell.left() + 1, cell.center().y()), QColor(Qt::white));
    QCOMPARE(image.pixelColor(cell.right() - 1, cell.center().y()), QColor(Qt::white));
    // The cached picture is drawn again without asking the provider.
    const std::size_t asked = calls.size();
    // Repaint draws at once, so the number of requests can be compared straight after it.
    view.viewport()->repaint();
    QCOMPARE(calls.size(), asked);
}

void GridViewTest::defaultPicturesAreTheIcons()
{
    Grid grid;
    FillNumbered(grid, 2, 3);
    grid.SetPicture(1, 2, 3);
    GridView view(&grid);
    // With no provider set, the view has a picture of its own for this number. A cell without a
    // picture number gives no value at all.
    const QPixmap picture = view.model()->data(At(view, 1, 2), Qt::DecorationRole).value<QPixmap>();
    QVERIFY(!picture.isNull());
    QVERIFY(!view.model()->data(At(view, 2, 2), Qt::DecorationRole).isValid());
}

void GridViewTest::calendarRowsAndColumnsHaveExactEdges()
{
    Grid grid;
    // No rows or columns are fixed, so the header sections below can be addressed by Grid number.
    grid.Reset(29, 15);
    const int weekHeights[] = {80, 350, 250, 250};
    grid.SetRowHeight(0, 80);
    grid.SetRowHeight(1, 350);
    // Six groups of four rows, each 80 + 350 + 250 + 250 = 930 twips. With the first two rows
    // (430) and the last (80) that makes 6090.
    for (int r = 2; r <= 25; ++r)
        grid.SetRowHeight(r, weekHeights[(r - 2) % 4]);
    grid.SetRowHeight(26, 0);
    grid.SetRowHeight(27, 0);
    grid.SetRowHeight(28, 80);
    grid.SetColWidth(0, 90);
    for (int c = 1; c <= 13; ++c)
        grid.SetColWidth(c, c % 2 == 1 ? 1830 : 70);
    grid.SetColWidth(14, 20);

    GridView view(&grid);
    view.SetGridLines(false);
    view.SetScrollBars(false);
    // 100 twips larger than the contents each way, so every row fits and the last one can be the
    // bottom row.
    ShowView(view, {Px(13440), Px(6190)});

    const QHeaderView* rows = view.verticalHeader();
    // Each edge is rounded from its distance to the start, not by adding up rounded sizes. The
    // columns show why: six gaps of 70 twips would each round to 5 pixels, and the separate sizes
    // would add up to 891 pixels, while 13340 twips are 889.
    for (int r = 0; r < 29; ++r)
        QCOMPARE(rows->sectionPosition(r), Px(grid.RowTop(r)));
    QCOMPARE(rows->sectionSize(26), 0);
    QCOMPARE(rows->sectionSize(27), 0);
    // The two rows of zero height stay in the view but take no space, so row 28 starts where row
    // 25 ends.
    QCOMPARE(rows->sectionPosition(28), rows->sectionPosition(25) + rows->sectionSize(25));
    QCOMPARE(rows->length(), Px(6090));
    const QHeaderView* cols = view.horizontalHeader();
    for (int c = 0; c < 15; ++c)
        QCOMPARE(cols->sectionPosition(c), Px(grid.ColLeft(c)));
    QCOMPARE(cols->length(), Px(13340));
    QCOMPARE(grid.TopRow(), 0);
    QCOMPARE(grid.BottomRow(), 28);
}

void GridViewTest::largeGridSizesOnlyDifferingRows()
{
    Grid grid;
    FillNumbered(grid, kLargeRows, 3);
    grid.SetDefaultRowHeight(400);
    grid.SetRowHeight(0, 350);
    grid.SetRowHeight(10, 1000);
    // A height of zero doesn't hide the row: it still has a view row, with a section of size 0.
    grid.SetRowHeight(20, 0);
    GridView view(&grid);
    ShowView(view);

    const QHeaderView* rows = view.verticalHeader();
    QCOMPARE(rows->defaultSectionSize(), Px(400));
    QCOMPARE(view.horizontalHeader()->height(), Px(350));
    QCOMPARE(rows->sectionSize(view.Model()->ViewRow(10)), Px(1000));
    QCOMPARE(rows->sectionSize(view.Model()->ViewRow(20)), 0);
    // Only rows 10 and 20 differ from the default of 27 pixels. The header's 350 twips belong to
    // the horizontal header and aren't counted here.
    int differing = 0;
    for (int v = 0; v < rows->count(); ++v)
        differing += rows->sectionSize(v) != Px(400);
    QCOMPARE(differing, 2);
}

void GridViewTest::sortResizesOnlyTheRowsThatMoved()
{
    Grid grid;
    FillNumbered(grid, kLargeRows, 3);
    // Two rows with heights of their own, which must travel with their rows in the sort.
    grid.SetRowHeight(5, 600);
    grid.SetRowHeight(6, 900);
    GridView view(&grid);
    ShowView(view);
    QSignalSpy resets(view.model(), &QAbstractItemModel::modelReset);
    QSignalSpy resized(view.verticalHeader(), &QHeaderView::sectionResized);

    grid.Sort(1, SortOrder::Descending);

    QCOMPARE(resets.count(), 1);
    // Two rows back to the default and two rows at their new places.
    QCOMPARE(resized.count(), 4);
    // Descending order turns row r into 150,001 - r, so the height of row 5 is now at row 149,996,
    // and row 5 itself has the default of 300 twips.
    QCOMPARE(
        view.verticalHeader()->sectionSize(view.Model()->ViewRow(kLargeRows + 1 - 5)), Px(600));
    QCOMPARE(view.verticalHeader()->sectionSize(view.Model()->ViewRow(5)), Px(300));
    // The texts are sorted as numbers: compared as text, 99999 would come before 150000.
    QCOMPARE(view.model()->data(view.model()->index(0, 0)).toString(), QString::number(kLargeRows));
}

void GridViewTest::batchEndsInOneReset()
{
    Grid grid;
    FillNumbered(grid, kLargeRows, 4);
    GridView view(&grid);
    ShowView(view);
    QSignalSpy resets(view.model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(view.model(), &QAbstractItemModel::dataChanged);

    grid.BeginUpdate();
    // Hides 75,000 rows and sets 150 texts, all of them in hidden rows, since a multiple of 1000
    // is even.
    for (int r = 1; r <= kLargeRows; ++r) {
        if (r % 2 == 0)
            grid.SetRowHidden(r, true);
        if (r % 1000 == 0)
            grid.SetText(r, 2, "x");
    }
    grid.SetBackColor(1, 1, 20, 3, Rgb(0, 255, 255));
    grid.EndUpdate();

    QCOMPARE(resets.count(), 1);
    // The reset already makes the view read everything again, so no cell is announced on its own.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(view.model()->rowCount(), kLargeRows / 2);
    // Row 2 is hidden, so the second row of the view is Grid row 3.
    QCOMPARE(view.Model()->GridRow(1), 3);
}

void GridViewTest::singleEditIsOneDataChanged()
{
    Grid grid;
    FillNumbered(grid, 10, 4);
    grid.SetRowHidden(4, true);
    GridView view(&grid);
    QSignalSpy resets(view.model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(view.model(), &QAbstractItemModel::dataChanged);

    grid.SetText(6, 2, "changed");
    grid.SetBackColor(7, 3, 7, 3, Rgb(255, 255, 0));
    // The text is stored in the Grid, but a hidden row has no index to announce, so the count
    // below stays at 2.
    grid.SetText(4, 2, "hidden row");

    QCOMPARE(resets.count(), 0);
    QCOMPARE(changed.count(), 2);
    // The first and last index of the change are the same, so just one cell is read again.
    QCOMPARE(changed.at(0).at(0).toModelIndex(), At(view, 6, 2));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), At(view, 6, 2));
    QCOMPARE(changed.at(1).at(0).toModelIndex(), At(view, 7, 3));
    QCOMPARE(view.model()->data(At(view, 6, 2)).toString(), QStringLiteral("changed"));
}

void GridViewTest::headerEditUpdatesHeader()
{
    Grid grid;
    FillNumbered(grid, 3, 4);
    GridView view(&grid);
    QSignalSpy header(view.model(), &QAbstractItemModel::headerDataChanged);
    // A change in the fixed row goes out as a header change, for the section that shows Grid
    // column 3.
    grid.SetText(0, 3, "▼");
    QCOMPARE(header.count(), 1);
    QCOMPARE(header.at(0).at(0).value<Qt::Orientation>(), Qt::Horizontal);
    QCOMPARE(header.at(0).at(1).toInt(), view.Model()->ViewCol(3));
    QCOMPARE(view.model()->headerData(view.Model()->ViewCol(3), Qt::Horizontal).toString(),
        QStringLiteral("▼"));
}

void GridViewTest::visibilityShowsAndHidesView()
{
    Grid grid;
    FillNumbered(grid, 3, 3);
    QWidget window;
    // The window owns the view and is declared after the Grid, so the view goes before the Grid
    // does.
    auto* view = new GridView(&grid, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(view->isVisible());
    grid.SetVisible(false);
    QVERIFY(!view->isVisible());
    grid.SetVisible(true);
    QVERIFY(view->isVisible());
    // Inside a batch the change waits for its end.
    grid.BeginUpdate();
    grid.SetVisible(false);
    QVERIFY(view->isVisible());
    grid.EndUpdate();
    QVERIFY(!view->isVisible());
}

void GridViewTest::hiddenGridStartsHidden()
{
    Grid grid;
    FillNumbered(grid, 3, 3);
    grid.SetVisible(false);
    QWidget window;
    auto* view = new GridView(&grid, &window);
    // Showing a window also shows those children that weren't hidden explicitly, so the view has
    // to hide itself when it is built on a hidden Grid.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!view->isVisible());
}

void GridViewTest::topRowRequestScrolls_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("top");
    QTest::newRow("shown row") << 500 << 500;
    QTest::newRow("hidden row gives the next shown") << 501 << 502;
    QTest::newRow("first data row") << 1 << 1;
    QTest::newRow("header row gives the first data row") << 0 << 1;
}

void GridViewTest::topRowRequestScrolls()
{
    QFETCH(int, requested);
    QFETCH(int, top);
    Grid grid;
    FillNumbered(grid, 2000, 3);
    grid.SetRowHidden(501, true);
    GridView view(&grid);
    ShowView(view);
    // Starts far below all the requested rows, so even the request for row 1 has to scroll.
    grid.SetTopRow(1500);

    grid.SetTopRow(requested);
    QCOMPARE(view.Model()->GridRow(view.rowAt(0)), top);
    // The Grid ends up with the row that is really at the top, not the one asked for: a request
    // for hidden row 501 reads back as 502.
    QCOMPARE(grid.TopRow(), top);
}

void GridViewTest::scrollingReportsViewport()
{
    Grid grid;
    FillNumbered(grid, 1000, 3);
    grid.SetRowHidden(110, true);
    GridView view(&grid);
    ShowView(view);
    const int rowPx = Px(300);
    const int height = view.viewport()->height();

    // The scroll bar counts rows, not pixels.
    view.verticalScrollBar()->setValue(100);
    // View row 100 is Grid row 101; Grid row 110 is hidden, so the rows below it are one further
    // on.
    const int lastVisible = 100 + (height - 1) / rowPx;
    // The sum below holds only if the view reaches past the hidden row. A viewport of 340 pixels,
    // for example, gives 100 + 339 / 20 = 116.
    QVERIFY(lastVisible > 110);
    QCOMPARE(grid.TopRow(), 101);
    // View row to Grid row adds one for the header and one for hidden row 110, so 116 would be
    // 118. A row that is only partly visible counts as the bottom row.
    QCOMPARE(grid.BottomRow(), lastVisible + 2);

    // Five more rows of space move the bottom row and leave the top row alone. The new size may be
    // handled later, hence the wait.
    view.resize(view.width(), view.height() + 5 * rowPx);
    QTRY_COMPARE(
        grid.BottomRow(), view.Model()->GridRow(100 + (view.viewport()->height() - 1) / rowPx));
    QCOMPARE(grid.TopRow(), 101);

    // The last row can't be scrolled to the top of a full view, but the request must at least
    // bring it into sight at the bottom.
    grid.SetTopRow(grid.Rows() - 1);
    QCOMPARE(grid.BottomRow(), grid.Rows() - 1);
}

void GridViewTest::resetKeepsTopRow()
{
    Grid grid;
    FillNumbered(grid, 3000, 3);
    GridView view(&grid);
    ShowView(view);
    view.verticalScrollBar()->setValue(1200);
    QCOMPARE(grid.TopRow(), 1201);
    grid.Sort(1, SortOrder::Descending);
    // The reset after a sort would otherwise send the view back to the start. The Grid row number
    // is kept, not the record that stood there before the sort.
    QCOMPARE(view.Model()->GridRow(view.rowAt(0)), 1201);
}

void GridViewTest::currentCellBothWays()
{
    Grid grid;
    FillNumbered(grid, 50, 4);
    grid.SetRowHidden(3, true);
    GridView view(&grid);
    ShowView(view);
    QSignalSpy current(&view, &GridView::currentCellChanged);

    grid.SetCurrentCell(7, 2);
    // From Grid to view: the view's index follows and is reported once, in Grid numbers.
    QCOMPARE(view.currentIndex(), At(view, 7, 2));
    QCOMPARE(current.count(), 1);
    QCOMPARE(current.at(0).at(0).toInt(), 7);
    QCOMPARE(current.at(0).at(1).toInt(), 2);

    QTest::mouseClick(
        view.viewport(), Qt::LeftButton, {}, view.visualRect(At(view, 5, 3)).center());
    // From view to Grid: a click moves the Grid's current cell, again with a single report.
    QCOMPARE(grid.Row(), 5);
    QCOMPARE(grid.Col(), 3);
    QCOMPARE(current.count(), 2);
    QCOMPARE(current.at(1).at(0).toInt(), 5);
    QCOMPARE(current.at(1).at(1).toInt(), 3);

    QTest::keyClick(&view, Qt::Key_Up);
    QCOMPARE(grid.Row(), 4);
    QTest::keyClick(&view, Qt::Key_Up);
    // Up from row 4 steps over hidden row 3 and lands on row 2.
    QCOMPARE(grid.Row(), 2);

    // Moving the current cell from the Grid leaves the scrolling to the Grid's top row.
    grid.SetCurrentCell(45, 2);
    QCOMPARE(view.currentIndex(), At(view, 45, 2));
    QCOMPARE(view.Model()->GridRow(view.rowAt(0)), 1);

    // A current cell in a hidden row has no place in the view.
    grid.SetCurrentCell(3, 2);
    QVERIFY(!view.currentIndex().isValid());
    // The Grid keeps its current cell although the view has none; the view must not write its
    // empty index back.
    QCOMPARE(grid.Row(), 3);
}

void GridViewTest::fitColumnWidthsFollowsContents()
{
    Grid grid;
    FillNumbered(grid, 4, 5);
    const std::string longText = "とても長い名前のテキストです";
    grid.SetText(2, 1, longText);
    grid.SetText(3, 2, "ab");
    grid.SetText(1, 3, "much longer than the hidden row");
    // The longest text of column 3 is in this row, so the upper limit checked below fails if
    // hidden rows are measured.
    grid.SetRowHidden(1, true);
    grid.SetText(4, 3, "bold");
    grid.SetBold(4, 3, 4, 3, true);
    // Larger and bold, so the width is right only if the cell is measured in its own font.
    grid.SetFontSize(4, 3, 4, 3, 20);
    grid.SetColHidden(4, true);
    // A width the fitting wouldn't arrive at, to show that hidden columns are left as they are.
    grid.SetColWidth(4, 1234);
    GridView view(&grid);
    ShowView(view, {900, 300});
    QSignalSpy resets(view.model(), &QAbstractItemModel::modelReset);

    const int margin = 90;
    view.FitColumnWidths(margin);

    // All the widths are set as one batch, so the model is reset once and not for each column.
    QCOMPARE(resets.count(), 1);
    const QFontMetrics plain(view.font());
    const int longWidth = plain.horizontalAdvance(QString::fromStdString(longText));
    // Text is measured in pixels and column widths are twips, hence the factor 15. The margin is
    // in twips already.
    QVERIFY(grid.ColWidth(1) >= longWidth * 15 + margin);
    // Up to 8 pixels are allowed for padding around the text; more would mean that the column was
    // fitted to something else.
    QVERIFY(grid.ColWidth(1) <= (longWidth + 8) * 15 + margin);
    // The header "H2" is wider than "ab".
    QVERIFY(grid.ColWidth(2) < 1000);
    QVERIFY(grid.ColWidth(2) >= plain.horizontalAdvance("H2") * 15 + margin);
    const QFontMetrics bold(view.Model()->CellFont(grid.Style(4, 3)));
    QVERIFY(grid.ColWidth(3) >= bold.horizontalAdvance("bold") * 15 + margin);
    QVERIFY(grid.ColWidth(3) < plain.horizontalAdvance("much longer than the hidden row") * 15);
    QCOMPARE(grid.ColWidth(4), 1234);
    // The view shows the new widths: the long text fits its column.
    QVERIFY(view.horizontalHeader()->sectionSize(view.Model()->ViewCol(1)) >= longWidth);
}

void GridViewTest::fitColumnWidthsFindsWidestInLargeGrid()
{
    Grid grid;
    FillNumbered(grid, kLargeRows, 3);
    // Few wide letters alternate with many narrow ones, so the number of letters says little about
    // the width.
    for (int r = 1; r <= kLargeRows; ++r)
        grid.SetText(r, 2, r % 2 == 0 ? "WWWWWWWWW" : "iiiiiiiiiiiiiiiiiiiiiiii");
    const std::string widest = "WWWWWWWWWWWWWWWWWWWWWWWWWW";
    // A single row deep in the data is the widest, so measuring only the first or the visible rows
    // would miss it.
    grid.SetText(77'777, 2, widest);
    GridView view(&grid);
    // The view is never shown here: fitting needs the model and the font, not a window.
    view.FitColumnWidths(0);
    const int width = QFontMetrics(view.font()).horizontalAdvance(QString::fromStdString(widest));
    QVERIFY(grid.ColWidth(2) >= width * 15);
    QVERIFY(grid.ColWidth(2) <= (width + 8) * 15);
}

void GridViewTest::typingWritesGridAndReportsGridCell()
{
    Grid grid;
    FillNumbered(grid, 6, 4);
    grid.SetRowHidden(2, true);
    grid.SetEditable(true);
    grid.SetColEditable(1, false);
    // Row 4 is view row 2, so the report below is right only in Grid numbers.
    grid.SetCurrentCell(4, 3);
    GridView view(&grid);
    ShowView(view);
    std::vector<std::string> textWhenReported;
    QSignalSpy finished(&view, &GridView::typingFinished);
    // Reads the Grid at the moment of the signal, to prove that the text is stored before the
    // typing is reported and a receiver can rely on it.
    connect(&view, &GridView::typingFinished, this,
        [&](int row, int col) { textWhenReported.emplace_back(grid.Text(row, col)); });
    QSignalSpy changed(view.model(), &QAbstractItemModel::dataChanged);

    QTest::keyClick(&view, Qt::Key_F2);
    auto* editor = view.findChild<QLineEdit*>();
    QVERIFY(editor != nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "2020/05/01");
    // Letters in the editor change nothing in the Grid until Return is pressed.
    QCOMPARE(finished.count(), 0);
    QTest::keyClick(editor, Qt::Key_Return);

    // The editor may hand over its text only when the event loop runs, so the test waits for the
    // report.
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), 4);
    QCOMPARE(finished.at(0).at(1).toInt(), 3);
    QCOMPARE(grid.Text(4, 3), std::string("2020/05/01"));
    QCOMPARE(textWhenReported, std::vector<std::string> {"2020/05/01"});
    QCOMPARE(changed.count(), 1);
}

void GridViewTest::typingRefused_data()
{
    QTest::addColumn<bool>("gridEditable");
    QTest::addColumn<bool>("colEditable");
    // Both the grid and the column must allow typing; each row takes away one of the two.
    QTest::newRow("column forbids typing") << true << false;
    QTest::newRow("grid forbids typing") << false << true;
}

void GridViewTest::typingRefused()
{
    QFETCH(bool, gridEditable);
    QFETCH(bool, colEditable);
    Grid grid;
    FillNumbered(grid, 4, 4);
    grid.SetText(2, 2, "kept");
    grid.SetEditable(gridEditable);
    grid.SetColEditable(2, colEditable);
    grid.SetCurrentCell(2, 2);
    GridView view(&grid);
    ShowView(view);
    QSignalSpy finished(&view, &GridView::typingFinished);

    // Puts a text starting with x in the same column. The key X could then jump there as a
    // keyboard search, and the current row is checked for that.
    grid.SetText(3, 2, "xylophone");
    QTest::keyClick(&view, Qt::Key_F2);
    QTest::keyClick(&view, Qt::Key_X);
    QCOMPARE(grid.Row(), 2);
    // The third way to start typing, after F2 and a letter key; all of them must leave the cell
    // without an editor.
    QTest::mouseDClick(
        view.viewport(), Qt::LeftButton, {}, view.visualRect(At(view, 2, 2)).center());
    QVERIFY(view.findChild<QLineEdit*>() == nullptr);
    QCOMPARE(grid.Text(2, 2), std::string("kept"));
    QCOMPARE(finished.count(), 0);
    // The neighbouring column still takes typing when the grid allows it.
    if (gridEditable) {
        grid.SetCurrentCell(2, 3);
        QTest::keyClick(&view, Qt::Key_F2);
        QVERIFY(view.findChild<QLineEdit*>() != nullptr);
    }
}

void GridViewTest::gridDestroyedBeforeView()
{
    auto grid = std::make_unique<Grid>();
    FillNumbered(*grid, 20, 3);
    GridView view(grid.get());
    ShowView(view);
    QSignalSpy resets(view.model(), &QAbstractItemModel::modelReset);
    // The Grid goes while the view is on screen. The model must tell the view by a reset, so that
    // no old index is used again.
    grid.reset();
    QCOMPARE(resets.count(), 1);
    QVERIFY(view.SourceGrid() == nullptr);
    QCOMPARE(view.model()->rowCount(), 0);
    // Drawing and fitting have no result to compare; they only have to get by without a Grid.
    view.viewport()->repaint();
    view.FitColumnWidths(100);
}

void GridViewTest::viewDestroyedBeforeGrid()
{
    Grid grid;
    FillNumbered(grid, 20, 3);
    {
        GridView view(&grid);
        ShowView(view);
    }
    // Each of these calls would notify a view that is attached. The one above is gone, so the Grid
    // must have let go of it.
    grid.SetText(3, 1, "after");
    grid.Sort(1, SortOrder::Ascending);
    grid.SetCurrentCell(2, 2);
    grid.SetTopRow(5);
    grid.SetVisible(false);
    // A new view of the same Grid starts from its state.
    GridView view(&grid);
    QCOMPARE(view.model()->rowCount(), 20);
    // The Grid was set invisible while it had no view, and the new one takes that over.
    QVERIFY(view.isHidden());
}

// Qt's own checker of the model's answers and signals, after every change
// a screen makes to its grid; it fails the test at the first broken rule.
void GridViewTest::modelKeepsItsContractThroughGridChanges()
{
    Grid grid;
    FillNumbered(grid, 40, 5);
    GridView view(&grid);
    // Attached before the changes, because it checks each signal against what the model said
    // before.
    QAbstractItemModelTester tester(
        view.Model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    ShowView(view);

    grid.SetText(3, 2, "変更");
    grid.SetText(0, 1, "見出し");
    grid.SetRowHidden(5, true);
    // Edits in a hidden row, and below in a hidden column, where the model might announce an index
    // it doesn't have.
    grid.SetText(5, 2, "隠れた行");
    grid.SetColHidden(3, true);
    grid.SetText(2, 3, "隠れた列");
    // Column 0 turns from header into data, so every view column moves up by one.
    grid.SetFixedCols(0);
    grid.Sort(1, SortOrder::Descending);
    grid.RemoveRow(7);
    // Inside one batch the shown rows shrink to almost none while the Grid grows to 60 rows; the
    // model may show only the final state.
    grid.BeginUpdate();
    grid.SetAllRowsHidden(true);
    grid.SetRowHidden(2, false);
    grid.SetRows(60);
    grid.EndUpdate();
    grid.SetColHidden(3, false);
    // Shrinks the Grid step by step down to one cell and then clears it, to reach the smallest
    // sizes.
    grid.Reset(3, 2);
    grid.SetFixedRows(0);
    grid.Reset(1, 1);
    grid.Clear();
    // Growing again from the cleared state must work too: the header row is back and 12 data rows
    // remain.
    FillNumbered(grid, 12, 3);
    QCOMPARE(view.Model()->rowCount(), 12);
}

QTEST_MAIN(GridViewTest)
#include "grid_view_qtest.moc"
