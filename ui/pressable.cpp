#include "ui/pressable.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace memoran {

namespace {

constexpr char kPressableProperty[] = "memoranPressable";

// The screens' filters react to a left press and the release over the
// widget, as for a mouse click; the press action sends both.
class PressableAccessible : public QAccessibleWidget
{
public:
    explicit PressableAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Button)
    {
    }

    QStringList actionNames() const override
    {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override
    {
        if (actionName != pressAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        QWidget* target = widget();
        const QPointF at = QRectF(target->rect()).center();
        const QPointF global = target->mapToGlobal(at);
        QMouseEvent press(
            QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        QMouseEvent release(
            QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &release);
    }
};

QAccessibleInterface* PressableFactory(const QString&, QObject* object)
{
    if (object == nullptr || !object->isWidgetType()
        || !object->property(kPressableProperty).toBool())
        return nullptr;
    return new PressableAccessible(static_cast<QWidget*>(object));
}

} // namespace

void MarkPressable(QWidget* widget, const QString& caption)
{
    // Asked before Qt's own factory for widgets.
    static const bool installed = (QAccessible::installFactory(&PressableFactory), true);
    (void)installed;
    if (!widget->property(kPressableProperty).toBool()) {
        widget->setProperty(kPressableProperty, true);
        // A label announces its text as it is set, which makes and keeps a
        // text's interface: dropped, so that the next query makes a button's.
        QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
        if (made != nullptr && made->role() != QAccessible::Button)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
    widget->setAccessibleName(caption);
}

bool IsPressable(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) != nullptr
        || widget->property(kPressableProperty).toBool();
}

} // namespace memoran
