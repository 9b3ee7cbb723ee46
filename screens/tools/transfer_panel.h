#pragma once

#include "export/date_range_transfer.h"
#include "ui/mouse.h"

#include <QFrame>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace memoran {

class Grid;
struct Session;

// The date-range transfer panel over the tools screen's list area: the
// range boxes, the two layouts and "転送開始", which builds the layout's
// table in the list area, writes it as a workbook and offers to open it.
class TransferPanel : public QFrame
{
    Q_OBJECT
public:
    TransferPanel(Session& session, Grid* table, QWidget* parent = nullptr);

    // The default range in the boxes and the chosen layout's empty table.
    void Open();
    // A layout option clicked: its empty table, a filled one cleared.
    void ChooseLayout(TransferLayout layout);
    // "転送開始".
    void StartTransfer();

    TransferLayout Layout() const { return m_layout; }
    QLineEdit* StartBox() const { return m_startBox; }
    QLineEdit* EndBox() const { return m_endBox; }
    QRadioButton* BloodPressureOption() const { return m_bloodPressureOption; }
    QRadioButton* EventListOption() const { return m_eventListOption; }
    QLabel* StartButton() const { return m_startButton; }

signals:
    void hintRequested(const QString& text);
    // The pointer moved over the panel itself: the screen's hover ends.
    void hoverReset();
    // The table was laid out anew for `layout`: the list area takes its place and width.
    void tableLaidOut(TransferLayout layout);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayOutEmptyTable();
    // Flashes the box red around the refusal; the box keeps its text.
    void RefuseDate(QLineEdit* box);

    Session& m_session;
    Grid* m_table;
    TransferLayout m_layout = TransferLayout::BloodPressure;

    QLineEdit* m_startBox = nullptr;
    QLineEdit* m_endBox = nullptr;
    QRadioButton* m_bloodPressureOption = nullptr;
    QRadioButton* m_eventListOption = nullptr;
    QLabel* m_startButton = nullptr;
    ClickTracker m_clicks;
};

} // namespace memoran
