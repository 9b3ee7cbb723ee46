"""An independent CalDAV client (python3-caldav) over the tests' own Radicale.

caldav_reader.py URL USER PASSWORD make ID NAME    make a calendar, print its URL
caldav_reader.py URL USER PASSWORD list            EVENT<TAB>href name<TAB>uid<TAB>start<TAB>summary
caldav_reader.py URL USER PASSWORD add ICS_FILE    add an event of someone else's
caldav_reader.py URL USER PASSWORD edit UID TEXT   change an event's summary
caldav_reader.py URL USER PASSWORD remove UID      delete an event
URL is the server for make and the calendar otherwise.
"""
import sys
from urllib.parse import unquote

import caldav


def calendar(client, url):
    return caldav.Calendar(client=client, url=url)


def events(cal):
    for event in cal.events():
        for component in event.icalendar_instance.walk("VEVENT"):
            yield event, component


def main():
    url, user, password, command, *args = sys.argv[1:]
    client = caldav.DAVClient(url, username=user, password=password)
    if command == "make":
        made = client.principal().make_calendar(name=args[1], cal_id=args[0])
        print(made.url)
    elif command == "list":
        for event, component in events(calendar(client, url)):
            name = unquote(str(event.url).rstrip("/").rsplit("/", 1)[-1])
            start = component.decoded("DTSTART")
            print("EVENT\t%s\t%s\t%s\t%s" % (name, component.get("UID"), start.isoformat(),
                                             component.get("SUMMARY")))
    elif command == "add":
        with open(args[0], encoding="utf-8") as ics:
            calendar(client, url).save_event(ics.read())
    elif command in ("edit", "remove"):
        for event, component in events(calendar(client, url)):
            if str(component.get("UID")) != args[0]:
                continue
            if command == "remove":
                event.delete()
            else:
                component["SUMMARY"] = args[1]
                event.save()
            return 0
        print("no event " + args[0], file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
