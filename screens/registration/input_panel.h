#pragma once

#include <QFrame>
#include <QPoint>

class QLabel;
class QPushButton;

namespace memoran {

// A small movable box with a title at its top left and "確定" at its top
// right; its entry boxes and lists are the screen's. Dragging its background
// or title moves it, keeping the point where it was grasped under the
// pointer; a click on the title closes it.
class InputPanel : public QFrame
{
    Q_OBJECT
public:
    InputPanel(const QString& name, const char* title, QSize size, QWidget* parent);

    QLabel* Title() const { return m_title; }
    QPushButton* ConfirmButton() const { return m_confirmButton; }

signals:
    void confirmed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Grasp(QPoint globalPos);
    bool Drag(QPoint globalPos);

    QLabel* m_title = nullptr;
    QPushButton* m_confirmButton = nullptr;
    bool m_grasped = false;
    bool m_moved = false;
    QPoint m_grasp; // the grasped point, in the panel's own pixels
};

} // namespace memoran
