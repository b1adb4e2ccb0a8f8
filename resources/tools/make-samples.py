#!/usr/bin/env python3
"""Writes the sample plans of the program folder's Samples folder.

Each plan is described once below (outline, durations, links, resources,
constraints); this script schedules it on a Monday-to-Friday calendar of
eight-hour days and writes it as Project XML (MSPDI) or MPX 4.0. The results
are committed; run this after changing a plan.
"""

import datetime as dt
import os
import sys
from xml.sax.saxutils import escape

MINUTES_PER_DAY = 480
LINK_TYPES = {"FF": 0, "FS": 1, "SF": 2, "SS": 3}
CONSTRAINT_NAMES = {0: "As Soon As Possible", 4: "Start No Earlier Than", 7: "Finish No Later Than"}

# A task: (level, name, days or None for a summary, options). Options:
#   key: a name other tasks link to; after: [(key, type, lag days)];
#   res: [(initials, units)]; est: estimated duration; pct: % complete;
#   snet / fnlt: a constraint date; uid: a unique ID other than the row.
# BLANK is an empty row.
BLANK = "blank"

PLANS = [
    {
        "file": "Office Move.xml",
        "title": "Office Move",
        "subject": "Move of the Harbour Street office to Dock Road",
        "company": "Quillmark Facilities",
        "manager": "Nadia Okafor",
        "author": "Nadia Okafor",
        "start": dt.date(2026, 3, 2),
        "resources": [
            ("NO", "Nadia Okafor", "Facilities"),
            ("TR", "Tom Reyes", "IT"),
            ("PR", "Priya Raman", "Office"),
            ("HM", "Harbour Movers", "Contractor"),
            ("LF", "Lena Fischer", "Finance"),
        ],
        "tasks": [
            (1, "Planning", None, {}),
            (2, "Confirm move date and budget", 3, {"key": "budget", "res": [("NO", 1), ("LF", 0.5)], "pct": 100}),
            (2, "Survey the new floor", 2, {"key": "survey", "after": [("budget", "FS", 0)], "res": [("NO", 1), ("PR", 1)], "pct": 100}),
            (2, "Draft seating plan", 4, {"key": "seating", "after": [("survey", "FS", 0)], "res": [("PR", 1)], "est": True, "pct": 50}),
            (2, "Plan approved", 0, {"key": "approved", "after": [("seating", "FS", 0)]}),
            (1, "Preparation", None, {}),
            (2, "Book the movers", 2, {"key": "book", "after": [("approved", "FS", 0)], "res": [("NO", 1)]}),
            (2, "Order network cabling", 5, {"key": "order", "after": [("approved", "FS", 2)], "res": [("TR", 0.5)]}),
            (2, "Install cabling and outlets", 6, {"key": "cabling", "after": [("order", "FS", 0)], "res": [("TR", 1)], "snet": dt.date(2026, 3, 30)}),
            (2, "Pack common areas", 3, {"key": "pack", "after": [("book", "FS", 5)], "res": [("PR", 1), ("HM", 0.5)]}),
            (2, "Staff pack their desks", 2, {"key": "desks", "after": [("pack", "FF", 0)], "res": [("PR", 0.5)]}),
            (1, "Move week", None, {}),
            (2, "Move furniture and crates", 2, {"key": "move", "after": [("desks", "FS", 0), ("cabling", "FS", 0)], "res": [("HM", 1), ("NO", 1)]}),
            (2, "Set up desks and phones", 3, {"key": "setup", "after": [("move", "SS", 1)], "res": [("TR", 1), ("PR", 1)]}),
            (2, "Test network and printers", 1, {"key": "test", "after": [("setup", "FF", 0)], "res": [("TR", 1)]}),
            (2, "Offices open at Dock Road", 0, {"key": "open", "after": [("test", "FS", 0)], "fnlt": dt.date(2026, 4, 24)}),
            BLANK,
            (1, "Wrap-up", None, {}),
            (2, "Return keys to the old landlord", 1, {"key": "keys", "after": [("open", "FS", 2)], "res": [("NO", 1)]}),
            (2, "Settle the final invoices", 2, {"key": "invoices", "after": [("keys", "SS", 0)], "res": [("LF", 1)], "est": True}),
            (2, "Move complete", 0, {"after": [("invoices", "FS", 0)]}),
        ],
    },
    {
        "file": "Product Launch.mpx",
        "title": "Product Launch",
        "subject": "Launch of the Quillmark Notes app, version 3",
        "company": "Quillmark Labs",
        "manager": "Dana Whitfield",
        "author": "Marco Bianchi",
        "start": dt.date(2026, 3, 9),
        "resources": [
            ("DW", "Dana Whitfield", "Product"),
            ("MB", "Marco Bianchi", "Marketing"),
            ("AK", "Aisha Karim", "Engineering"),
            ("JB", "Jonas Berg", "Sales"),
            ("SN", "Studio North", "Agency"),
        ],
        "tasks": [
            (1, "Launch readiness", None, {}),
            (2, "Finalise positioning", 4, {"key": "position", "res": [("DW", 1), ("MB", 1)], "pct": 100}),
            (2, "Pricing review", 3, {"key": "pricing", "after": [("position", "SS", 2)], "res": [("DW", 1), ("JB", 0.5)], "pct": 60}),
            (2, "Release candidate build", 10, {"key": "build", "res": [("AK", 1)], "snet": dt.date(2026, 3, 16)}),
            (2, "Go/no-go decision", 0, {"key": "go", "after": [("pricing", "FS", 0), ("build", "FS", 0)]}),
            (1, "Marketing", None, {}),
            (2, "Brief the agency", 1, {"key": "brief", "after": [("position", "FS", 0)], "res": [("MB", 1)]}),
            (2, "Produce launch video", 8, {"key": "video", "after": [("brief", "FS", 2)], "res": [("SN", 1), ("MB", 0.25)]}),
            (2, "Write press release", 3, {"key": "press", "after": [("position", "FS", 0)], "res": [("MB", 1)]}),
            (2, "Update website pages", 4, {"key": "web", "after": [("press", "SS", 1)], "res": [("MB", 1), ("AK", 0.5)]}),
            (1, "Sales enablement", None, {}),
            (2, "Train the sales team", 2, {"key": "train", "after": [("pricing", "FS", 0)], "res": [("JB", 1)]}),
            (2, "Prepare demo accounts", 3, {"key": "demo", "after": [("build", "FF", 0)], "res": [("AK", 1)]}),
            (2, "Partner webinar", 1, {"key": "webinar", "after": [("train", "FS", 0), ("demo", "FS", -1)], "res": [("JB", 1), ("DW", 1)]}),
            (1, "Launch", None, {}),
            (2, "Press embargo lifts", 0, {"key": "embargo", "after": [("go", "FS", 0), ("video", "FS", 0), ("web", "FS", 0)]}),
            (2, "Launch day events", 1, {"key": "day", "after": [("embargo", "FS", 0)], "res": [("DW", 1), ("MB", 1), ("JB", 1)]}),
            (2, "Collect first-week feedback", 5, {"key": "feedback", "after": [("day", "FS", 0)], "res": [("DW", 0.5)]}),
            (2, "Launch retrospective", 1, {"after": [("feedback", "FS", 2)], "res": [("DW", 1), ("MB", 1), ("AK", 1), ("JB", 1)]}),
        ],
    },
    {
        "file": "Website Build.xml",
        "title": "Website Build",
        "subject": "New public web site for Quillmark",
        "company": "Quillmark Studio",
        "manager": "Elena Sousa",
        "author": "Elena Sousa",
        "start": dt.date(2026, 3, 2),
        "resources": [
            ("ES", "Elena Sousa", "Design"),
            ("SA", "Sam Adeyemi", "Content"),
            ("RV", "Ravi Varma", "Front end"),
            ("KO", "Kai Ostrowski", "Back end"),
            ("ML", "Mei Lin", "Quality"),
        ],
        "tasks": [
            (1, "Website redesign", None, {}),
            (2, "Discovery", None, {}),
            (3, "Stakeholder interviews", 3, {"key": "interviews", "res": [("ES", 1)], "pct": 100}),
            (3, "Content inventory", 2, {"key": "inventory", "after": [("interviews", "SS", 1)], "res": [("SA", 1)], "est": True, "pct": 100}),
            (3, "Sitemap agreed", 0, {"key": "sitemap", "after": [("interviews", "FS", 0), ("inventory", "FS", 0)]}),
            (2, "Design", None, {}),
            (3, "Wireframes", 5, {"key": "wireframes", "after": [("sitemap", "FS", 0)], "res": [("ES", 1)], "pct": 40}),
            (3, "Visual design", 6, {"key": "visual", "after": [("wireframes", "FS", -2)], "res": [("ES", 1), ("RV", 0.5)]}),
            (3, "Design sign-off", 0, {"key": "signoff", "after": [("visual", "FS", 0)]}),
            (2, "Build", None, {}),
            (3, "Set up hosting and deployment", 2, {"key": "hosting", "after": [("sitemap", "FS", 0)], "res": [("KO", 1)]}),
            (3, "Front-end templates", 8, {"key": "templates", "after": [("signoff", "FS", 0)], "res": [("RV", 1)]}),
            (3, "Content migration", 6, {"key": "migration", "after": [("templates", "SS", 3)], "res": [("SA", 1)], "est": True}),
            (3, "Contact form and search", 4, {"key": "search", "after": [("templates", "FS", 0), ("hosting", "FS", 0)], "res": [("KO", 1)], "uid": 30}),
            (2, "Launch", None, {}),
            (3, "Accessibility and browser testing", 3, {"key": "testing", "after": [("migration", "FF", 0), ("search", "FS", 0)], "res": [("ML", 1)]}),
            (3, "DNS switch-over", 1, {"key": "dns", "after": [("testing", "FS", 0)], "res": [("KO", 1)], "snet": dt.date(2026, 5, 4)}),
            (3, "Keep the old site on standby", 5, {"after": [("dns", "SF", 5)], "res": [("KO", 0.25)]}),
            (3, "Site live", 0, {"after": [("dns", "FS", 0)]}),
        ],
    },
]


