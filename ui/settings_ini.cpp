/*
 * Gives the settings file's path and merges an older file's keys into it. The order matters: the
 * old file is removed only once the merged keys are written.
 */
#include "ui/settings_ini.h"

#include "core/data_folder.h"
#include "ui/qt_text.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cerrno>

namespace memoran {

std::string SettingsIniPath(const DataFolder& folder)
{
    return folder.program + kSettingsIniFileName;
}

IoResult TakeOldSettingsFile(const std::string& folder)
{
    const QString oldPath = ToQString(folder + kOldDisplayOptionsFileName);
    // Only a file is one of ours; anything else by that name is left alone.
    if (!QFileInfo(oldPath).isFile())
        return IoResult::Success();
    const QSettings old(oldPath, QSettings::IniFormat);
    if (old.status() != QSettings::NoError)
        return IoResultFromErrno(old.status() == QSettings::AccessError ? EACCES : EIO);
    const QString path = ToQString(folder + kSettingsIniFileName);
    if (QFileInfo::exists(path) && !QFileInfo(path).isFile())
        return IoResultFromErrno(EISDIR);
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setAtomicSyncRequired(true);
        for (const QString& key : old.allKeys()) {
            // Also lets a repeat after a failed removal pass over the keys already taken.
            if (!settings.contains(key))
                settings.setValue(key, old.value(key));
        }
        // The destructor would write as well, but too late for status() to be checked before the
        // removal.
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return IoResultFromErrno(settings.status() == QSettings::AccessError ? EACCES : EIO);
    }
    // Reached after the block has closed the settings object, with its write known to have
    // succeeded.
    if (!QFile::remove(oldPath))
        return IoResultFromErrno(EACCES);
    return IoResult::Success();
}

} // namespace memoran
