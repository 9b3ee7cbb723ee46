#include "app/desktop_notify.h"

#include "calc/desktop_notices.h"
#include "calc/upcoming_list.h"
#include "core/clock.h"
#include "core/dates.h"
#include "core/data_folder.h"
#include "store/anniversary_db.h"
#include "store/notice_state.h"
#include "store/photo_links.h"
#include "store/settings_file.h"
#include "ui/boxes.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace memoran {

namespace {

constexpr char kNotifyService[] = "org.freedesktop.Notifications";
constexpr char kNotifyPath[] = "/org/freedesktop/Notifications";
constexpr char kNotifyInterface[] = "org.freedesktop.Notifications";
// The installed icon's theme name (share/icons/hicolor/scalable/apps).
constexpr char kIconName[] = "memoran";
// A service that hangs must not keep a login or a timer waiting.
constexpr int kCallTimeoutMs = 10000;

QString Q(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

void Complain(const std::string& line)
{
    std::fprintf(stderr, "memoran: %s\n", line.c_str());
}

// The list as the upcoming window builds it, read without creating or
// writing anything; none after a line on stderr.
std::optional<UpcomingList> ReadUpcomingList(const DataFolder& folder)
{
    Settings settings;
    const IoResult settingsRead = ReadExistingSettings(SettingsFilePath(folder), &settings);
    if (!settingsRead.ok())
        Complain(std::string(kSettingsFileName) + ": " + settingsRead.description + "; using "
            + std::to_string(settings.upcomingRangeDays) + " days");

    const Ymd today = Today();
    const int rangeDays = settings.upcomingRangeDays;
    const std::int32_t first = PackedDate(today);
    const std::int32_t last = PackedDate(AddDays(today, rangeDays));
    OccasionTable occasions;
    bool undecodable = false;
    const std::string dbPath = DbFilePath(folder);
    const IoResult dbRead
        = ReadExistingOccasionsInDates(dbPath, first, last, &occasions, &undecodable);
    if (!dbRead.ok() || undecodable) {
        Complain(dbPath + ": " + (dbRead.ok() ? "text that is not Shift_JIS" : dbRead.description)
            + "; no notification was posted");
        return std::nullopt;
    }
    std::vector<PhotoEntry> links;
    const std::string linksPath = PhotoLinkFilePath(folder);
    const IoResult linksRead = ReadExistingPhotoLinks(linksPath, &links);
    if (!linksRead.ok()) {
        // The faces are an extra: the occasions are announced without them.
        Complain(linksPath + ": " + linksRead.description + "; shown without faces");
        links.clear();
    }
    return BuildUpcomingList(StoredEntriesInDates(occasions, first, last), links, today, rangeDays);
}

// The photo's path when it names a file that is there: a notification
// server shows a broken picture for a missing one.
QString PhotoPath(const std::string& photoFolder, const std::string& photoFile)
{
    if (photoFile.empty() || !IsPlainFileName(photoFile))
        return {};
    const std::string path = photoFolder + photoFile;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return {};
    return Q(path);
}

QDBusMessage NotifyCall(const char* method)
{
    return QDBusMessage::createMethodCall(QString::fromLatin1(kNotifyService),
        QString::fromLatin1(kNotifyPath), QString::fromLatin1(kNotifyInterface),
        QString::fromLatin1(method));
}

// org.freedesktop.Notifications.Notify in place of the notice `replaces`
// (0: a new one); an empty text when it was posted, with the id the server
// gave it (0 when it gave none).
QString PostNotice(QDBusConnection& bus, const std::string& photoFolder,
    const DesktopNotice& notice, quint32 replaces, quint32* id)
{
    QDBusMessage call = NotifyCall("Notify");
    QVariantMap hints;
    const QString photo = PhotoPath(photoFolder, notice.photoFile);
    if (!photo.isEmpty())
        hints.insert(QStringLiteral("image-path"), photo);
    call << Q(kApplicationTitle) << replaces << QString::fromLatin1(kIconName) << Q(notice.summary)
         << Q(notice.body) << QStringList() << hints << qint32(-1);
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
    const QList<QVariant> answer = reply.arguments();
    *id = answer.isEmpty() ? 0 : answer.front().toUInt();
    return {};
}

// An earlier day's notice that no new one took the place of. A server that
// has dropped it already answers with an error, which changes nothing.
void CloseNotice(QDBusConnection& bus, quint32 id)
{
    QDBusMessage call = NotifyCall("CloseNotification");
    call << id;
    bus.call(call, QDBus::Block, kCallTimeoutMs);
}

// Posts the notices, each in place of the one the last posting left at its
// place, and closes the rest of those; `state` then holds today's ids. On a
// failure it keeps the ids of what stands on the screen, and the day
// untouched, so that the next run posts the day again, replacing them.
int PostNotices(int argc, char** argv, const std::string& photoFolder,
    const std::vector<DesktopNotice>& notices, NoticeState* state)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(Q(kApplicationTitle));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        Complain("no session bus (" + bus.lastError().message().toStdString()
            + "); no notification was posted");
        return 1;
    }
    const std::vector<std::uint32_t> earlier = state->ids;
    std::vector<std::uint32_t> ids;
    for (std::size_t i = 0; i < notices.size(); ++i) {
        const quint32 replaces = i < earlier.size() ? earlier[i] : 0;
        quint32 id = 0;
        const QString error = PostNotice(bus, photoFolder, notices[i], replaces, &id);
        if (!error.isEmpty()) {
            Complain(std::string("no notification service answered on the session bus (")
                + kNotifyService + "): " + error.toStdString());
            ids.insert(ids.end(), earlier.begin() + std::ptrdiff_t(std::min(i, earlier.size())),
                earlier.end());
            state->ids = std::move(ids);
            return 1;
        }
        if (id != 0)
            ids.push_back(id);
        else if (replaces != 0)
            CloseNotice(bus, replaces); // a server that gives no ids replaces nothing
    }
    for (std::size_t i = notices.size(); i < earlier.size(); ++i)
        CloseNotice(bus, earlier[i]);
    state->ids = std::move(ids);
    state->day = FormatDate(Today());
    return 0;
}

} // namespace

