"""Reads an .ics file with python3-icalendar and prints what a calendar
program would see, one tab-separated line per event:

    CALENDAR <X-WR-CALNAME> <event count>
    EVENT <uid> <start yyyy-mm-dd> <end yyyy-mm-dd> <all-day 0/1> <summary>
          <categories joined by |> <description>

with line breaks in the texts as \\n.
"""
import datetime
import sys

import icalendar


def categories(event):
    value = event.get("CATEGORIES")
    if value is None:
        return []
    values = value if isinstance(value, list) else [value]
    names = []
    for v in values:
        names.extend(str(c) for c in v.cats)
    return names


def lines(text):
    return str(text).replace("\n", "\\n")


def main(path):
    with open(path, "rb") as f:
        calendar = icalendar.Calendar.from_ical(f.read())
    events = list(calendar.walk("VEVENT"))
    print("CALENDAR\t%s\t%d" % (calendar.get("X-WR-CALNAME"), len(events)))
    for event in events:
        start = event.decoded("DTSTART")
        end = event.decoded("DTEND")
        all_day = not isinstance(start, datetime.datetime)
        print("\t".join(["EVENT", str(event.get("UID")), start.isoformat(), end.isoformat(),
                         "1" if all_day else "0", lines(event.get("SUMMARY")),
                         lines("|".join(categories(event))),
                         lines(event.get("DESCRIPTION", ""))]))


if __name__ == "__main__":
    main(sys.argv[1])
