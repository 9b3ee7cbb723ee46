#pragma once

#include <QWidget>

namespace memoran {

struct Session;

// The settings and tools screen.
class ToolsScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ToolsScreen(Session& session, QWidget* parent = nullptr);

    // The background area that holds the buttons and the panels.
    QWidget* Background() const { return m_background; }

private:
    Session& m_session;
    QWidget* m_background;
};

} // namespace memoran
