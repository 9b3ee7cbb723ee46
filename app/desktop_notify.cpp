#include "app/desktop_notify.h"

#include "calc/desktop_notices.h"
#include "calc/upcoming_list.h"
#include "core/clock.h"
#include "core/data_folder.h"
#include "store/anniversary_db.h"
#include "store/photo_links.h"
#include "store/settings_file.h"
#include "ui/boxes.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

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

// org.freedesktop.Notifications.Notify; an empty text when it was posted.
QString PostNotice(
    QDBusConnection& bus, const std::string& photoFolder, const DesktopNotice& notice)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kNotifyService),
        QString::fromLatin1(kNotifyPath), QString::fromLatin1(kNotifyInterface),
        QStringLiteral("Notify"));
    QVariantMap hints;
    const QString photo = PhotoPath(photoFolder, notice.photoFile);
    if (!photo.isEmpty())
        hints.insert(QStringLiteral("image-path"), photo);
    call << Q(kApplicationTitle) << quint32(0) << QString::fromLatin1(kIconName)
         << Q(notice.summary) << Q(notice.body) << QStringList() << hints << qint32(-1);
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return {};
    return reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
}

int PostNotices(int argc, char** argv, const std::string& photoFolder,
    const std::vector<DesktopNotice>& notices)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(Q(kApplicationTitle));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        Complain("no session bus (" + bus.lastError().message().toStdString()
            + "); no notification was posted");
        return 1;
    }
    for (const DesktopNotice& notice : notices) {
        const QString error = PostNotice(bus, photoFolder, notice);
        if (!error.isEmpty()) {
            Complain(std::string("no notification service answered on the session bus (")
                + kNotifyService + "): " + error.toStdString());
            return 1;
        }
    }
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
    const std::vector<DesktopNotice> notices = ComposeDesktopNotices(*list);
    if (notices.empty())
        return 0;
    return PostNotices(argc, argv, folder.photos, notices);
}

} // namespace memoran
