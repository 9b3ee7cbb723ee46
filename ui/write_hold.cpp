/*
 * Blocks user input across the application while at least one hold is alive. A shared depth
 * counter lets the first hold install one event filter and the last remove it; the filter swallows
 * input outside dialogs and notes refused window closes, which are replayed afterwards. The
 * counter is a plain int, so holds belong on the GUI thread.
 */
#include "ui/write_hold.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace memoran {

namespace {

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

// The boxes the write itself asks are dialogs: they must still be answered.
bool InsideDialog(QWidget* widget)
{
    return qobject_cast<QDialog*>(widget->window()) != nullptr;
}

class InputFilter : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An application-wide filter sees events for every object; those sent to non-widgets pass
        // through.
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (IsUserInput(event->type()))
            return !InsideDialog(widget);
        if (event->type() == QEvent::Close && widget->isWindow() && !InsideDialog(widget)) {
            // Ignoring the event keeps the window open, and returning true keeps it from the
            // window's own close handler.
            event->ignore();
            m_closes.emplace_back(widget);
            return true;
        }
        return false;
    }

    // The closes asked for meanwhile, each once, after the write has
    // returned to the event loop.
    void CloseAsked()
    {
        std::vector<QPointer<QWidget>> closes;
        // Swapping empties the member list, so a later hold starts with no old closes.
        closes.swap(m_closes);
        for (const QPointer<QWidget>& window : closes) {
            // The window may be destroyed before the timer fires, hence the guarded pointer. If a
            // new hold is alive by then, the filter catches this close and notes it again.
            QTimer::singleShot(0, window, [window] {
                if (window)
                    window->close();
            });
        }
    }

private:
    std::vector<QPointer<QWidget>> m_closes;
};

int& Depth()
{
    static int depth = 0;
    return depth;
}

InputFilter& Filter()
{
    static InputFilter filter;
    return filter;
}

} // namespace

WriteHold::WriteHold()
{
    // Two nested holds take the depth 0, 1, 2, 1, 0: only the first step up installs the filter
    // and only the last step down removes it.
    if (Depth()++ == 0 && qApp)
        qApp->installEventFilter(&Filter());
}

WriteHold::~WriteHold()
{
    if (--Depth() == 0 && qApp) {
        qApp->removeEventFilter(&Filter());
        Filter().CloseAsked();
    }
}

bool WriteHold::Held()
{
    // Also true inside the caller's own hold, so ask before creating one.
    return Depth() > 0;
}

} // namespace memoran
