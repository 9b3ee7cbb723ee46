#include "ui/caldav_client.h"
#include "ui/caldav_client_testing.h"

#include "core/shared_library.h"
#include "ui/dav_network.h"

#include <string_view>

// The module's bytes, compiled in by the build.
extern const unsigned char kDavNetworkModule[];
extern const std::size_t kDavNetworkModuleSize;

namespace memoran {

#define MEMORAN_DAV_NETWORK_FUNCTIONS(X)                                                           \
    X(memoran_dav_is_loopback_host)                                                                \
    X(memoran_dav_network_delete)                                                                  \
    X(memoran_dav_network_new)                                                                     \
    X(memoran_dav_network_send)
MEMORAN_LIBRARY_FUNCTIONS(DavNetworkFunctions, MEMORAN_DAV_NETWORK_FUNCTIONS)

namespace {

constexpr char kDavNetworkName[] = "CalDAV (Qt Network)";
constexpr int kRedirectsAtMost = 5;

std::string_view DavNetworkImage()
{
    return {reinterpret_cast<const char*>(kDavNetworkModule), kDavNetworkModuleSize};
}

LazyFunctions<DavNetworkFunctions>& DavNetworkLibrary()
{
    static LazyFunctions<DavNetworkFunctions> library(kDavNetworkName, DavNetworkImage());
    return library;
}

const DavNetworkFunctions* DavNetwork()
{
    IoResult failure;
    return DavNetworkLibrary().Get(&failure);
}

std::function<void(int, const QByteArray&)>& RequestHook()
{
    static std::function<void(int, const QByteArray&)> hook;
    return hook;
}

} // namespace

// Without the module no address is taken for this machine's own: plain
// http is refused, and https fails when it is sent.
bool IsLoopbackHost(const QString& host)
{
    const DavNetworkFunctions* network = DavNetwork();
    return network != nullptr && network->memoran_dav_is_loopback_host(host);
}

bool IsAllowedServerUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QStringLiteral("https"))
        return true;
    return url.scheme() == QStringLiteral("http") && IsLoopbackHost(url.host());
}

DavClient::DavClient(const QString& user, const QString& password)
    : m_authorization("Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64())
    , m_functions(DavNetworkLibrary().Get(&m_loadFailure))
    , m_network(m_functions ? m_functions->memoran_dav_network_new() : nullptr)
{
}

DavClient::~DavClient()
{
    if (m_network)
        m_functions->memoran_dav_network_delete(m_network);
}

DavReply DavClient::Send(
    const QByteArray& method, const QUrl& url, const QByteArray& body, const Headers& headers)
{
    if (!m_functions) {
        DavReply missing;
        missing.failure = CalDavFailure::Library;
        missing.detail = QString::fromStdString(m_loadFailure.description);
        return missing;
    }
    QUrl target = url;
    for (int hop = 0;; ++hop) {
        if (!IsAllowedServerUrl(target)) {
            DavReply refused;
            refused.failure = target.scheme() == QStringLiteral("http") ? CalDavFailure::PlainHttp
                                                                        : CalDavFailure::BadUrl;
            refused.detail = target.toDisplayString(QUrl::RemoveUserInfo);
            return refused;
        }
        QUrl redirect;
        DavReply reply = SendOnce(method, target, body, headers, &redirect);
        if (redirect.isEmpty())
            return reply;
        // Only on the same host: the credentials go with every request.
        if (hop + 1 >= kRedirectsAtMost || redirect.host() != target.host()) {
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
    ++m_requests;
    DavReply answer;
    m_functions->memoran_dav_network_send(
        m_network, method, url, body, headers, m_authorization, &answer, redirect);
    if (RequestHook())
        RequestHook()(m_requests, method);
    return answer;
}

void SetDavRequestHookForTesting(std::function<void(int request, const QByteArray& method)> hook)
{
    RequestHook() = std::move(hook);
}

void UseDavNetworkModuleForTesting(std::string_view image)
{
    DavNetworkLibrary().UseImage(image.empty() ? DavNetworkImage() : image);
}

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
    case CalDavFailure::Library:
        text = QStringLiteral("サーバーとの通信に使う部品を読み込めません。");
        break;
    }
    if (!detail.isEmpty())
        text += QStringLiteral(" (") + detail + QLatin1Char(')');
    return text;
}

} // namespace memoran
