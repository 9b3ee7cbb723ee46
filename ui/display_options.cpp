#include "ui/display_options.h"

#include "ui/qt_text.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSettings>

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

namespace memoran {

namespace {

const QString kShowRokuyoKey = QStringLiteral("Calendar/ShowRokuyo");
const QString kOn = QStringLiteral("true");
const QString kOff = QStringLiteral("false");

// QSettings says only that it could not write; the folder tells why.
IoResult WriteFailure(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    struct statvfs space
    {
    };
    if (::statvfs(path.constData(), &space) == 0 && space.f_bavail == 0)
        return IoResultFromErrno(ENOSPC);
    if (::access(path.constData(), W_OK) != 0)
        return IoResultFromErrno(errno);
    return IoResultFromErrno(EIO);
}

} // namespace

IoResult ReadDisplayOptions(const std::string& path, DisplayOptions* options)
{
    *options = DisplayOptions {};
    const QFileInfo info(ToQString(path));
    if (!info.exists())
        return IoResult::Success();
    // QSettings reads a folder or a device as an empty file; only a file is one.
    if (!info.isFile())
        return IoResultFromErrno(EISDIR);
    const QSettings settings(ToQString(path), QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return IoResultFromErrno(settings.status() == QSettings::AccessError ? EACCES : EIO);
    // Anything but the two words written leaves the default.
    const QString shown = settings.value(kShowRokuyoKey).toString();
    if (shown == kOff)
        options->showRokuyo = false;
    else if (shown == kOn)
        options->showRokuyo = true;
    return IoResult::Success();
}

IoResult WriteDisplayOptions(const std::string& path, const DisplayOptions& options)
{
    const QDir folder = QFileInfo(ToQString(path)).dir();
    if (!folder.exists())
        return IoResultFromCreateErrno(ENOENT);
    QSettings settings(ToQString(path), QSettings::IniFormat);
    // Written to a temporary file and renamed over the old one.
    settings.setAtomicSyncRequired(true);
    settings.setValue(kShowRokuyoKey, options.showRokuyo ? kOn : kOff);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return WriteFailure(folder.path());
    return IoResult::Success();
}

} // namespace memoran
