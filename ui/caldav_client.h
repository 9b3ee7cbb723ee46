#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>
#include <QUrl>

namespace memoran {

// Why a request to the calendar server did not give an answer to work with.
enum class CalDavFailure {
    None,
    PlainHttp, // http:// to an address that is not this machine's own
    BadUrl,
    WrongPassword, // 401
    Forbidden, // 403
    NotFound, // 404: no such collection or principal
    Unreachable, // no connection, the server down, a time-out
    Certificate, // the TLS certificate was refused
    Server, // any other answer the request cannot go on from
    NotCalDav, // the server's answers held no calendar
    State, // the state file could not be written
};

// One answer, or the failure that stood in for one.
struct DavReply
{
    int status = 0; // the HTTP status; 0 when no answer came
    QUrl url; // where the answer came from, after redirects
    QByteArray body;
    QByteArray etag;
    CalDavFailure failure = CalDavFailure::None;
    QString detail; // the network's own words, for the note
};

// True for an address that names this machine (127.0.0.0/8, ::1, localhost):
// the only place plain http may go, since the password travels with every request.
bool IsLoopbackHost(const QString& host);
// https, or http to a loopback host.
bool IsAllowedServerUrl(const QUrl& url);

// A blocking WebDAV client on its own QNetworkAccessManager: each request
// waits in a local event loop, so it is used on a thread of its own (or
// where no window waits). TLS is verified as the system does; a redirect is
// followed only on the same host (at most a few), so the password never goes
// elsewhere; Basic credentials go along with every request.
class DavClient
{
public:
    DavClient(const QString& user, const QString& password);

    using Headers = QList<QPair<QByteArray, QByteArray>>;
    DavReply Send(const QByteArray& method, const QUrl& url, const QByteArray& body = {},
        const Headers& headers = {});

    // Requests sent so far (each redirect hop counts).
    int Requests() const { return m_requests; }

private:
    DavReply SendOnce(const QByteArray& method, const QUrl& url, const QByteArray& body,
        const Headers& headers, QUrl* redirect);

    QNetworkAccessManager m_network;
    QByteArray m_authorization;
    int m_requests = 0;
};

// The message for the user about a failure (Japanese), with the detail.
QString CalDavFailureText(CalDavFailure failure, const QString& detail = {});

} // namespace memoran
