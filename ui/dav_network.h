#pragma once

#include "ui/caldav_client.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

// The CalDAV client's use of Qt Network, built as a module of its own: Qt
// Network and the Kerberos and proxy libraries it needs are loaded at the
// first request to a calendar server rather than at every start. The
// module's bytes are compiled into the program, which opens them from
// memory (core/shared_library), so that the one executable stays a whole
// installation. Its entry points have C names for dlsym; their types are
// Qt Core's, shared with the program.
extern "C" {

// A network access manager that leaves redirects to the caller.
void* memoran_dav_network_new();
void memoran_dav_network_delete(void* network);

// One request with Basic `authorization` and its answer, waited for in a
// local event loop; `*redirect` is set for a redirect that says where.
void memoran_dav_network_send(void* network, const QByteArray& method, const QUrl& url,
    const QByteArray& body, const memoran::DavHeaders& headers, const QByteArray& authorization,
    memoran::DavReply* reply, QUrl* redirect);

// See memoran::IsLoopbackHost.
bool memoran_dav_is_loopback_host(const QString& host);
}
