#pragma once

#include <QWidget>

class QLabel;
class QTimer;

namespace memoran {

// The registration screen.
class Form2 : public QWidget
{
    Q_OBJECT
public:
    explicit Form2(QWidget* parent = nullptr);

    // The background strip that holds the tool row and the icon palette.
    QWidget* background() const { return m_background; }
    QLabel* unsavedMarker() const { return m_unsavedMarker; }
    QTimer* unsavedMarkerTimer() const { return m_unsavedMarkerTimer; }

    // Start-up gives the marker timer its 500 ms interval and starts it; the
    // marker stays as it is until then.
    void StartUnsavedMarkerTimer();
    // One tick: "*" while UnsavedEdits is 9, empty otherwise.
    void RefreshUnsavedMarker();

private:
    QWidget* m_background;
    QLabel* m_unsavedMarker;
    QTimer* m_unsavedMarkerTimer;
};

} // namespace memoran
