#pragma once

#include <QWidget>

namespace memoran {

// The settings and tools screen.
class Form4 : public QWidget
{
    Q_OBJECT
public:
    explicit Form4(QWidget* parent = nullptr);

    // The background area that holds the buttons and the panels.
    QWidget* background() const { return m_background; }

private:
    QWidget* m_background;
};

} // namespace memoran
