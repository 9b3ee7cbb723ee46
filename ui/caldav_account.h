#pragma once

#include "ui/caldav_publish.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace memoran {

struct DataFolder;

// Where the family's calendar is: kept in the data folder's settings file
// (never the password, which only the desktop's keyring holds).
struct CalDavAccount
{
    QString server; // as the user typed it
    QString user;
    QString calendar; // the occasions' collection URL; empty: not chosen yet
    bool holidays = false;
    QString holidayCalendar;

    bool Configured() const { return !server.isEmpty() && !user.isEmpty() && !calendar.isEmpty(); }
};

// In the settings INI file at `path` (settings_ini.h), group [CalDAV].
CalDavAccount ReadCalDavAccount(const std::string& path);
void WriteCalDavAccount(const std::string& path, const CalDavAccount& account);

// The password in the desktop's keyring (QtKeychain: the Secret Service).
enum class KeyringState {
    Found,
    Missing, // the keyring runs but holds none for this account
    Unavailable, // no keyring runs: the password is to be asked for each time
};
struct KeyringAnswer
{
    KeyringState state = KeyringState::Unavailable;
    QString password;
    QString detail;
};
// The reply comes through `done`, on this thread's event loop.
void ReadCalDavPassword(const CalDavAccount& account, std::function<void(KeyringAnswer)> done);
// Empty when stored; else why not.
void StoreCalDavPassword(
    const CalDavAccount& account, const QString& password, std::function<void(QString error)> done);
// The same waited for, where no window waits (memoran --sync).
KeyringAnswer ReadCalDavPasswordNow(const CalDavAccount& account);
QString StoreCalDavPasswordNow(const CalDavAccount& account, const QString& password);

// Why the password is asked for (no keyring runs).
QString NoKeyringText();

// The publish request for `account` over the saved master of `folder`, with
// today's range.
PublishRequest MakePublishRequest(
    const DataFolder& folder, const CalDavAccount& account, const QString& password);

// Runs publishes and discoveries on a thread of their own, one at a time;
// the result comes back on the thread that started it.
class CalDavRunner : public QObject
{
    Q_OBJECT
public:
    explicit CalDavRunner(QObject* parent = nullptr);
    ~CalDavRunner() override;

    bool Busy() const { return m_busy; }
    // False (and nothing runs) while another one runs.
    bool Publish(const PublishRequest& request, std::function<void(PublishOutcome)> done);
    bool Discover(
        const CalDavAccount& account, const QString& password, std::function<void(Discovery)> done);
    // Waits for a running one to end (the program is closing).
    void Wait();

private:
    bool Run(std::function<void()> work, std::function<void()> then);

    bool m_busy = false;
    class QThread* m_thread = nullptr;
};

} // namespace memoran
