#pragma once

#include "calc/upcoming_list.h"
#include "core/file_error.h"
#include "core/grid.h"

#include <QWidget>

#include <array>
#include <set>
#include <string>

class QFrame;
class QKeyEvent;
class QWheelEvent;
class QLabel;
class QPushButton;

namespace memoran {

class GridView;
struct Session;

// The upcoming-events window: the occasions from today to the range's end,
// four slots at a time, each with the face photo of its person.
class UpcomingWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSlotCount = 4;
    static constexpr int kRowsPerSlot = 3;

    explicit UpcomingWindow(Session& session, QWidget* parent = nullptr);
    ~UpcomingWindow() override;

    // The controls are made when the window is first shown or first reached
    // into: a start that does not open it makes none of them.
    void setVisible(bool visible) override;

    // Reads the database and the photo link files and builds the list from
    // today on; the window shows it when next opened. A file that cannot be
    // read leaves the list empty and is reported to the caller.
    IoResult BuildUpcomingList();
    // The list as given, with its range labels.
    void SetUpcomingList(UpcomingList list);

    // Shows the window beside the parent frame from the first entry on.
    void OpenWindow();
    // Fills the four slots from entry `first` (1-based).
    void ShowEntriesFrom(int first);
    void StepForward();
    void StepBack();
    // Moves by `entries` (negative: back), within the entries there are.
    void Step(int entries);

    const UpcomingList& List() const { return m_list; }
    int EntryCount() const { return int(m_list.entries.size()); }
    int FirstShown() const { return m_firstShown; }

    Grid& SlotsGrid() { return Built().m_slotsGrid; }
    GridView* SlotsView() { return Built().m_slotsView; }
    QLabel* RangeLabel(int i) { return Built().m_rangeLabels.at(i - 1); } // 1..3
    QLabel* PageLabel() { return Built().m_pageLabel; }
    QLabel* Photo(int slot) { return Built().m_photos.at(slot - 1); } // 1..4
    QLabel* Banner() { return Built().m_banner; }
    QPushButton* BackButton() { return Built().m_backButton; }
    QPushButton* StepForwardButton() { return Built().m_stepForwardButton; }
    QPushButton* StepBackButton() { return Built().m_stepBackButton; }
    QFrame* SlotsFrame() { return Built().m_frame; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Up and Down step by one entry, PageUp and PageDown by four; Esc and
    // Enter close the window as "戻る" does.
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Makes the controls, once, showing the list set before.
    void Build();
    UpcomingWindow& Built()
    {
        Build();
        return *this;
    }
    void BuildControls();
    void ShowRange();
    void UpdatePageText();
    bool TakeWheel(QWheelEvent* event);
    // The picture of one slot: its photo, or the placeholder where there is
    // none. False when the photo could not be decoded.
    bool ShowPhoto(int slot, const std::string& photoFile, QString* error);

    Session& m_session;
    UpcomingList m_list;
    int m_firstShown = 1;
    int m_wheelRest = 0; // wheel delta short of a notch
    Grid m_slotsGrid;
    // The photos that could not be decoded, reported since the window opened.
    std::set<std::string> m_reportedPhotos;

    std::array<QLabel*, 3> m_rangeLabels {};
    QLabel* m_rangeDash = nullptr;
    QPushButton* m_backButton = nullptr;
    QFrame* m_frame = nullptr;
    QPushButton* m_stepForwardButton = nullptr;
    QPushButton* m_stepBackButton = nullptr;
    QLabel* m_pageLabel = nullptr;
    GridView* m_slotsView = nullptr;
    std::array<QFrame*, kSlotCount> m_slotShapes {};
    std::array<QLabel*, kSlotCount> m_photos {};
    QLabel* m_banner = nullptr; // コメント表示
    bool m_built = false;
    // A list was set: its range stands in the labels.
    bool m_listSet = false;
};

} // namespace memoran
