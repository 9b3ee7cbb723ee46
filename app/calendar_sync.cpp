/*
 * Runs one publishing pass from start to exit status. The account comes from the settings file,
 * then its password from the keyring, and both go with the data folder into one request. Each way
 * out ends in Say, so a run prints one line.
 */
#include "app/calendar_sync.h"

#include "ui/boxes.h"
#include "ui/caldav_account.h"
#include "ui/settings_ini.h"

#include <QCoreApplication>

#include <cstdio>

namespace memoran {

namespace {

int Say(const QString& line, int status)
{
    std::fprintf(status == 0 ? stdout : stderr, "memoran: %s\n", line.toUtf8().constData());
    return status;
}

} // namespace

int RunCalendarSync(const DataFolder& folder, int argc, char** argv)
{
    // Stands before the keyring and server calls and needs no display.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
    const CalDavAccount account = ReadCalDavAccount(SettingsIniPath(folder));
    // Without an account there is nothing to fail, so the status is 0.
    if (!account.Configured())
        return Say(QStringLiteral("no calendar server is set up (ツール → カレンダー同期)"), 0);
    const KeyringAnswer password = ReadCalDavPasswordNow(account);
    if (password.state != KeyringState::Found) {
        const QString why = password.state == KeyringState::Unavailable
            ? NoKeyringText()
            : QStringLiteral("キーリングにこのサーバーのパスワードがありません。");
        return Say(QStringLiteral("calendar sync: ") + why, 1);
    }
    const PublishOutcome outcome
        = PublishCalendars(MakePublishRequest(folder, account, password.password));
    return Say(
        QStringLiteral("calendar sync: ") + PublishResultText(outcome), outcome.ok() ? 0 : 1);
}

} // namespace memoran
