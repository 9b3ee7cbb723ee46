/*
 * Does single HTTP exchanges for CalDAV behind plain functions that pass the QNetworkAccessManager
 * as an opaque pointer. A caller gets the handle from memoran_dav_network_new, gives it to each
 * send and ends with memoran_dav_network_delete, all on one thread, since the manager belongs to
 * the thread that made it. A send blocks in a local event loop and fills a DavReply. It hands a
 * redirect's target back instead of following it, leaving the address check and any further
 * request to the caller.
 */
#include "ui/dav_network.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

using memoran::CalDavFailure;
using memoran::DavReply;

// A server that stops answering must not hold a publish for ever.
constexpr int kTransferTimeoutMs = 30000;

// Redirects are sorted out before this. A status without a case of its own, such as 412 or 500,
// becomes Server, while 207 is a success.
CalDavFailure FailureOfStatus(int status)
{
    switch (status) {
    case 401:
        return CalDavFailure::WrongPassword;
    case 403:
        return CalDavFailure::Forbidden;
    case 404:
        return CalDavFailure::NotFound;
    default:
        return status >= 200 && status < 300 ? CalDavFailure::None : CalDavFailure::Server;
    }
}

// Meant for the case without a status: Qt also reports errors for answers such as 404, which say
// nothing about the connection.
CalDavFailure FailureOfNetworkError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        return CalDavFailure::Certificate;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return CalDavFailure::Unreachable;
    default:
        return CalDavFailure::Server;
    }
}

bool IsRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

void* memoran_dav_network_new()
{
    // It has no parent, so it lives until the caller passes it to memoran_dav_network_delete.
    auto* network = new QNetworkAccessManager;
    network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    return network;
}

void memoran_dav_network_delete(void* network)
{
    // The cast must name the type that was created, or the wrong destructor would run. Null does
    // nothing.
    delete static_cast<QNetworkAccessManager*>(network);
}

// reply is overwritten as a whole, but redirect only for a redirect status, so the caller passes
// an empty QUrl and tests it afterwards.
void memoran_dav_network_send(void* network, const QByteArray& method, const QUrl& url,
    const QByteArray& body, const memoran::DavHeaders& headers, const QByteArray& authorization,
    DavReply* reply, QUrl* redirect)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    request.setRawHeader("Authorization", authorization);
    if (!body.isEmpty()) {
        const bool calendar = method == "PUT";
        request.setHeader(QNetworkRequest::ContentTypeHeader,
            calendar ? QByteArrayLiteral("text/calendar; charset=utf-8")
                     : QByteArrayLiteral("application/xml; charset=utf-8"));
    }
    // An Authorization or Content-Type among these replaces the one set above.
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply* answer
        = static_cast<QNetworkAccessManager*>(network)->sendCustomRequest(request, method, body);
    QEventLoop wait;
    QObject::connect(answer, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    // finished is emitted once; waiting for it after the fact would block for good.
    if (!answer->isFinished())
        wait.exec();

    *reply = DavReply();
    reply->url = url;
    reply->status = answer->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->body = answer->readAll();
    reply->etag = answer->rawHeader("ETag");
    if (reply->status == 0) {
        reply->failure = FailureOfNetworkError(answer->error());
        reply->detail = answer->errorString();
    } else if (IsRedirect(reply->status)) {
        // A relative target is resolved against the address just asked. Without a target there is
        // nowhere to go, and the answer counts as a Server failure.
        const QUrl location
            = answer->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        *redirect = location.isEmpty() ? QUrl() : url.resolved(location);
        if (redirect->isEmpty())
            reply->failure = CalDavFailure::Server;
    } else {
        reply->failure = FailureOfStatus(reply->status);
        if (reply->failure != CalDavFailure::None)
            reply->detail
                = QStringLiteral("%1 %2")
                      .arg(reply->status)
                      .arg(
                          answer->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    }
    // If no event loop runs again in this thread, the manager still frees the reply as its parent.
    answer->deleteLater();
}

bool memoran_dav_is_loopback_host(const QString& host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
