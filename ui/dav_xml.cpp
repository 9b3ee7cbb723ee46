/*
 * Turns the XML answers of WebDAV and CalDAV servers into Multistatus values and builds the
 * request bodies that ask for them. Parsing is one forward pass: a single QXmlStreamReader is
 * handed down from multistatus to response, propstat and prop. Each function is entered on a start
 * element and must leave the reader at that element's end, or its caller's loop would go on at the
 * wrong depth. After a syntax error readNextStartElement returns false, so the loops run out by
 * themselves and ParseMultistatus asks for the error once, at the end.
 */
#include "ui/dav_xml.h"

#include <QXmlStreamReader>

namespace memoran {

namespace {

const QString kDav = QStringLiteral("DAV:");
const QString kCalDav = QStringLiteral("urn:ietf:params:xml:ns:caldav");

// The second word as a number: "HTTP/1.1 404 Not Found" gives 404. A line with fewer than two
// words, or whose second word is no number, gives 0, which ReadPropstat counts as no success.
int StatusOfLine(const QString& line)
{
    // "HTTP/1.1 200 OK"
    const QStringList parts = line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return parts.size() >= 2 ? parts[1].toInt() : 0;
}

// Compares the namespace URI rather than the prefix, since a server chooses its own prefixes:
// <D:href> and <href xmlns="DAV:"> both match.
bool Is(const QXmlStreamReader& xml, const QString& ns, const char* name)
{
    return xml.namespaceUri() == ns && xml.name() == QLatin1String(name);
}

// The text of the first DAV:href inside the current element, which is left.
QString HrefInside(QXmlStreamReader& xml)
{
    QString href;
    while (xml.readNextStartElement()) {
        // An empty href does not count as found, so a later one can still fill it.
        if (href.isEmpty() && Is(xml, kDav, "href"))
            href = xml.readElementText().trimmed();
        else
            xml.skipCurrentElement();
    }
    return href;
}

void ReadProp(QXmlStreamReader& xml, DavResource* into)
{
    while (xml.readNextStartElement()) {
        if (Is(xml, kDav, "getetag")) {
            // Only surrounding space goes; the quotes of an etag stay part of its value.
            into->etag = xml.readElementText().trimmed().toUtf8();
        } else if (Is(xml, kDav, "displayname")) {
            into->displayName = xml.readElementText().trimmed();
        } else if (Is(xml, kDav, "resourcetype")) {
            while (xml.readNextStartElement()) {
                // The two flags are independent, because a calendar is normally listed as a
                // collection as well.
                if (Is(xml, kDav, "collection"))
                    into->collection = true;
                else if (Is(xml, kCalDav, "calendar"))
                    into->calendar = true;
                // Needed after a match too: testing the name does not move the reader past the
                // element.
                xml.skipCurrentElement();
            }
        } else if (Is(xml, kDav, "current-user-principal")) {
            into->principalHref = HrefInside(xml);
        } else if (Is(xml, kCalDav, "calendar-home-set")) {
            into->homeHref = HrefInside(xml);
        } else if (Is(xml, kCalDav, "supported-calendar-component-set")) {
            while (xml.readNextStartElement()) {
                if (Is(xml, kCalDav, "comp"))
                    into->components.append(
                        xml.attributes().value(QStringLiteral("name")).toString());
                xml.skipCurrentElement();
            }
        } else {
            xml.skipCurrentElement();
        }
    }
}

void ReadPropstat(QXmlStreamReader& xml, DavResource* into)
{
    // Collected apart from `into`, because the status may follow the prop it judges.
    DavResource found;
    int status = 0;
    while (xml.readNextStartElement()) {
        if (Is(xml, kDav, "prop"))
            ReadProp(xml, &found);
        else if (Is(xml, kDav, "status"))
            status = StatusOfLine(xml.readElementText());
        else
            xml.skipCurrentElement();
    }
    // Properties the server does not have come back in a 404 propstat.
    if (status < 200 || status >= 300)
        return;
    // Only values that were found are copied, so a second successful propstat adds to the first
    // instead of blanking it.
    if (!found.etag.isEmpty())
        into->etag = found.etag;
    if (!found.displayName.isEmpty())
        into->displayName = found.displayName;
    into->collection = into->collection || found.collection;
    into->calendar = into->calendar || found.calendar;
    if (!found.principalHref.isEmpty())
        into->principalHref = found.principalHref;
    if (!found.homeHref.isEmpty())
        into->homeHref = found.homeHref;
    into->components += found.components;
}

// A status directly under the response lands in `status`; one inside a propstat only decides
// whether its properties count.
DavResource ReadResponse(QXmlStreamReader& xml)
{
    DavResource resource;
    while (xml.readNextStartElement()) {
        if (Is(xml, kDav, "href"))
            resource.href = xml.readElementText().trimmed();
        else if (Is(xml, kDav, "status"))
            resource.status = StatusOfLine(xml.readElementText());
        else if (Is(xml, kDav, "propstat"))
            ReadPropstat(xml, &resource);
        else
            xml.skipCurrentElement();
    }
    return resource;
}

// "getetag" with prefix "d" gives "<d:getetag/>". Names are not escaped, so they must be valid XML
// names, and the prefix must be one that the surrounding body declares.
QString PropElements(const QStringList& names, const char* prefix)
{
    QString elements;
    for (const QString& name : names)
        elements += QStringLiteral("<%1:%2/>").arg(QLatin1String(prefix), name);
    return elements;
}

} // namespace

Multistatus ParseMultistatus(const QByteArray& body)
{
    Multistatus result;
    QXmlStreamReader xml(body);
    if (!xml.readNextStartElement() || !Is(xml, kDav, "multistatus"))
        return result;
    while (xml.readNextStartElement()) {
        if (Is(xml, kDav, "response"))
            result.resources.push_back(ReadResponse(xml));
        else if (Is(xml, kDav, "sync-token"))
            result.syncToken = xml.readElementText().trimmed();
        else
            xml.skipCurrentElement();
    }
    // The loop ends alike at the closing tag and at an error; only this tells them apart.
    // Resources read before an error stay in the result with `ok` false.
    result.ok = !xml.hasError();
    return result;
}

QByteArray PropfindBody(const QStringList& davProps, const QStringList& calDavProps)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                           "<d:propfind xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
                           "<d:prop>")
        + PropElements(davProps, "d") + PropElements(calDavProps, "c")
        + QStringLiteral("</d:prop></d:propfind>"))
        .toUtf8();
}

QByteArray SyncCollectionBody(const QString& syncToken)
{
    // An empty token asks for a first, full listing. Any other is text from the server and is
    // escaped: "a&b" is sent as "a&amp;b".
    const QString token = syncToken.isEmpty() ? QStringLiteral("<d:sync-token/>")
                                              : QStringLiteral("<d:sync-token>")
            + syncToken.toHtmlEscaped() + QStringLiteral("</d:sync-token>");
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                           "<d:sync-collection xmlns:d=\"DAV:\">")
        + token
        + QStringLiteral("<d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop>"
                         "</d:sync-collection>"))
        .toUtf8();
}

} // namespace memoran