class Calendar:
    """Working days from the project start: index 0 is the start day."""

    def __init__(self, start):
        self.start = start

    def date(self, index):
        day = self.start
        step = 1 if index >= 0 else -1
        for _ in range(abs(index)):
            day += dt.timedelta(days=step)
            while day.weekday() >= 5:
                day += dt.timedelta(days=step)
        return day

    def index(self, date):
        count = 0
        day = self.start
        while day < date:
            day += dt.timedelta(days=1)
            if day.weekday() < 5:
                count += 1
        return count


def schedule(plan):
    """Rows with ID, UID, start and finish day indexes, summaries rolled up."""
    calendar = Calendar(plan["start"])
    rows = []
    by_key = {}
    for position, entry in enumerate(plan["tasks"], start=1):
        if entry == BLANK:
            rows.append({"blank": True, "id": position, "uid": position})
            continue
        level, name, days, options = entry
        row = {"blank": False, "id": position, "uid": options.get("uid", position), "level": level,
               "name": name, "days": days, "options": options, "summary": days is None}
        rows.append(row)
        if "key" in options:
            by_key[options["key"]] = row
    for row in rows:
        if row["blank"] or row["summary"]:
            continue
        days = row["days"]
        options = row["options"]
        # Day indexes: a task of n days runs from its start day (08:00) to
        # its finish day (17:00); a milestone sits at the end of its day.
        length = max(days, 1)
        first = 0
        for key, kind, lag in options.get("after", []):
            pred = by_key[key]
            if kind == "FS":
                begin = pred["finish"] + lag + (1 if days else 0)
            elif kind == "SS":
                begin = pred["start"] + lag
            elif kind == "FF":
                begin = pred["finish"] + lag - length + 1
            else:  # SF: finish by the day before the predecessor starts, plus the lag
                begin = pred["start"] + lag - length
            first = max(first, begin)
        if "snet" in options:
            first = max(first, calendar.index(options["snet"]))
        row["start"] = first
        row["finish"] = first + length - 1
    # Summaries span the rows below them with a deeper level.
    for i, row in enumerate(rows):
        if row["blank"] or not row["summary"]:
            continue
        children = []
        for below in rows[i + 1:]:
            if below["blank"]:
                continue
            if below["level"] <= row["level"]:
                break
            if not below["summary"]:
                children.append(below)
        row["start"] = min(child["start"] for child in children)
        row["finish"] = max(child["finish"] for child in children)
        row["days"] = row["finish"] - row["start"] + 1
    # Outline numbers.
    counters = []
    for row in rows:
        if row["blank"]:
            continue
        level = row["level"]
        counters = counters[:level]
        while len(counters) < level:
            counters.append(0)
        counters[level - 1] += 1
        row["wbs"] = ".".join(str(c) for c in counters)
    return calendar, rows


