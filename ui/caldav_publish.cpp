/*
 * Brings calendar collections on a CalDAV server in line with the local events, and finds such
 * collections for a user. PublishCalendars loads the master and the saved state, composes the
 * events for each address and hands them to PublishCollection. That runs a Publisher in a fixed
 * order: read the server's view, put events, then delete those no longer wanted. The Publisher
 * writes the outcome and the collection's record through references, so both are up to date
 * wherever a run stops. DiscoverCalendars goes from the given address to the principal, its
 * calendar home and the calendars in it.
 */
#include "ui/caldav_publish.h"

#include "core/dates.h"
#include "store/master_file.h"
#include "store/registration_key_file.h"
#include "ui/dav_xml.h"

#include <map>
#include <optional>
#include <set>

namespace memoran {

namespace {

// If-None-Match with * lets a PUT succeed only where nothing exists yet, If-Match only while the
// server's ETag is still the given one. A condition that fails is answered with 412, which Put and
// Delete look for.
const QByteArray kIfNoneMatch = QByteArrayLiteral("If-None-Match");
const QByteArray kIfMatch = QByteArrayLiteral("If-Match");
constexpr char kObjectSuffix[] = ".ics";

// The failures after which no further request can succeed.
bool EndsThePublish(CalDavFailure failure)
{
    // Server is left out because it may concern one request only: after a 500 on one PUT the next
    // event is still tried, while a 401 would meet them all.
    return failure != CalDavFailure::None && failure != CalDavFailure::Server;
}

// Both /cal and /cal/ come out as /cal/, so ObjectUrl gives /cal/abc.ics for UID abc either way.
QString CollectionPath(const QUrl& collection)
{
    QString path = collection.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QUrl ObjectUrl(const QUrl& collection, const std::string& uid)
{
    QUrl url = collection;
    url.setPath(
        CollectionPath(collection) + QString::fromStdString(uid) + QLatin1String(kObjectSuffix));
    return url;
}

// The UID a member's href names, when it is one of the form UID.ics.
std::optional<std::string> UidOfHref(const QUrl& collection, const QString& href)
{
    // An href may be a full URL or only a path; resolving it handles both.
    const QString path = collection.resolved(QUrl(href)).path();
    if (!path.endsWith(QLatin1String(kObjectSuffix)))
        return std::nullopt;
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // sizeof counts the closing null, so 5 - 1 = 4 characters are cut and abc.ics gives abc.
    return name.chopped(int(sizeof kObjectSuffix) - 1).toStdString();
}

// What the server says about our events since the last publish.
struct ServerView
{
    bool complete = false; // a full listing: a member not in it is gone
    std::map<std::string, QByteArray> etags; // by UID, members listed
    std::set<std::string> removed; // by UID, members a sync reported removed
    // Stays empty after a PROPFIND listing, which makes the next publish ask for a full sync.
    QString syncToken;
};

bool IsSuccess(int status)
{
    return status >= 200 && status < 300;
}

// One run over one collection. The client, state and outcome are held by reference and must
// outlive it. Its public methods return false only when the run has to stop, with the reason
// already in the outcome.
class Publisher
{
public:
    Publisher(DavClient& client, const QUrl& collection, PublishedCollection* state,
        PublishOutcome* outcome)
        : m_client(client)
        , m_collection(collection)
        , m_state(*state)
        , m_outcome(*outcome)
    {
    }

    // Asks first for the changes since the stored token, then falls back to a plain listing. After
    // false the view must not be used: an event missing from it could not be told from one that
    // was removed.
    bool ReadServerView(ServerView* view)
    {
        const QString token = QString::fromStdString(m_state.syncToken);
        DavReply reply
            = m_client.Send("REPORT", m_collection, SyncCollectionBody(token), {{"Depth", "1"}});
        if (reply.status == 207) {
            Multistatus answer = ParseMultistatus(reply.body);
            if (answer.ok) {
                // Without a token the server lists every member; with one it lists only what
                // changed.
                view->complete = token.isEmpty();
                view->syncToken = answer.syncToken;
                Take(answer, view);
                return true;
            }
        }
        // A lost connection or a wrong password would meet the PROPFIND as well.
        if (EndsThePublish(reply.failure))
            return Fail(reply);
        // No sync (or a token the server no longer knows): the whole listing.
        reply = m_client.Send("PROPFIND", m_collection,
            PropfindBody({QStringLiteral("getetag"), QStringLiteral("resourcetype")}, {}),
            {{"Depth", "1"}});
        const Multistatus listing = ParseMultistatus(reply.body);
        if (reply.status != 207 || !listing.ok) {
            // An answer can be a success and still be no listing: a web page sent with 200 has no
            // failure yet and becomes NotCalDav.
            if (reply.failure == CalDavFailure::None)
                reply.failure = CalDavFailure::NotCalDav;
            return Fail(reply);
        }
        view->complete = true;
        Take(listing, view);
        return true;
    }

    // Each event put where it differs from what we last left there. False
    // when the publish had to stop.
    bool PutEvents(const std::vector<CalendarObject>& objects, const ServerView& view)
    {
        for (const CalendarObject& object : objects) {
            auto known = m_state.events.find(object.uid);
            // Not in our record, so it is sent as new whatever the view lists under that UID.
            if (known == m_state.events.end()) {
                if (!Put(object, PutKind::New))
                    return false;
                continue;
            }
            // A reference into the state, so an ETag set below is the one Put finds when it builds
            // If-Match.
            PublishedEvent& event = known->second;
            const auto listed = view.etags.find(object.uid);
            // A 404 entry in a sync report, or a full listing without the event, means that it was
            // removed. A report of changes that just leaves it out means it was not touched.
            const bool gone = view.removed.count(object.uid) > 0
                || (view.complete && listed == view.etags.end());
            if (gone) {
                if (!Put(object, PutKind::Restore))
                    return false;
                continue;
            }
            if (listed != view.etags.end() && listed->second.toStdString() != event.etag) {
                if (event.etag.empty()) {
                    // The server gave no ETag for our own write; this is it.
                    event.etag = listed->second.toStdString();
                } else {
                    // Changed by someone on the server: the program's version wins.
                    event.etag = listed->second.toStdString();
                    // Sent even when our own content hash is unchanged, since it is the server's
                    // copy that differs. With the listed ETag now in the record, If-Match holds
                    // unless the event changes once more.
                    if (!Put(object, PutKind::Overwrite))
                        return false;
                    continue;
                }
            }
            // Put is reached only when the hash differs, so an untouched event costs no request.
            if (event.contentHash != object.contentHash && !Put(object, PutKind::Changed))
                return false;
        }
        return true;
    }

    bool DeleteEvents(const std::vector<CalendarObject>& objects, const ServerView& view)
    {
        std::set<std::string> wanted;
        for (const CalendarObject& object : objects)
            wanted.insert(object.uid);
        // Collected first, because Delete erases from m_state.events, which must not happen while
        // the loop walks over it.
        std::vector<std::string> ended;
        for (const auto& [uid, event] : m_state.events) {
            if (!wanted.count(uid))
                ended.push_back(uid);
        }
        for (const std::string& uid : ended) {
            // An event already removed there only loses its record: no request is sent and no
            // delete is counted.
            const bool gone = view.removed.count(uid) > 0
                || (view.complete && view.etags.find(uid) == view.etags.end());
            // A delete the server refuses on its own returns true and keeps its record, so the
            // next publish tries it again.
            if (!gone && !Delete(uid))
                return false;
            if (gone)
                m_state.events.erase(uid);
        }
        return true;
    }

private:
    // New and Restore expect nothing at the address, Changed and Overwrite the recorded version.
    // The kind also decides whether a put counts as restored or as a conflict.
    enum class PutKind { New, Changed, Restore, Overwrite };

    void Take(const Multistatus& answer, ServerView* view)
    {
        for (const DavResource& resource : answer.resources) {
            const std::optional<std::string> uid = UidOfHref(m_collection, resource.href);
            // An href that does not end in .ics, such as a collection's own with its closing
            // slash, is no event of ours.
            if (!uid)
                continue;
            // A sync report marks a removed member by such a status in its entry.
            if (resource.status == 404 || resource.status == 410)
                view->removed.insert(*uid);
            else if (!resource.etag.isEmpty())
                view->etags[*uid] = resource.etag;
        }
    }

    // Returns false so that a caller can record the reason and stop in one statement.
    bool Fail(const DavReply& reply)
    {
        m_outcome.failure = reply.failure;
        m_outcome.detail = reply.detail;
        return false;
    }

    // One failed event stops nothing but itself; a failure of the connection
    // or the credentials stops the publish.
    bool FailOne(const DavReply& reply)
    {
        ++m_outcome.counts.failedEvents;
        if (EndsThePublish(reply.failure))
            return Fail(reply);
        // The run goes on, but the outcome is no longer ok. Of several refusals the last detail
        // stays, and a failure that ends the run replaces it.
        m_outcome.failure = CalDavFailure::Server;
        m_outcome.detail = reply.detail;
        return true;
    }

    bool Put(const CalendarObject& object, PutKind kind)
    {
        const QUrl url = ObjectUrl(m_collection, object.uid);
        const QByteArray body = QByteArray::fromStdString(object.bytes);
        // Stays empty, which makes the PUT unconditional, when a recorded event has no ETag.
        DavClient::Headers condition;
        const auto known = m_state.events.find(object.uid);
        if (kind == PutKind::New || kind == PutKind::Restore)
            condition = {{kIfNoneMatch, "*"}};
        else if (known != m_state.events.end() && !known->second.etag.empty())
            condition = {{kIfMatch, QByteArray::fromStdString(known->second.etag)}};
        DavReply reply = m_client.Send("PUT", url, body, condition);
        bool overwritten = false;
        if (reply.status == 412) {
            // Someone put or changed this event of ours on the server since
            // we last saw it: the program's version wins.
            reply = m_client.Send("PUT", url, body);
            // Counts as a conflict below even for a Restore, so one put never raises both counts.
            overwritten = true;
        }
        if (!IsSuccess(reply.status))
            return FailOne(reply);
        // Recorded at once, so a later failure does not lose it. The ETag is empty when the server
        // sent none; PutEvents then takes it from the next view that lists the event.
        m_state.events[object.uid] = {object.contentHash, reply.etag.toStdString()};
        ++m_outcome.counts.puts;
        if (overwritten || kind == PutKind::Overwrite)
            ++m_outcome.counts.conflicts;
        else if (kind == PutKind::Restore)
            ++m_outcome.counts.restored;
        return true;
    }

    // The UID must be in the record, as DeleteEvents ensures, because operator[] would add a blank
    // entry for an unknown one.
    bool Delete(const std::string& uid)
    {
        const QUrl url = ObjectUrl(m_collection, uid);
        // Refers into the record, so it must not be used after the erase below.
        const std::string& etag = m_state.events[uid].etag;
        DavClient::Headers condition;
        if (!etag.empty())
            condition = {{kIfMatch, QByteArray::fromStdString(etag)}};
        DavReply reply = m_client.Send("DELETE", url, {}, condition);
        // The event was changed after we recorded its ETag; it is deleted all the same, this time
        // without a condition.
        if (reply.status == 412) {
            reply = m_client.Send("DELETE", url);
            ++m_outcome.counts.conflicts;
        }
        // Already gone is as good as deleted.
        if (!IsSuccess(reply.status) && reply.status != 404 && reply.status != 410)
            return FailOne(reply);
        m_state.events.erase(uid);
        ++m_outcome.counts.deletes;
        return true;
    }

    DavClient& m_client;
    QUrl m_collection;
    PublishedCollection& m_state;
    PublishOutcome& m_outcome;
};

// Relative to the address that answered, which after a redirect is not the one that was asked.
QUrl Resolved(const DavReply& reply, const QString& href)
{
    return reply.url.resolved(QUrl(href));
}

const QStringList kCalendarProps = {QStringLiteral("resourcetype"), QStringLiteral("displayname")};

// Asks about the address alone (Depth 0), for all that can mark it as a calendar or lead on to
// one. The body is parsed whatever the status, so callers test for 207 and answer.ok before using
// it.
DavReply PropfindOne(DavClient& client, const QUrl& url, Multistatus* answer)
{
    DavReply reply = client.Send("PROPFIND", url,
        PropfindBody({QStringLiteral("resourcetype"), QStringLiteral("displayname"),
                         QStringLiteral("current-user-principal")},
            {QStringLiteral("calendar-home-set"),
                QStringLiteral("supported-calendar-component-set")}),
        {{"Depth", "0"}});
    *answer = ParseMultistatus(reply.body);
    return reply;
}

// A calendar that names no component types is taken to accept events; one that lists only VTODO is
// left out.
bool TakesEvents(const DavResource& resource)
{
    return resource.calendar
        && (resource.components.isEmpty()
            || resource.components.contains(QStringLiteral("VEVENT")));
}

Discovery Failed(const DavReply& reply)
{
    Discovery found;
    // A 207 without the property being looked for has failure None, yet the search cannot go on.
    found.failure = reply.failure == CalDavFailure::None ? CalDavFailure::NotCalDav : reply.failure;
    found.detail = reply.detail;
    return found;
}

} // namespace

PublishOutcome PublishCollection(DavClient& client, const QUrl& collection,
    const std::vector<CalendarObject>& objects, PublishedCollection* state)
{
    PublishOutcome outcome;
    outcome.eventCount = int(objects.size());
    // The client may have served another collection before, so only the difference is ours: 3
    // before and 10 after give 7.
    const int before = client.Requests();
    Publisher publisher(client, collection, state, &outcome);
    ServerView view;
    if (publisher.ReadServerView(&view)) {
        // This token dates from before our own writes, so the next report may list those too;
        // PutEvents knows them by the ETag recorded for them.
        state->syncToken = view.syncToken.toStdString();
        if (publisher.PutEvents(objects, view))
            publisher.DeleteEvents(objects, view);
    }
    outcome.counts.requests = client.Requests() - before;
    return outcome;
}

Discovery DiscoverCalendars(DavClient& client, const QUrl& server)
{
    Multistatus answer;
    DavReply reply = PropfindOne(client, server, &answer);
    // A 404 is not final here: the well-known address on the same host may still lead on.
    if (reply.status != 207 && EndsThePublish(reply.failure)
        && reply.failure != CalDavFailure::NotFound)
        return Failed(reply);
    // The given address is a calendar itself, so no principal is needed.
    if (reply.status == 207 && answer.ok && !answer.resources.empty()
        && TakesEvents(answer.resources.front())) {
        const DavResource& itself = answer.resources.front();
        return {CalDavFailure::None, {}, {{reply.url, itself.displayName}}};
    }
    QUrl principal;
    if (reply.status == 207 && answer.ok && !answer.resources.empty()
        && !answer.resources.front().principalHref.isEmpty())
        principal = Resolved(reply, answer.resources.front().principalHref);
    // The leading slash replaces the whole path: from /dav/ the request goes to
    // /.well-known/caldav on the same host.
    if (principal.isEmpty()) {
        reply = PropfindOne(
            client, server.resolved(QUrl(QStringLiteral("/.well-known/caldav"))), &answer);
        if (reply.status != 207 || !answer.ok || answer.resources.empty()
            || answer.resources.front().principalHref.isEmpty())
            return Failed(reply);
        principal = Resolved(reply, answer.resources.front().principalHref);
    }
    reply = PropfindOne(client, principal, &answer);
    if (reply.status != 207 || !answer.ok || answer.resources.empty()
        || answer.resources.front().homeHref.isEmpty())
        return Failed(reply);
    const QUrl home = Resolved(reply, answer.resources.front().homeHref);

    // Depth 1 covers the home and its direct members; calendars nested deeper are not looked for.
    reply = client.Send("PROPFIND", home,
        PropfindBody(kCalendarProps, {QStringLiteral("supported-calendar-component-set")}),
        {{"Depth", "1"}});
    answer = ParseMultistatus(reply.body);
    if (reply.status != 207 || !answer.ok)
        return Failed(reply);
    Discovery found;
    for (const DavResource& resource : answer.resources) {
        if (TakesEvents(resource))
            found.calendars.push_back({Resolved(reply, resource.href), resource.displayName});
    }
    // With this, failure None means that at least one calendar was found.
    if (found.calendars.empty())
        found.failure = CalDavFailure::NotCalDav;
    return found;
}

CalendarRange DefaultPublishRange(Ymd today)
{
    return {AddYears(today, -1), AddYears(today, 1)};
}

PublishOutcome PublishCalendars(const PublishRequest& request)
{
    PublishOutcome outcome;
    MasterFile file;
    const IoResult opened = OpenMasterFile(request.masterPath, &file);
    MasterData master;
    // Going on without the master could publish an empty list, and that would delete every
    // recorded event. Returning here also leaves the state file as it was.
    if (IoResult filled = FillMasterTable(file, opened, &master); !filled.ok()) {
        outcome.failure = CalDavFailure::State;
        outcome.detail = QString::fromStdString(filled.description);
        return outcome;
    }
    const std::vector<std::string> keys
        = KeysOfLoadedMaster(request.stateFolder, master.table, file.bytes);

    CalDavState state;
    if (!ReadCalDavState(request.stateFolder, &state).ok())
        state = {}; // damaged: every event is put again, conditionally
    DavClient client(request.user, request.password);

    struct Target
    {
        QUrl url;
        std::vector<CalendarObject> objects;
    };
    std::vector<Target> targets;
    targets.push_back({request.occasions,
        ComposeOccasionObjects(master.table, keys, request.range, request.stamp)});
    if (!request.holidays.isEmpty())
        targets.push_back({request.holidays, ComposeHolidayObjects(request.range, request.stamp)});
    for (const Target& target : targets) {
        // Keyed by the address text, so a changed address starts with a blank record and its
        // events go out as new.
        PublishedCollection& collection = state.collections[target.url.toString().toStdString()];
        const PublishOutcome part
            = PublishCollection(client, target.url, target.objects, &collection);
        outcome.eventCount += part.eventCount;
        outcome.counts.puts += part.counts.puts;
        outcome.counts.deletes += part.counts.deletes;
        outcome.counts.conflicts += part.counts.conflicts;
        outcome.counts.restored += part.counts.restored;
        outcome.counts.failedEvents += part.counts.failedEvents;
        outcome.counts.requests += part.counts.requests;
        // The first failure is kept; one from a later collection does not replace it.
        if (!part.ok() && outcome.ok()) {
            outcome.failure = part.failure;
            outcome.detail = part.detail;
        }
        // Single refusals among the occasions still let the holidays go ahead; a failure such as a
        // lost connection skips them.
        if (EndsThePublish(part.failure))
            break;
    }
    // The state is saved after a failed publish too, since the next run needs the records of the
    // events already written.
    state.lastTime = std::int64_t(std::time(nullptr));
    state.lastSucceeded = outcome.ok();
    state.lastResult = PublishResultText(outcome).toStdString();
    // A failed write is reported only when the publish itself went well, so it does not hide the
    // first cause.
    if (IoResult written = WriteCalDavState(request.stateFolder, state);
        !written.ok() && outcome.ok()) {
        outcome.failure = CalDavFailure::State;
        outcome.detail = QString::fromStdString(written.description);
    }
    return outcome;
}

QString PublishResultText(const PublishOutcome& outcome)
{
    // These failures give only their own text, without counts, even if some events were written
    // before.
    if (!outcome.ok() && outcome.failure != CalDavFailure::Server)
        return CalDavFailureText(outcome.failure, outcome.detail);
    const PublishCounts& c = outcome.counts;
    QString text;
    // With 40 events, no puts and no deletes give 変更はありません (40件); 12 puts and 1 delete give
    // 12件更新、1件削除 (全40件).
    if (c.puts == 0 && c.deletes == 0)
        text = QStringLiteral("変更はありません (%1件)").arg(outcome.eventCount);
    else
        text = QStringLiteral("%1件更新、%2件削除 (全%3件)")
                   .arg(c.puts)
                   .arg(c.deletes)
                   .arg(outcome.eventCount);
    if (c.conflicts > 0)
        text += QStringLiteral(
            "。サーバー上で変更されていた%1件は、このプログラムの内容で上書きしました")
                    .arg(c.conflicts);
    if (c.restored > 0)
        text += QStringLiteral("。サーバーから消されていた%1件を戻しました").arg(c.restored);
    // Added after either wording above; the outcome's one detail stands for all the refused
    // events.
    if (c.failedEvents > 0)
        text += QStringLiteral("。%1件はサーバーが受け付けませんでした ").arg(c.failedEvents)
            + CalDavFailureText(CalDavFailure::Server, outcome.detail);
    return text;
}

} // namespace memoran
