#include "ui/pause.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cmath>

namespace memoran {

namespace {

double g_scale = 1.0;

std::vector<double>& Log()
{
    static std::vector<double> log;
    return log;
}

} // namespace

void Pause(double seconds)
{
    if (g_scale != 1.0) {
        Log().push_back(seconds);
    }
    QElapsedTimer clock; // monotonic: a change of the time of day does not move it
    clock.start();
    const double scaled = seconds * g_scale;
    const qint64 waitMs = std::isfinite(scaled) && scaled > 0 ? std::llround(scaled * 1000) : 0;
    QCoreApplication::processEvents();
    while (clock.elapsed() < waitMs) {
        QEventLoop loop;
        // A precise timer: a coarse one may fire up to 5 % early.
        QTimer::singleShot(
            static_cast<int>(waitMs - clock.elapsed()), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        if (loop.exec() < 0) {
            return; // the application is quitting: no event loop runs any more
        }
    }
}

void SetPauseScale(double scale)
{
    g_scale = scale;
}

double PauseScale()
{
    return g_scale;
}

const std::vector<double>& PauseLog()
{
    return Log();
}

void ClearPauseLog()
{
    Log().clear();
}

} // namespace memoran
