#pragma once

#include "calc/list_rows.h"
#include "ui/mouse.h"

#include <QWidget>

#include <cstdint>
#include <unordered_map>

class QLabel;
class QLineEdit;
class QPushButton;

namespace memoran {

class ListView;
struct Session;

// The list and search screen: every occasion of the anniversary table,
// narrowed by year or year range and by keyword, sorted by a header click.
// Searches only hide rows; "再表示" and "全検索" show them all again.
// Its controls are made when it is first shown or first reached into (an
// accessor or an action): a start that shows the calendar makes none of them.
class ListScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ListScreen(Session& session, QWidget* parent = nullptr);
    ~ListScreen() override;

    void setVisible(bool visible) override;

    // The year box to today's year, as every load of the database leaves it
    // (before the controls are made: when they are made).
    void ShowThisYear();
    // Every occasion again, in date order, when a load or a generation has
    // replaced them since the list last showed them. Showing the screen
    // and every action on it do this first.
    void ShowOccasions();

    // "年度検索" or Enter in the year box.
    void RunYearSearch();
    // "絞込検索" or Enter in the keyword box: narrows the rows still shown.
    void RunKeywordNarrowing();
    // "全検索": every row again, then the narrowing.
    void RunFullSearch();
    // "再表示": every row again, at least five.
    void ShowAllEntries();
    // "エクセル出力": the shown rows to the list's workbook, then the offer to open it.
    void RunExport();

    SortDirection Direction() const { return m_direction; }
    const ListRows& Rows() const { return m_rows; }

    // The background strip behind the search row.
    QWidget* Background() { return Built().m_background; }
    QLineEdit* YearBox() { return Built().m_yearBox; }
    QLabel* YearSearchButton() { return Built().m_yearSearchButton; }
    QPushButton* ResetButton() { return Built().m_resetButton; }
    QLineEdit* KeywordBox() { return Built().m_keywordBox; }
    QLabel* NarrowButton() { return Built().m_narrowButton; }
    QLabel* FullSearchButton() { return Built().m_fullSearchButton; }
    QLabel* ExportButton() { return Built().m_exportButton; }
    ListView* TableView() { return Built().m_tableView; }
    QLineEdit* Banner() { return Built().m_banner; }

signals:
    // A hint for the frame's hint strip.
    void hintRequested(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Emphasis { None, YearSearch, Reset, Narrow, FullSearch, Export, AllNormal };
    struct Hover
    {
        const char* hint; // null: the hint stays
        Emphasis emphasis;
    };

    // Makes the controls, once.
    void Build();
    ListScreen& Built()
    {
        Build();
        return *this;
    }
    // The table down to the screen's bottom margin.
    void FitTableHeight();
    void BuildSearchRow();
    void BuildTable();
    void TrackHover(QWidget* widget, const char* hint, Emphasis emphasis);
    void OnHover(const Hover& hover);
    bool OnClick(QWidget* widget, QEvent* event);
    bool OnBoxKey(QLineEdit* box, QEvent* event);
    void OnTablePress(Qt::MouseButton button, int place, int col);
    void HideTable();
    void ShowTable();
    // The table hidden and the banner up while a search runs, and back with
    // the first row found at the top.
    void BeginSearch(const QString& banner);
    void EndSearch();

    Session& m_session;
    SortDirection m_direction = SortDirection::None;
    ListRows m_rows;
    std::uint64_t m_shownRevision = 0; // of the occasions m_rows stand over

    QWidget* m_background = nullptr;
    QLineEdit* m_yearBox = nullptr; // 検索箱1
    QLabel* m_yearSearchButton = nullptr;
    QPushButton* m_resetButton = nullptr; // 再表示1
    QLineEdit* m_keywordBox = nullptr; // 検索箱2
    QLabel* m_searchPlate = nullptr;
    QLabel* m_narrowButton = nullptr;
    QLabel* m_fullSearchButton = nullptr;
    QLabel* m_exportButton = nullptr;
    ListView* m_tableView = nullptr;
    QLineEdit* m_banner = nullptr; // コメント表示

    std::unordered_map<const QObject*, Hover> m_hovers;
    ClickTracker m_clicks;
    bool m_tableHadFocus = false;
    bool m_built = false;
    // The year ShowThisYear put into the box before the box was made; 0: none.
    int m_pendingYear = 0;
};

} // namespace memoran
