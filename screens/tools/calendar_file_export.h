#pragma once

#include "ui/mouse.h"

#include <QGroupBox>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace memoran {

struct Session;

// The panel behind "カレンダー書き出し": a date range (today to a year ahead
// at first), whether the holidays go along, and the button that writes the
// range's occasions as ◆記念日カレンダー.ics into the data folder and offers
// to open it.
class CalendarExportPanel : public QGroupBox
{
    Q_OBJECT
public:
    explicit CalendarExportPanel(Session& session, QWidget* parent = nullptr);

    // The range reset to today .. a year ahead, then the panel shown.
    void Open();
    // "書き出し開始".
    void StartExport();

    QLineEdit* StartBox() const { return m_startBox; }
    QLineEdit* EndBox() const { return m_endBox; }
    QCheckBox* HolidayBox() const { return m_holidayBox; }
    QLabel* StartButton() const { return m_startButton; }

signals:
    void hintRequested(const QString& text);
    // The pointer moved over the panel itself: the screen's hover ends.
    void hoverReset();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The box's text normalised, checked and shown as "yyyy/mm/dd"; false
    // (after the red flash and the box) when it is no date.
    bool ReadDateBox(QLineEdit* box, std::string* date);

    Session& m_session;
    QLineEdit* m_startBox = nullptr;
    QLineEdit* m_endBox = nullptr;
    QCheckBox* m_holidayBox = nullptr;
    QLabel* m_startButton = nullptr;
    ClickTracker m_clicks;
};

} // namespace memoran
