#pragma once

class QAbstractButton;
class QHeaderView;
class QObject;
class QTableView;

namespace memoran {

// Every table of the program draws its own header sections, of sizes its
// layout fixes; the header only follows the mouse for the table's hints.
void SetUpTableHeader(QHeaderView* header);

// One cell at a time, whole rows at the top and the mouse followed for hover
// hints. The top-left cell is pressed like a header: its button is given to
// cornerFilter and returned (nullptr where the style makes none).
QAbstractButton* SetUpTableView(QTableView* view, QObject* cornerFilter);

} // namespace memoran
