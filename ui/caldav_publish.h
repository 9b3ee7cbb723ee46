#pragma once

#include "export/ics_export.h"
#include "store/caldav_state.h"
#include "ui/caldav_client.h"

#include <QString>
#include <QUrl>

#include <ctime>
#include <string>
#include <vector>

namespace memoran {

// What one publish did, for the note and the tests.
struct PublishCounts
{
    int puts = 0; // events written (new, changed or put back)
    int deletes = 0;
    int conflicts = 0; // events someone had changed on the server, written over
    int restored = 0; // events someone had removed from the server, put back
    int failedEvents = 0; // refused one by one by the server
    int requests = 0;
};

struct PublishOutcome
{
    CalDavFailure failure = CalDavFailure::None;
    QString detail;
    PublishCounts counts;
    int eventCount = 0; // events the program holds in the range
    bool ok() const { return failure == CalDavFailure::None; }
};

// Keeps collection `collection` in step with `objects`: one PUT of UID.ics
// per new event (If-None-Match: *) and per changed one (If-Match: its
// ETag), one DELETE per event that no longer exists; only events recorded in
// `state` are ever deleted or written over, so whatever else the collection
// holds is left alone. The server's changes since the last publish come from
// one sync-collection REPORT (RFC 6578; a PROPFIND listing where the server
// has none); an event of ours that someone changed or removed there gets
// the program's version back. `state` follows every request that
// succeeded, so a publish broken off is finished by the next one.
PublishOutcome PublishCollection(DavClient& client, const QUrl& collection,
    const std::vector<CalendarObject>& objects, PublishedCollection* state);

// The calendar collections a user has on a server: the URL may be the
// collection itself, a principal, or the server (its current-user-principal,
// then /.well-known/caldav), then the principal's calendar-home-set.
struct FoundCalendar
{
    QUrl url;
    QString name;
};
struct Discovery
{
    CalDavFailure failure = CalDavFailure::None;
    QString detail;
    std::vector<FoundCalendar> calendars; // those that take events
};
Discovery DiscoverCalendars(DavClient& client, const QUrl& server);

// Everything a publish needs, copied, so that it can run on another thread.
struct PublishRequest
{
    QUrl occasions; // the occasions' collection
    QUrl holidays; // the holidays' collection; empty: none
    QString user;
    QString password;
    std::string masterPath; // the saved master
    std::string stateFolder;
    CalendarRange range;
    std::time_t stamp = 0;
};

// A year back to a year ahead: the server holds hundreds of events, not the
// 138,000 of the whole generation.
CalendarRange DefaultPublishRange(Ymd today);

// The saved master (with its registrations' keys from the state folder)
// composed over the range and published to both collections; the state file
// read before and written after, the last result and time in it.
PublishOutcome PublishCalendars(const PublishRequest& request);

// "12件更新、1件削除" and the like, or the failure's text.
QString PublishResultText(const PublishOutcome& outcome);

} // namespace memoran
