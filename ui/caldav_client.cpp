/*
 * Sends WebDAV requests, waits for each answer and turns HTTP statuses and network errors into one
 * failure code. Send checks the address, lets SendOnce do a single exchange, and loops while that
 * hands back a redirect it may follow. SendOnce goes by the HTTP status and asks for the network
 * error only when there was no status. The request count and the process-wide test hook are
 * touched once per exchange, so redirect hops show up in both. CalDavFailureText turns the code
 * and its detail into the message for the user.
 */
#include "ui/caldav_client.h"
#include "ui/caldav_client_testing.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace memoran {

namespace {

constexpr int kRedirectsAtMost = 5;
// A server that stops answering must not hold a publish for ever.
constexpr int kTransferTimeoutMs = 30000;

// Takes the status of an answer that is not a redirect. 207, the usual WebDAV answer, gives None;
// 412 and 500 both give Server, so a caller that treats 412 specially must look at the status
// itself.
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

// Asked only when no HTTP status arrived. Qt sets an error for answers such as 404 too, and here
// those would fall to the default as Server.
CalDavFailure FailureOfNetworkError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        return CalDavFailure::Certificate;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    // A transfer time-out aborts the reply, which Qt may report as a cancelled operation.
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

// Built on first use and shared by every client in the process; an empty function means no hook.
// It has no lock, so it has to be set while no client is sending.
std::function<void(int, const QByteArray&)>& RequestHook()
{
    static std::function<void(int, const QByteArray&)> hook;
    return hook;
}

bool IsRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

// Decided from the text alone, without a name lookup: another host name leaves QHostAddress null
// and gives false, even if it would resolve to this machine.
bool IsLoopbackHost(const QString& host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Send asks this again for every redirect target, so an https server cannot move the credentials
// to plain http on a remote host.
bool IsAllowedServerUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QStringLiteral("https"))
        return true;
    return url.scheme() == QStringLiteral("http") && IsLoopbackHost(url.host());
}

// The header value is built once from the UTF-8 bytes of user:password; user a with password b
// gives Basic YTpi.
DavClient::DavClient(const QString& user, const QString& password)
    : m_authorization("Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64())
{
    // Qt must not follow redirects by itself: Send has to check the target before the credentials
    // go there.
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

DavReply DavClient::Send(
    const QByteArray& method, const QUrl& url, const QByteArray& body, const Headers& headers)
{
    QUrl target = url;
    // hop starts at 0 and the loop ends at hop 4 at the latest, so one call makes at most five
    // exchanges. Method, body and headers go out unchanged on each.
    for (int hop = 0;; ++hop) {
        // Refused before anything is sent, so the status stays 0 and the request count does not
        // move.
        if (!IsAllowedServerUrl(target)) {
            DavReply refused;
            refused.failure = target.scheme() == QStringLiteral("http") ? CalDavFailure::PlainHttp
                                                                        : CalDavFailure::BadUrl;
            refused.detail = target.toDisplayString(QUrl::RemoveUserInfo);
            return refused;
        }
        // Fresh for each hop, because SendOnce writes to it only on a redirect; a value left from
        // the hop before would be followed again.
        QUrl redirect;
        DavReply reply = SendOnce(method, target, body, headers, &redirect);
        if (redirect.isEmpty())
            return reply;
        // Only on the same host: the credentials go with every request.
        if (hop + 1 >= kRedirectsAtMost || redirect.host() != target.host()) {
            // SendOnce sets no failure for a redirect with a target, so the reply is marked here;
            // it keeps its 3xx status.
            reply.failure = CalDavFailure::Server;
            reply.detail = QStringLiteral("redirect to ")
                + redirect.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
            return reply;
        }
        target = redirect;
    }
}

DavReply DavClient::SendOnce(const QByteArray& method, const QUrl& url, const QByteArray& body,
    const Headers& headers, QUrl* redirect)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    request.setRawHeader("Authorization", m_authorization);
    if (!body.isEmpty()) {
        const bool calendar = method == "PUT";
        request.setHeader(QNetworkRequest::ContentTypeHeader,
            calendar ? QByteArrayLiteral("text/calendar; charset=utf-8")
                     : QByteArrayLiteral("application/xml; charset=utf-8"));
    }
    // Set last, so a caller's header replaces one of the same name set above.
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    ++m_requests;
    QNetworkReply* reply = m_network.sendCustomRequest(request, method, body);
    QEventLoop wait;
    QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    // If the reply has already finished, the signal is past and exec would never return.
    if (!reply->isFinished())
        wait.exec();

    DavReply answer;
    answer.url = url;
    // Without an answer the attribute is unset and converts to 0, which is taken below as a
    // network failure.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.etag = reply->rawHeader("ETag");
    if (answer.status == 0) {
        answer.failure = FailureOfNetworkError(reply->error());
        answer.detail = reply->errorString();
    } else if (IsRedirect(answer.status)) {
        // Location may be relative: /dav/ in answer to /.well-known/caldav becomes /dav/ on the
        // same host.
        const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        *redirect = location.isEmpty() ? QUrl() : url.resolved(location);
        if (redirect->isEmpty())
            answer.failure = CalDavFailure::Server;
    } else {
        answer.failure = FailureOfStatus(answer.status);
        if (answer.failure != CalDavFailure::None)
            answer.detail
                = QStringLiteral("%1 %2")
                      .arg(answer.status)
                      .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    }
    // Freed later by the event loop; body, ETag and error text have been copied out by now.
    reply->deleteLater();
    if (RequestHook())
        RequestHook()(m_requests, method);
    return answer;
}

void SetDavRequestHookForTesting(std::function<void(int request, const QByteArray& method)> hook)
{
    RequestHook() = std::move(hook);
}

// None gives an empty string even with a detail. The switch has no default, so a new failure value
// without a case here would show only its detail.
QString CalDavFailureText(CalDavFailure failure, const QString& detail)
{
    QString text;
    switch (failure) {
    case CalDavFailure::None:
        return {};
    case CalDavFailure::PlainHttp:
        text = QStringLiteral("http:// はこのコンピューター上のサーバー (localhost, 127.0.0.1) "
                              "にだけ使えます。https:// のアドレスを入力してください。");
        break;
    case CalDavFailure::BadUrl:
        text = QStringLiteral(
            "サーバーのアドレスが正しくありません。https:// から入力してください。");
        break;
    case CalDavFailure::WrongPassword:
        text = QStringLiteral("ユーザー名またはパスワードが違います。");
        break;
    case CalDavFailure::Forbidden:
        text = QStringLiteral("このユーザーにはカレンダーへの書き込みが許されていません。");
        break;
    case CalDavFailure::NotFound:
        text = QStringLiteral("指定されたカレンダーがサーバーにありません。");
        break;
    case CalDavFailure::Unreachable:
        text = QStringLiteral("サーバーに接続できません。サーバーが動いているか、"
                              "ネットワークを確認してください。");
        break;
    case CalDavFailure::Certificate:
        text = QStringLiteral("サーバーの証明書を確認できないため、接続を中止しました。");
        break;
    case CalDavFailure::Server:
        text = QStringLiteral("サーバーが要求を受け付けませんでした。");
        break;
    case CalDavFailure::NotCalDav:
        text = QStringLiteral("このアドレスにはカレンダーが見つかりません。");
        break;
    case CalDavFailure::State:
        text = QStringLiteral("同期の記録を保存できませんでした。");
        break;
    }
    if (!detail.isEmpty())
        text += QStringLiteral(" (") + detail + QLatin1Char(')');
    return text;
}

} // namespace memoran