def moments(calendar, row):
    """Start and finish as datetimes; a milestone sits at the end of its day."""
    start_day = calendar.date(row["start"])
    finish_day = calendar.date(row["finish"])
    if row["days"] == 0:
        if row["options"].get("after"):
            moment = dt.datetime.combine(finish_day, dt.time(17, 0))
        else:
            moment = dt.datetime.combine(start_day, dt.time(8, 0))
        return moment, moment
    return dt.datetime.combine(start_day, dt.time(8, 0)), dt.datetime.combine(finish_day, dt.time(17, 0))


def iso(moment):
    return moment.strftime("%Y-%m-%dT%H:%M:%S")


def hours(days):
    return "PT%dH0M0S" % (days * 8)


def write_mspdi(plan, path):
    calendar, rows = schedule(plan)
    tasks = [row for row in rows if not row["blank"]]
    project_start = min(moments(calendar, row)[0] for row in tasks)
    project_finish = max(moments(calendar, row)[1] for row in tasks)
    resource_uids = {initials: n for n, (initials, _, _) in enumerate(plan["resources"], start=1)}
    uid_of = {}
    for row in tasks:
        if "key" in row["options"]:
            uid_of[row["options"]["key"]] = row["uid"]
    created = dt.datetime.combine(plan["start"] - dt.timedelta(days=21), dt.time(9, 30))
    out = []
    w = out.append
    w('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>')
    w('<Project xmlns="http://schemas.microsoft.com/project">')
    for tag, value in [
        ("SaveVersion", "14"), ("Name", plan["file"]), ("Title", plan["title"]), ("Subject", plan["subject"]),
        ("Company", plan["company"]), ("Manager", plan["manager"]), ("Author", plan["author"]),
        ("CreationDate", iso(created)), ("Revision", "7"), ("LastSaved", iso(created + dt.timedelta(days=18))),
        ("ScheduleFromStart", "1"), ("StartDate", iso(project_start)), ("FinishDate", iso(project_finish)),
        ("FYStartDate", "1"), ("CriticalSlackLimit", "0"), ("CurrencyDigits", "2"), ("CurrencySymbol", "$"),
        ("CurrencyCode", "USD"), ("CurrencySymbolPosition", "0"), ("CalendarUID", "1"),
        ("DefaultStartTime", "08:00:00"), ("DefaultFinishTime", "17:00:00"), ("MinutesPerDay", "480"),
        ("MinutesPerWeek", "2400"), ("DaysPerMonth", "20"), ("DefaultTaskType", "0"), ("DurationFormat", "7"),
        ("WorkFormat", "2"), ("NewTasksEstimated", "1"),
    ]:
        w("\t<%s>%s</%s>" % (tag, escape(value), tag))
    w("\t<Calendars>")
    w("\t\t<Calendar>")
    w("\t\t\t<UID>1</UID>")
    w("\t\t\t<Name>Standard</Name>")
    w("\t\t\t<IsBaseCalendar>1</IsBaseCalendar>")
    w("\t\t\t<BaseCalendarUID>-1</BaseCalendarUID>")
    w("\t\t\t<WeekDays>")
    for day_type in range(1, 8):
        working = 2 <= day_type <= 6
        w("\t\t\t\t<WeekDay>")
        w("\t\t\t\t\t<DayType>%d</DayType>" % day_type)
        w("\t\t\t\t\t<DayWorking>%d</DayWorking>" % working)
        if working:
            w("\t\t\t\t\t<WorkingTimes>")
            for begin, end in (("08:00:00", "12:00:00"), ("13:00:00", "17:00:00")):
                w("\t\t\t\t\t\t<WorkingTime><FromTime>%s</FromTime><ToTime>%s</ToTime></WorkingTime>" % (begin, end))
            w("\t\t\t\t\t</WorkingTimes>")
        w("\t\t\t\t</WeekDay>")
    w("\t\t\t</WeekDays>")
    w("\t\t</Calendar>")
    w("\t</Calendars>")

    w("\t<Tasks>")
    summary_row = {"uid": 0, "id": 0, "name": plan["title"], "level": 0, "summary": True, "wbs": "0",
                   "days": 0, "options": {}, "blank": False}
    for row in [summary_row] + rows:
        w("\t\t<Task>")
        fields = [("UID", row["uid"]), ("ID", row["id"])]
        if row["blank"]:
            fields += [("Type", 0), ("IsNull", 1), ("CreateDate", iso(created)), ("OutlineLevel", 0),
                       ("Priority", 500), ("Start", iso(project_start)), ("Finish", iso(project_start)),
                       ("Duration", "PT0H0M0S"), ("DurationFormat", 53), ("Estimated", 1), ("Milestone", 0),
                       ("Summary", 0), ("PercentComplete", 0), ("ConstraintType", 0), ("CalendarUID", -1)]
            for tag, value in fields:
                w("\t\t\t<%s>%s</%s>" % (tag, escape(str(value)), tag))
            w("\t\t</Task>")
            continue
        options = row["options"]
        if row is summary_row:
            start, finish = project_start, project_finish
            days = calendar.index(project_finish.date()) - calendar.index(project_start.date()) + 1
        else:
            start, finish = moments(calendar, row)
            days = row["days"]
        estimated = options.get("est", False)
        constraint = 4 if "snet" in options else 7 if "fnlt" in options else 0
        fields += [("Name", row["name"]), ("Type", 1 if row["summary"] else 0), ("IsNull", 0),
                   ("CreateDate", iso(created)), ("WBS", row["wbs"]), ("OutlineNumber", row["wbs"]),
                   ("OutlineLevel", row["level"]), ("Priority", 500), ("Start", iso(start)), ("Finish", iso(finish)),
                   ("Duration", hours(days)), ("DurationFormat", 53 if estimated else 21 if row["summary"] else 7),
                   ("Estimated", int(estimated)), ("Milestone", int(days == 0 and not row["summary"])),
                   ("Summary", int(row["summary"])), ("PercentComplete", options.get("pct", 0)),
                   ("ConstraintType", constraint), ("CalendarUID", -1)]
        if constraint == 4:
            fields.append(("ConstraintDate", iso(dt.datetime.combine(options["snet"], dt.time(8, 0)))))
        elif constraint == 7:
            fields.append(("ConstraintDate", iso(dt.datetime.combine(options["fnlt"], dt.time(17, 0)))))
        for tag, value in fields:
            w("\t\t\t<%s>%s</%s>" % (tag, escape(str(value)), tag))
        for key, kind, lag in options.get("after", []):
            w("\t\t\t<PredecessorLink>")
            w("\t\t\t\t<PredecessorUID>%d</PredecessorUID>" % uid_of[key])
            w("\t\t\t\t<Type>%d</Type>" % LINK_TYPES[kind])
            w("\t\t\t\t<CrossProject>0</CrossProject>")
            w("\t\t\t\t<LinkLag>%d</LinkLag>" % (lag * MINUTES_PER_DAY * 10))
            w("\t\t\t\t<LagFormat>7</LagFormat>")
            w("\t\t\t</PredecessorLink>")
        w("\t\t</Task>")
    w("\t</Tasks>")

    w("\t<Resources>")
    w("\t\t<Resource><UID>0</UID><ID>0</ID><Type>1</Type><IsNull>0</IsNull><MaxUnits>1.00</MaxUnits></Resource>")
    for initials, name, group in plan["resources"]:
        uid = resource_uids[initials]
        w("\t\t<Resource><UID>%d</UID><ID>%d</ID><Name>%s</Name><Type>1</Type><IsNull>0</IsNull>"
          "<Initials>%s</Initials><Group>%s</Group><MaxUnits>1.00</MaxUnits></Resource>"
          % (uid, uid, escape(name), initials, escape(group)))
    w("\t</Resources>")

    w("\t<Assignments>")
    assignment = 0
    for row in tasks:
        if row["summary"]:
            continue
        people = row["options"].get("res", [])
        if not people and row["days"]:
            people = [(None, 1)]
        for initials, units in people:
            assignment += 1
            resource = resource_uids[initials] if initials else -65535
            w("\t\t<Assignment><UID>%d</UID><TaskUID>%d</TaskUID><ResourceUID>%d</ResourceUID>"
              "<Units>%s</Units><Work>%s</Work></Assignment>"
              % (assignment, row["uid"], resource, ("%.2f" % units), hours(int(round(row["days"] * units)))))
    w("\t</Assignments>")
    w("</Project>")
    with open(path, "w", encoding="utf-8", newline="\r\n") as f:
        f.write("\n".join(out) + "\n")


