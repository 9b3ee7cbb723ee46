#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace memoran {

// One <response> of a WebDAV multistatus, with the properties its
// successful propstat elements gave.
struct DavResource
{
    QString href;
    int status = 0; // the response's own status (a member removed since a sync token); 0: none
    QByteArray etag;
    bool collection = false;
    bool calendar = false;
    QString displayName;
    QString principalHref; // DAV:current-user-principal
    QString homeHref; // CalDAV calendar-home-set
    QStringList components; // supported-calendar-component-set: "VEVENT", ...
};

struct Multistatus
{
    bool ok = false; // the body was a multistatus that could be read
    QString syncToken;
    std::vector<DavResource> resources;
};

Multistatus ParseMultistatus(const QByteArray& body);

// Request bodies.
QByteArray PropfindBody(const QStringList& davProps, const QStringList& calDavProps);
QByteArray SyncCollectionBody(const QString& syncToken);

} // namespace memoran