int RunDesktopNotify(const DataFolder& folder, int argc, char** argv, bool print)
{
    const std::optional<UpcomingList> list = ReadUpcomingList(folder);
    if (!list)
        return 1;
    if (print) {
        const std::string lines = PrintedUpcomingLines(*list);
        std::fwrite(lines.data(), 1, lines.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // A day's notices are posted once: the login entry and the morning
    // timer both run on a morning the machine was off.
    const std::string& stateFolder = folder.state;
    NoticeState state;
    if (stateFolder.empty()) {
        Complain("no state folder (neither XDG_STATE_HOME nor HOME is an absolute path); "
                 "the notices may come again today");
    } else if (const IoResult read = ReadNoticeState(stateFolder, &state); !read.ok()) {
        Complain(stateFolder + kNoticeStateFileName + ": " + read.description
            + "; the notices may come again today");
        state = {};
    }
    if (!state.day.empty() && state.day == FormatDate(Today()))
        return 0;
    const std::vector<DesktopNotice> notices = ComposeDesktopNotices(*list);
    const NoticeState before = state;
    int status = 0;
    if (notices.empty() && state.ids.empty())
        state.day = FormatDate(Today()); // nothing to post, nothing to take down
    else
        status = PostNotices(argc, argv, folder.photos, notices, &state);
    if (!stateFolder.empty() && (state.day != before.day || state.ids != before.ids)) {
        if (const IoResult written = WriteNoticeState(stateFolder, state); !written.ok())
            Complain(stateFolder + kNoticeStateFileName + ": " + written.description
                + "; the notices may come again today");
    }
    return status;
}

} // namespace memoran
