#pragma once

#include <QWidget>

namespace memoran {

struct Session;

// The list and search screen.
class ListScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ListScreen(Session& session, QWidget* parent = nullptr);

    // The background strip that holds the search row and the list.
    QWidget* Background() const { return m_background; }

private:
    Session& m_session;
    QWidget* m_background;
};

} // namespace memoran
