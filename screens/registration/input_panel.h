#pragma once

#include <QFrame>
#include <QPoint>

#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace memoran {

class Grid;
struct SelectedCell;
struct Session;

// A small movable box with a title at its top left and "確定" at its top
// right, over entry boxes and lists that fill the registration table's
// selected cell. Dragging its background or title moves it, keeping the
// point where it was grasped under the pointer; a click on the title closes it.
class InputPanel : public QFrame
{
    Q_OBJECT
public:
    InputPanel(Session& session, const SelectedCell& selected, const QString& name,
        const char* title, QSize size, QWidget* parent);

    QLabel* Title() const { return m_title; }
    QPushButton* ConfirmButton() const { return m_confirmButton; }

    // "確定".
    virtual void Confirm() = 0;

protected:
    Grid& Table() const;
    const SelectedCell& Selected() const { return m_selected; }
    // The table holds edits that are not saved yet.
    void MarkUnsaved();

    // An entry box or a list of the panel, at its place in the panel.
    QLineEdit* AddBox(const QString& name, const QRect& rect);
    QListWidget* AddList(const QString& name, const QRect& rect);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Grasp(QPoint globalPos);
    bool Drag(QPoint globalPos);

    Session& m_session;
    const SelectedCell& m_selected;
    QLabel* m_title = nullptr;
    QPushButton* m_confirmButton = nullptr;
    bool m_grasped = false;
    bool m_moved = false;
    QPoint m_grasp; // the grasped point, in the panel's own pixels
};

// The list's items anew, in the order given.
void FillList(QListWidget* list, const std::vector<std::string>& items, bool rightAligned);

} // namespace memoran
