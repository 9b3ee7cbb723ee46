#pragma once

#include <QWidget>

namespace memoran {

// The list and search screen.
class Form3 : public QWidget
{
    Q_OBJECT
public:
    explicit Form3(QWidget* parent = nullptr);

    // The background strip that holds the search row and the list.
    QWidget* background() const { return m_background; }

private:
    QWidget* m_background;
};

} // namespace memoran