def mpx_date(moment):
    return moment.strftime("%a %d/%m/%y %H:%M")


def mpx_field(text):
    text = str(text)
    if "," in text or '"' in text:
        return '"' + text.replace('"', '""') + '"'
    return text


def write_mpx(plan, path):
    calendar, rows = schedule(plan)
    tasks = [row for row in rows if not row["blank"]]
    if len(tasks) != len(rows):
        sys.exit("MPX plans hold no blank rows")
    project_start = min(moments(calendar, row)[0] for row in tasks)
    project_finish = max(moments(calendar, row)[1] for row in tasks)
    resource_ids = {initials: n for n, (initials, _, _) in enumerate(plan["resources"], start=1)}
    id_of = {row["options"]["key"]: row["id"] for row in tasks if "key" in row["options"]}

    lines = ["MPX,Microsoft Project for Windows,4.0,ANSI",
             '10,$,0,2,",",.',
             "11,2,0,1,8.00,40.00,0.00,0.00,1,0",
             "12,1,1,480,/,:,,,8,8",
             "20,Standard,0,1,1,1,1,1,0"]
    for day in range(2, 7):
        lines.append("25,%d,08:00,12:00,13:00,17:00" % day)
    header = [plan["title"], plan["company"], plan["manager"], "Standard", mpx_date(project_start),
              mpx_date(project_finish), "0", mpx_date(project_start), ""] + [""] * 17 + [
        plan["subject"], plan["author"], ""]
    lines.append("30," + ",".join(mpx_field(v) for v in header))
    lines.append("40,ID,Name,Unique ID")
    lines.append("41,40,1,49")
    for initials, name, _ in plan["resources"]:
        number = resource_ids[initials]
        lines.append("50,%d,%s,%d" % (number, mpx_field(name), number))
    lines.append("60,ID,Unique ID,Name,WBS,Outline Level,Duration,% Complete,Start,Finish,Predecessors,"
                 "Milestone,Summary,Constraint Type,Constraint Date")
    lines.append("61,90,98,1,2,3,40,44,50,51,70,81,120,91,68")
    for row in tasks:
        options = row["options"]
        start, finish = moments(calendar, row)
        links = []
        for key, kind, lag in options.get("after", []):
            text = str(id_of[key])
            if lag:
                text += "%s%+dd" % (kind, lag)
            elif kind != "FS":
                text += kind
            links.append(text)
        constraint = 4 if "snet" in options else 7 if "fnlt" in options else 0
        if constraint == 4:
            constraint_date = mpx_date(dt.datetime.combine(options["snet"], dt.time(8, 0)))
        elif constraint == 7:
            constraint_date = mpx_date(dt.datetime.combine(options["fnlt"], dt.time(17, 0)))
        else:
            constraint_date = "NA"
        values = [row["id"], row["uid"], row["name"], row["wbs"], row["level"], "%dd" % row["days"],
                  "%d%%" % options.get("pct", 0), mpx_date(start), mpx_date(finish), ",".join(links),
                  "Yes" if row["days"] == 0 and not row["summary"] else "No", "Yes" if row["summary"] else "No",
                  CONSTRAINT_NAMES[constraint], constraint_date]
        lines.append("70," + ",".join(mpx_field(v) for v in values))
        for initials, units in options.get("res", []):
            number = resource_ids[initials]
            work = "%gh" % (row["days"] * 8 * units)
            lines.append("75,%d,%.2f,%s,,,,,,,,,,%d" % (number, units, work, number))
    with open(path, "w", encoding="cp1252", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


def main():
    folder = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "Samples")
    os.makedirs(folder, exist_ok=True)
    for plan in PLANS:
        path = os.path.join(folder, plan["file"])
        if plan["file"].endswith(".xml"):
            write_mspdi(plan, path)
        else:
            write_mpx(plan, path)
        print(path)


if __name__ == "__main__":
    main()
