/*
 * Keeps the CalDAV account in an INI file and its password in the desktop's keyring, and runs
 * publishing and calendar discovery off the calling thread. Account and password meet in
 * MakePublishRequest, whose result goes to CalDavRunner::Publish. The keyring calls answer through
 * callbacks, and the Now variants wrap them in a local event loop. The runner's work writes its
 * result to a shared object, which the callback reads once the thread has finished.
 */
#include "ui/caldav_account.h"

#include "core/clock.h"
#include "core/data_folder.h"
#include "store/master_file.h"
#include "ui/qt_text.h"
#include "ui/settings_ini.h"

#include <QEventLoop>
#include <QSettings>
#include <QThread>

#include <qt6keychain/keychain.h>

#include <ctime>

namespace memoran {

namespace {

const QString kGroup = QStringLiteral("CalDAV");
// The keyring entry: one per server and user.
const QString kKeyringService = QStringLiteral("Memoran CalDAV");

// Uses the server as typed, so user a on server b gives a@b, and another spelling of the same
// server is a separate entry.
QString KeyringKey(const CalDavAccount& account)
{
    return account.user + QLatin1Char('@') + account.server;
}

} // namespace

// A missing file or key gives empty strings and false, so Configured() is false until an account
// has been written.
CalDavAccount ReadCalDavAccount(const std::string& path)
{
    QSettings settings(ToQString(path), QSettings::IniFormat);
    settings.beginGroup(kGroup);
    CalDavAccount account;
    account.server = settings.value(QStringLiteral("server")).toString();
    account.user = settings.value(QStringLiteral("user")).toString();
    account.calendar = settings.value(QStringLiteral("calendar")).toString();
    account.holidays = settings.value(QStringLiteral("holidays"), false).toBool();
    account.holidayCalendar = settings.value(QStringLiteral("holidayCalendar")).toString();
    return account;
}

// The keys must match those in ReadCalDavAccount. QSettings writes pending changes when it is
// destroyed, here on return.
void WriteCalDavAccount(const std::string& path, const CalDavAccount& account)
{
    QSettings settings(ToQString(path), QSettings::IniFormat);
    settings.beginGroup(kGroup);
    settings.setValue(QStringLiteral("server"), account.server);
    settings.setValue(QStringLiteral("user"), account.user);
    settings.setValue(QStringLiteral("calendar"), account.calendar);
    settings.setValue(QStringLiteral("holidays"), account.holidays);
    settings.setValue(QStringLiteral("holidayCalendar"), account.holidayCalendar);
}

void ReadCalDavPassword(const CalDavAccount& account, std::function<void(KeyringAnswer)> done)
{
    auto* job = new QKeychain::ReadPasswordJob(kKeyringService);
    // Never a file: without a keyring the password is asked for.
    job->setInsecureFallback(false);
    job->setKey(KeyringKey(account));
    // The job outlives this call, so `done` is moved into the handler. The handler reads all it
    // needs from the job, which deletes itself after finishing.
    QObject::connect(
        job, &QKeychain::Job::finished, job, [done = std::move(done)](QKeychain::Job* j) {
            KeyringAnswer answer;
            switch (j->error()) {
            case QKeychain::NoError:
                answer.state = KeyringState::Found;
                answer.password = static_cast<QKeychain::ReadPasswordJob*>(j)->textData();
                break;
            case QKeychain::EntryNotFound:
                answer.state = KeyringState::Missing;
                break;
            // Every other error counts as no usable keyring; the detail keeps the reason.
            default:
                answer.state = KeyringState::Unavailable;
                answer.detail = j->errorString();
            }
            done(answer);
        });
    job->start();
}

void StoreCalDavPassword(
    const CalDavAccount& account, const QString& password, std::function<void(QString)> done)
{
    auto* job = new QKeychain::WritePasswordJob(kKeyringService);
    job->setInsecureFallback(false);
    job->setKey(KeyringKey(account));
    job->setTextData(password);
    QObject::connect(
        job, &QKeychain::Job::finished, job, [done = std::move(done)](QKeychain::Job* j) {
            done(j->error() == QKeychain::NoError ? QString() : j->errorString());
        });
    job->start();
}

// The callback may refer to locals because exec() returns only after quit(). A quit() before
// exec() would be lost, so the reply has to come through the event loop, not from inside start().
KeyringAnswer ReadCalDavPasswordNow(const CalDavAccount& account)
{
    QEventLoop wait;
    KeyringAnswer answer;
    ReadCalDavPassword(account, [&](KeyringAnswer a) {
        answer = std::move(a);
        wait.quit();
    });
    wait.exec();
    return answer;
}

QString StoreCalDavPasswordNow(const CalDavAccount& account, const QString& password)
{
    QEventLoop wait;
    QString error;
    StoreCalDavPassword(account, password, [&](QString e) {
        error = std::move(e);
        wait.quit();
    });
    wait.exec();
    return error;
}

QString NoKeyringText()
{
    return QStringLiteral(
        "パスワードを安全に保存するキーリング (GNOME キーリングなど) が動いていないため、"
        "パスワードはファイルに保存せず、同期のたびに入力していただきます。");
}

PublishRequest MakePublishRequest(
    const DataFolder& folder, const CalDavAccount& account, const QString& password)
{
    PublishRequest request;
    request.occasions = QUrl(account.calendar);
    // The holidays URL stays empty unless the option is on and a calendar is chosen.
    if (account.holidays && !account.holidayCalendar.isEmpty())
        request.holidays = QUrl(account.holidayCalendar);
    request.user = account.user;
    request.password = password;
    request.masterPath = MasterFilePath(folder);
    request.stateFolder = folder.state;
    request.range = DefaultPublishRange(Today());
    request.stamp = std::time(nullptr);
    return request;
}

CalDavRunner::CalDavRunner(QObject* parent)
    : QObject(parent)
{
}

CalDavRunner::~CalDavRunner()
{
    Wait();
}

// The finished handler is still queued when this returns, so m_busy stays true until the event
// loop runs it; if the runner is destroyed first, `then` is not called.
void CalDavRunner::Wait()
{
    if (m_thread != nullptr)
        m_thread->wait();
}

bool CalDavRunner::Run(std::function<void()> work, std::function<void()> then)
{
    if (m_busy)
        return false;
    m_busy = true;
    m_thread = QThread::create(std::move(work));
    // With `this` as context the handler runs on the runner's thread, not the worker.
    connect(m_thread, &QThread::finished, this, [this, then = std::move(then)] {
        m_thread->deleteLater();
        m_thread = nullptr;
        // Cleared before `then`, so that a callback can start the next run.
        m_busy = false;
        then();
    });
    m_thread->start();
    return true;
}

bool CalDavRunner::Publish(const PublishRequest& request, std::function<void(PublishOutcome)> done)
{
    // The worker fills this before finished is emitted and the callback reads it afterwards, so it
    // needs no lock.
    auto outcome = std::make_shared<PublishOutcome>();
    return Run([request, outcome] { *outcome = PublishCalendars(request); },
        [outcome, done = std::move(done)] { done(*outcome); });
}

bool CalDavRunner::Discover(
    const CalDavAccount& account, const QString& password, std::function<void(Discovery)> done)
{
    auto found = std::make_shared<Discovery>();
    // Copies for the worker, since the caller's account may be gone before it runs.
    const QUrl server(account.server);
    const QString user = account.user;
    return Run(
        [server, user, password, found] {
            DavClient client(user, password);
            *found = DiscoverCalendars(client, server);
        },
        [found, done = std::move(done)] { done(*found); });
}

} // namespace memoran
