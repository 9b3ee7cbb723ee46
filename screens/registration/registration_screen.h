#pragma once

#include <QWidget>

class QLabel;
class QTimer;

namespace memoran {

struct Session;

// The registration screen.
class RegistrationScreen : public QWidget
{
    Q_OBJECT
public:
    explicit RegistrationScreen(Session& session, QWidget* parent = nullptr);

    // The background strip that holds the tool row and the icon palette.
    QWidget* Background() const { return m_background; }
    QLabel* UnsavedMarker() const { return m_unsavedMarker; }
    QTimer* UnsavedMarkerTimer() const { return m_unsavedMarkerTimer; }

    // Start-up gives the marker timer its 500 ms interval and starts it; the
    // marker stays as it is until then.
    void StartUnsavedMarkerTimer();
    // One tick: "*" while edits are unsaved, empty otherwise.
    void RefreshUnsavedMarker();

private:
    Session& m_session;
    QWidget* m_background;
    QLabel* m_unsavedMarker;
    QTimer* m_unsavedMarkerTimer;
};

} // namespace memoran
