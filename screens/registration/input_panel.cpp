/*
 * Gives the input panels their shared frame: a title, a confirm button, access to the table, and
 * dragging. Presses on the background reach the mouse handlers, and those on the title reach the
 * event filter; both use Grasp() and Drag() and share one grasp state. Only the title's path hides
 * the panel on a click. The session and the selection are held by reference, so a panel sees the
 * current selection whenever it confirms, and both must outlive it.
 */
#include "screens/registration/input_panel.h"

#include "ui/background.h"
#include "ui/fonts.h"
#include "ui/pressable.h"
#include "ui/qt_text.h"
#include "ui/session.h"
#include "ui/twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringList>

#include <algorithm>

namespace memoran {

namespace {

const QColor kPanelColour(240, 207, 103);
const QColor kConfirmColour(255, 192, 128);
const QColor kConfirmBorder(128, 128, 128);
constexpr QPoint kTitlePlace = TwipsPoint(90, 90);
constexpr int kConfirmWidth = 660;
constexpr int kConfirmHeight = 330;
constexpr int kConfirmMargin = 90;
constexpr double kConfirmPoints = 8.25;
const char kConfirmCaption[] = "確定";

} // namespace

InputPanel::InputPanel(Session& session, const SelectedCell& selected, const QString& name,
    const char* title, QSize size, QWidget* parent)
    : QFrame(parent)
    , m_session(session)
    , m_selected(selected)
    , m_title(new QLabel(QString::fromUtf8(title), this))
    , m_confirmButton(new QPushButton(QString::fromUtf8(kConfirmCaption), this))
{
    setObjectName(name);
    setFrameShape(QFrame::Box);
    resize(size);
    FillBackground(this, kPanelColour);

    m_title->setObjectName(QStringLiteral("Title"));
    m_title->move(kTitlePlace);
    // Shrinks the label to its text, so only the text itself acts as the place to click.
    m_title->adjustSize();
    m_title->installEventFilter(this);
    // A click on the title closes the panel.
    MarkPressable(m_title, m_title->text());

    m_confirmButton->setObjectName(QStringLiteral("ConfirmButton"));
    m_confirmButton->setFont(MakeFont(kMeiryoUi, kConfirmPoints));
    const QSize confirmSize = TwipsSize(kConfirmWidth, kConfirmHeight);
    // Uses the width set by resize() above, so the order matters. The button does not follow a
    // later change of width; FrequencyPanel changes only the height.
    m_confirmButton->setGeometry(width() - confirmSize.width() - TwipsToPixels(kConfirmMargin),
        TwipsToPixels(kConfirmMargin), confirmSize.width(), confirmSize.height());
    // name() gives the colour as hex text for the style sheet: 255, 192, 128 becomes #ffc080.
    m_confirmButton->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; border: 1px solid %2; }")
            .arg(kConfirmColour.name(), kConfirmBorder.name()));
    // The virtual call is made at the click, when the derived panel is complete, so its own
    // Confirm() runs.
    connect(m_confirmButton, &QPushButton::clicked, this, [this] { Confirm(); });
    // Hidden explicitly, so that showing the parent does not bring the panel up with it.
    hide();
}

Grid& InputPanel::Table() const
{
    return m_session.master.table;
}

void InputPanel::MarkUnsaved()
{
    m_session.unsavedEdits = true;
}

QLineEdit* InputPanel::AddBox(const QString& name, const QRect& rect)
{
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    box->setGeometry(rect);
    return box;
}

QListWidget* InputPanel::AddList(const QString& name, const QRect& rect)
{
    auto* list = new QListWidget(this);
    list->setObjectName(name);
    list->setGeometry(rect);
    return list;
}

void FillList(QListWidget* list, const std::vector<std::string>& items, bool rightAligned)
{
    // Clearing also drops the selection, so a refilled list has nothing selected.
    list->clear();
    QStringList texts;
    texts.reserve(qsizetype(items.size()));
    for (const std::string& text : items)
        texts.append(ToQString(text));
    // Sorted here and inserted at once: a sorted list inserting item by item
    // searches and signals once per name, and its own sort compares through
    // QVariant. Its order is the same: QString's, stable.
    const bool sorted = list->isSortingEnabled();
    if (sorted)
        std::stable_sort(texts.begin(), texts.end());
    // Kept off until the items are in and aligned, then put back as it was. Given "b" and "a", a
    // sorted list shows "a", "b" and an unsorted one keeps "b", "a"; duplicates stay in both.
    list->setSortingEnabled(false);
    list->addItems(texts);
    if (rightAligned) {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    list->setSortingEnabled(sorted);
}

void InputPanel::Grasp(QPoint globalPos)
{
    m_grasped = true;
    m_moved = false;
    // Taken in the panel's own coordinates. With the panel at (100, 50) in its parent, a press at
    // (110, 60) there gives (10, 10).
    m_grasp = mapFromGlobal(globalPos);
}

bool InputPanel::Drag(QPoint globalPos)
{
    if (!m_grasped || parentWidget() == nullptr)
        return false;
    // The grasp offset is taken off the pointer's place in the parent: from a grasp of (10, 10), a
    // pointer at (130, 65) puts the panel at (120, 55). Global positions are used because the
    // panel's own coordinates shift as it moves.
    const QPoint to = parentWidget()->mapFromGlobal(globalPos) - m_grasp;
    if (to != pos()) {
        move(to);
        // Stays set until the next grasp, so dragging the panel away and back to its start still
        // does not count as a click.
        m_moved = true;
    }
    return true;
}

bool InputPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_title)
        return QFrame::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove
        && type != QEvent::MouseButtonRelease)
        return QFrame::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton)
            Grasp(mouse->globalPosition().toPoint());
        return true;
    case QEvent::MouseMove:
        // Without a grasp Drag() returns false, and the move goes on to the label.
        return Drag(mouse->globalPosition().toPoint());
    case QEvent::MouseButtonRelease:
        if (mouse->button() == Qt::LeftButton && m_grasped) {
            m_grasped = false;
            // A press and release without a move is a click: it closes.
            if (!m_moved && m_title->rect().contains(mouse->position().toPoint()))
                hide();
        }
        return true;
    default:
        return QFrame::eventFilter(watched, event);
    }
}

void InputPanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Grasp(event->globalPosition().toPoint());
    // Accepted so that the press does not travel on to the parent behind the panel.
    event->accept();
}

void InputPanel::mouseMoveEvent(QMouseEvent* event)
{
    Drag(event->globalPosition().toPoint());
    event->accept();
}

void InputPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_grasped = false;
    event->accept();
}

} // namespace memoran
