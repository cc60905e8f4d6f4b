#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the example collection: Example.csv in the exchange format and,
given the SVG helper, the cover pictures in covers/.

    make_example.py                       Example.csv only
    make_example.py --renderer PATH       also the covers

Every title, publisher and person here is invented. Picture paths are
relative to the folder of the collection file.
"""

import argparse
import datetime
import os
import random
import sys
import tempfile

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tools"))

import rasters  # noqa: E402
import strokefont  # noqa: E402

EPOCH = datetime.date(1800, 12, 28)


def day_number(year, month, day):
    return (datetime.date(year, month, day) - EPOCH).days


def time_number(hour, minute, second=0):
    return (hour * 3600 + minute * 60 + second) * 100 + 1


# Widths of the text fields of one exchange line.
WIDTHS = {
    "TITLE": 100, "LENDDATE": 20, "GIVENTO": 50, "DATEGIVEN": 20, "CATEGORY": 80,
    "ARTIST": 80, "LENTTO": 50, "LOCATION": 80, "LENGTH": 25, "MEDIA": 80, "LABEL": 50,
    "COPYDATE": 50, "ENGINEER": 50, "CUSTOM1": 50, "PRODUCER": 80, "CUSTOM2": 50,
    "CONDITION": 80, "GRAPHICFILE": 120, "ARTISTKEY": 80, "TITLEKEY": 50,
    "CONTENTS": 3000, "RATING": 30, "SONGS": 5000,
}

ORDER = [
    ("TITLE", "text"), ("LENDDATE", "text"), ("BUYPRICE", "amount"), ("GIVENTO", "text"),
    ("DATEGIVEN", "text"), ("CATEGORY", "text"), ("ARTIST", "text"), ("LENTTO", "text"),
    ("LOCATION", "text"), ("LENGTH", "text"), ("MEDIA", "text"), ("VALUE", "amount"),
    ("LABEL", "text"), ("COPYDATE", "text"), ("ENGINEER", "text"), ("CUSTOM1", "text"),
    ("PRODUCER", "text"), ("CUSTOM2", "text"), ("CONDITION", "text"), ("GRAPHICFILE", "text"),
    ("DELETED", "number"), ("CREATEDDATE", "number"), ("CREATEDTIME", "number"),
    ("CHANGEDDATE", "number"), ("CHANGEDTIME", "number"), ("ARTISTKEY", "text"),
    ("TITLEKEY", "text"), ("LISTBYSTARS", "number"), ("CONTENTS", "text"), ("RATING", "text"),
    ("SONGS", "text"),
]

MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August",
          "September", "October", "November", "December"]

CONDITIONS = ["Mint", "Near Mint", "Very Fine", "Fine", "Very Good", "Good", "Fair"]
BOXES = ["Long Box 1", "Long Box 2", "Long Box 3", "Short Box A", "Shelf 2", "Binder 4"]
PLACES = [
    "the Riverside comic fair", "a dealer's bargain bin at the Harbor Street show",
    "a garage sale on Linden Avenue", "the corner newsstand by the station",
    "a mail-order list from a collector up north", "an estate sale in Millbrook",
    "the Saturday flea market", "a trade with a friend from the comic club",
]
FLAWS = [
    "Spine tick near the top staple.", "Light crease on the back cover.",
    "Small price sticker on the front.", "Bright, flat copy with sharp corners.",
    "Slight yellowing of the inside pages.", "Name written in pencil on the first page.",
    "Tiny tear at the bottom edge.", "Colours still vivid; no writing.",
]

# name, category, publisher, group, artist, writer, editor, first year, month,
# cover price, cover look (background, band, motif), issues as (issue, plot)
SERIES = [
    ("Comet Warden", "Science Fiction", "Kestrel Comics", "Silver Age",
     "Ilse Marrowby", "Joss Penhallow", "Renata Quill", 1962, 3, "12 cents",
     ("#10233f", "#f2a900", "planet"),
     "Captain Wren Halloway, Lieutenant Oda Finch, the robot Bolt, Admiral Stave",
     [("1", "The Warden takes command of the patrol ship Lodestar and meets the robot Bolt."),
      ("2", "A comet of living ice drifts toward the colony on Tessel Four."),
      ("3", "Pirates of the Amber Belt steal the Lodestar's star charts."),
      ("4", "Oda Finch leads a rescue inside a hollow moon."),
      ("5", "The Warden stands trial before the Council of Nine Suns.")]),
    ("The Copper Wasp", "Superhero", "Brightwater Press", "Silver Age",
     "Corwen Dallimore", "Pim Ashgrove", "Hal Brindlecombe", 1966, 6, "12 cents",
     ("#7a2e0e", "#f6c945", "hexagon"),
     "The Copper Wasp (Nell Barrow), Professor Amos Barrow, the Hive Queen, Sergeant Dunmore",
     [("1", "Nell Barrow puts on her father's copper flying suit for the first time."),
      ("2", "The Hive Queen's drones swarm over Harbor City."),
      ("3", "A stolen stinger ray puts Sergeant Dunmore on the wrong trail."),
      ("4", "The Wasp and the Hive Queen are trapped together in a sealed vault.")]),
    ("The Copper Wasp Annual", "Superhero", "Brightwater Press", "Silver Age",
     "Corwen Dallimore", "Pim Ashgrove", "Hal Brindlecombe", 1967, 9, "25 cents",
     ("#7a2e0e", "#f6c945", "hexagon"),
     "The Copper Wasp, Professor Amos Barrow, the Hive Queen",
     [("1", "Three short tales and the secret origin of the copper suit.")]),
    ("Salt Flat Sheriff", "Western", "Tin Lantern Publishing", "Golden Age",
     "Tobias Wrenfield", "Mercy Holloway", "Oskar Fenwright", 1958, 4, "10 cents",
     ("#e9c89a", "#8b3a1a", "cactus"),
     "Sheriff Abel Crane, Deputy Rosa Tull, the Lantern Gang, Doc Penny",
     [("1", "Abel Crane rides into Salt Flat the day the bank is robbed."),
      ("2", "The Lantern Gang waits in ambush at Dry Fork Pass."),
      ("3", "A dust storm traps the sheriff and his prisoner in a ghost town.")]),
    ("Tales from the Sunken Mill", "Horror", "Owlgate Comics", "Bronze Age",
     "Vesna Thornquist", "Edmund Graycliff", "Lotte Parravane", 1971, 10, "20 cents",
     ("#1b2a1f", "#9ccc65", "moon"),
     "The Miller (host), the drowned village of Kell, various unlucky visitors",
     [("1", "The Miller opens his door and tells of the wheel that turns at midnight."),
      ("2", "A fisherman hauls up a bell from the flooded church."),
      ("3", "Twin sisters inherit a house that is older than its street."),
      ("4", "The last tale: what the millpond keeps.")]),
    ("Pip and the Paper Moon", "Humor", "Quarry Hill Books", "Modern Age",
     "Birgit Ellsworth", "Tam Ruddick", "Gwen Oakhollow", 1984, 5, "75 cents",
     ("#8fd3f4", "#e8505b", "moon"),
     "Pip the paper boy, Moonbeam the cat, Mrs. Fennick, Mayor Blunt",
     [("1", "Pip folds a moon out of the morning news and it floats away."),
      ("2", "Moonbeam the cat learns to read the weather page."),
      ("3", "The town fair, a runaway kite and a very cross mayor.")]),
    ("Thimble Knights", "Fantasy", "Kestrel Comics", "Bronze Age",
     "Rafe Lindqvist", "Juniper Moss", "Renata Quill", 1979, 2, "40 cents",
     ("#2e5e3a", "#f4e285", "sword"),
     "Sir Tansy, Dame Burdock, the mouse squire Nib, the Bramble King",
     [("1", "Knights no taller than a thimble swear to guard the garden."),
      ("2", "The Bramble King's vines close the road to the well."),
      ("3", "Nib the squire crosses the rain-barrel sea."),
      ("4", "The siege of the flowerpot castle.")]),
    ("Nightjar Agency", "Crime", "Owlgate Comics", "Modern Age",
     "Silas Harrowgate", "Odile Vantreux", "Lotte Parravane", 1991, 8, "1.75",
     ("#15151f", "#d6d6d6", "star"),
     "Mara Nightjar, Inspector Colm Rook, the Porcelain Man, Benny Tisdale",
     [("1", "Mara Nightjar opens her agency above a shuttered jazz club."),
      ("2", "A missing pianist and a ledger written in code."),
      ("3", "The Porcelain Man makes his offer and Rook makes his choice.")]),
    ("Orbit Nine", "Science Fiction", "Brightwater Press", "Modern Age",
     "Keiko Vandermeer", "Lars Whitcombe", "Hal Brindlecombe", 2003, 1, "2.99",
     ("#2b1055", "#7ee8fa", "planet"),
     "Commander Isa Roan, the crew of Station Nine, the signal called Hush",
     [("1", "Station Nine hears a signal from the far side of the ring."),
      ("2", "Half the crew wakes up remembering a different launch day."),
      ("3", "Isa Roan answers the signal.")]),
    ("Ironbell Brigade", "War", "Tin Lantern Publishing", "Golden Age",
     "Tobias Wrenfield", "Ansel Corrigan", "Oskar Fenwright", 1952, 7, "10 cents",
     ("#4b5320", "#e0d8b0", "star"),
     "Sergeant Mags Ironbell, Private Tully, Corporal Hask, the radio man Quent",
     [("1", "The brigade holds the bridge at Carrow through a long night."),
      ("2", "A lost patrol, a broken radio and a message that must get through.")]),
    ("Mossback Mysteries", "Humor", "Tin Lantern Publishing", "Bronze Age",
     "Birgit Ellsworth", "Tam Ruddick", "Oskar Fenwright", 1975, 6, "25 cents",
     ("#5d7b3a", "#fff1b8", "house"),
     "Old Mossback the tortoise detective, Skitter the squirrel, Constable Heron",
     [("1", "Who took the pond's prize lily? Mossback takes his time to find out."),
      ("2", "The case of the singing acorn.")]),
    ('Mossback Mysteries Giant 80-Page "Summer Holiday"', "Humor", "Tin Lantern Publishing",
     "Bronze Age", "Birgit Ellsworth", "Tam Ruddick", "Oskar Fenwright", 1976, 7, "60 cents",
     ("#5d7b3a", "#fff1b8", "house"),
     "Old Mossback, Skitter, Constable Heron and the whole pond",
     [("", "Five summer cases, a puzzle page and a map of the pond.")]),
    ("Doctor Quillfeather", "Fantasy", "Quarry Hill Books", "Modern Age",
     "Anouk Belcastle", "Feodor Lisle", "Gwen Oakhollow", 1996, 11, "2.25",
     ("#3d1e6d", "#f7b32b", "feather"),
     "Doctor Elspeth Quillfeather, the ink familiar Blot, the Archivist",
     [("1", "A doctor of magic writes her patients' cures in living ink."),
      ("2", "Blot the familiar escapes into the city library."),
      ("3", "The Archivist wants the last page of the doctor's book.")]),
    ("The Glass Marauder", "Superhero", "Kestrel Comics", "Modern Age",
     "Dorian Ashcombe", "Priya Tallowmere", "Renata Quill", 2011, 4, "3.99",
     ("#0f4c5c", "#e36414", "diamond"),
     "The Glass Marauder (Theo Kade), Vera Kade, the Mirror Syndicate",
     [("1", "Theo Kade survives the accident at the lens works and sees through walls."),
      ("2", "The Mirror Syndicate offers Theo a job."),
      ("3", "Vera Kade learns her brother's secret.")]),
    ("Hollow Creek Riders", "Western", "Owlgate Comics", "Silver Age",
     "Marek Holloway", "Ansel Corrigan", "Lotte Parravane", 1961, 9, "10 cents",
     ("#c2773b", "#2b2118", "cactus"),
     "The Hollow Creek Riders, Ma Tilden, the rustler Jack Vane",
     [("1", "Four riders sign on to drive the Tilden herd to the railhead."),
      ("2", "Jack Vane's rustlers strike at the river crossing.")]),
    ("Gravelmouth", "Horror", "Brightwater Press", "Modern Age",
     "Vesna Thornquist", "Edmund Graycliff", "Hal Brindlecombe", 2018, 10, "3.99",
     ("#2d2a26", "#c0392b", "moon"),
     "Gravelmouth the quarry giant, Ada Pell, the quarry town of Stonewick",
     [("1", "Blasting at the old quarry wakes something that speaks in rockfalls."),
      ("2", "Ada Pell goes down into the quarry with a lantern and a question.")]),
    ("Widdershins Lane", "Humor", "Quarry Hill Books", "Modern Age",
     "Anouk Belcastle", "Tam Ruddick", "Gwen Oakhollow", 2007, 3, "2.99",
     ("#f7d6e0", "#5c4d7d", "house"),
     "The neighbours of Widdershins Lane, where every house faces backwards",
     [("1", "A new family moves in and finds the front door at the back.")]),
    ("Starling Squadron", "War", "Kestrel Comics", "Bronze Age",
     "Rafe Lindqvist", "Ansel Corrigan", "Renata Quill", 1973, 5, "20 cents",
     ("#6b8fb3", "#ffffff", "star"),
     "Flight Leader June Starling, the pilots of Blue Flight, mechanic Arno",
     [("1", "Blue Flight's first mission over the grey sea."),
      ("2", "Arno rebuilds a wrecked plane in three days.")]),
    ("The Lantern Vigil", "Crime", "Tin Lantern Publishing", "Golden Age",
     "Marek Holloway", "Mercy Holloway", "Oskar Fenwright", 1949, 11, "10 cents",
     ("#1d1d2c", "#ffcf56", "star"),
     "The Lantern Vigil (night watchman Eli Stroud), Police Chief Garrow",
     [("1", "Night watchman Eli Stroud keeps his lantern lit for the city's lost."),
      ("2", "The Vigil and the counterfeiters of Dock Seven.")]),
]

# Entries that get a cover picture: series name -> issues, and the picture type.
COVERS = {
    "Comet Warden": (["1", "2", "3"], "png"),
    "The Copper Wasp": (["1", "2"], "png"),
    "The Copper Wasp Annual": (["1"], "png"),
    "Salt Flat Sheriff": (["1"], "gif"),
    "Tales from the Sunken Mill": (["1", "4"], "png"),
    "Pip and the Paper Moon": (["1"], "png"),
    "Thimble Knights": (["1"], "jpg"),
    "Nightjar Agency": (["1"], "png"),
    "Orbit Nine": (["1"], "png"),
    "Ironbell Brigade": (["1"], "gif"),
    'Mossback Mysteries Giant 80-Page "Summer Holiday"': ([""], "png"),
    "Doctor Quillfeather": (["1"], "jpg"),
    "The Glass Marauder": (["1"], "png"),
    "Gravelmouth": (["1"], "png"),
    "The Lantern Vigil": (["1"], "png"),
}

EDITIONS_EARLY = ["First Printing", "First Printing", "First Printing", "Second Printing",
                  "Reprint"]
EDITIONS_LATE = ["First Printing", "First Printing", "Second Printing", "Newsstand",
                 "Direct Edition", "Variant Cover"]
# Share of a Near Mint copy's value by condition.
CONDITION_SHARE = {"Mint": 1.2, "Near Mint": 1.0, "Very Fine": 0.75, "Fine": 0.5,
                   "Very Good": 0.35, "Good": 0.25, "Fair": 0.15}


def slug(text):
    out = []
    for c in text.lower():
        if c.isalnum():
            out.append(c)
        elif out and out[-1] != "-":
            out.append("-")
    return "".join(out).strip("-")


def blank_record():
    record = {name: "" for name, kind in ORDER if kind == "text"}
    record.update({name: 0 for name, kind in ORDER if kind != "text"})
    return record


def build_keys(record):
    title = record["TITLE"].rstrip(" ")
    publisher = record["ARTIST"].rstrip(" ")
    record["TITLEKEY"] = ("%s (%s)" % (title, publisher))[:50]
    record["ARTISTKEY"] = ("%s (%s)" % (publisher, title))[:80] if publisher else ""


def entries():
    rng = random.Random(1962)
    out = []
    stamp = datetime.datetime(2024, 2, 3, 10, 15)
    for (name, category, publisher, group, artist, writer, editor, year, month, price,
         look, characters, issues) in SERIES:
        for n, (issue, plot) in enumerate(issues):
            r = blank_record()
            r["TITLE"] = "%s #%s" % (name, issue) if issue else name
            r["CATEGORY"] = category
            r["ARTIST"] = publisher
            r["LOCATION"] = name
            r["MEDIA"] = group
            editions = EDITIONS_EARLY if year < 1980 else EDITIONS_LATE
            r["RATING"] = editions[rng.randrange(len(editions))] if n else "First Printing"
            r["LENGTH"] = issue
            m = month - 1 + n * 2
            r["COPYDATE"] = "%s %d" % (MONTHS[m % 12], year + m // 12)
            r["LABEL"] = artist
            r["ENGINEER"] = writer
            r["PRODUCER"] = editor
            r["CONDITION"] = CONDITIONS[rng.randrange(len(CONDITIONS))]
            age = 2024 - year
            value = rng.uniform(0.6, 1.4) * age * age / 6.0 * CONDITION_SHARE[r["CONDITION"]]
            value = max(2.0, value)
            r["VALUE"] = round(value * (1.6 if issue == "1" else 1.0), 0) + 0.0
            r["BUYPRICE"] = round(r["VALUE"] * rng.uniform(0.3, 0.9) * 4) / 4.0
            r["LENTTO"] = BOXES[rng.randrange(len(BOXES))]
            bought = datetime.date(1995, 1, 1) + datetime.timedelta(days=rng.randrange(10000))
            r["LENDDATE"] = str((bought - EPOCH).days)
            r["CUSTOM1"] = price
            if rng.random() < 0.15:
                r["CUSTOM2"] = "Signed by %s" % writer
            elif rng.random() < 0.2:
                r["CUSTOM2"] = "Bagged and boarded"
            if rng.random() < 0.8:
                lines = ["Bought at %s in %d." % (PLACES[rng.randrange(len(PLACES))], bought.year),
                         FLAWS[rng.randrange(len(FLAWS))]]
                if issue == "1":
                    lines.append("First issue of the series.")
                r["CONTENTS"] = "\r\n".join(lines)
            if rng.random() < 0.85:
                r["SONGS"] = "%s\r\n\r\nCharacters: %s." % (plot, characters)
            covered, kind = COVERS.get(name, ([], ""))
            if issue in covered:
                r["GRAPHICFILE"] = "covers/%s.%s" % (slug(r["TITLE"]), kind)
                r["_look"] = look
                r["_name"] = name
                r["_issue"] = issue
            created = stamp
            stamp += datetime.timedelta(minutes=rng.randrange(3, 400))
            changed = created + datetime.timedelta(days=rng.randrange(0, 90))
            r["CREATEDDATE"] = day_number(created.year, created.month, created.day)
            r["CREATEDTIME"] = time_number(created.hour, created.minute)
            r["CHANGEDDATE"] = day_number(changed.year, changed.month, changed.day)
            r["CHANGEDTIME"] = time_number(changed.hour, changed.minute)
            build_keys(r)
            out.append(r)
    return out


def header():
    r = blank_record()
    r["CREATEDDATE"] = r["CHANGEDDATE"] = day_number(2024, 2, 3)
    r["CREATEDTIME"] = r["CHANGEDTIME"] = time_number(10, 0)
    return r


def line(record):
    values = []
    for name, kind in ORDER:
        value = record[name]
        if kind == "text":
            text = value.rstrip(" ")
            if len(text) > WIDTHS[name]:
                raise ValueError("%s too long in %r" % (name, record["TITLE"]))
            values.append('"%s"' % text.replace('"', '""'))
        elif kind == "amount":
            values.append("%.2f" % value)
        else:
            values.append("%d" % value)
    return ",".join(values) + "\r\n"


# --- covers ---------------------------------------------------------------

def motif(kind, accent):
    cx, cy = 60, 96
    if kind == "planet":
        return ['<circle cx="%d" cy="%d" r="24" fill="%s"/>' % (cx, cy, accent),
                '<ellipse cx="%d" cy="%d" rx="40" ry="9" fill="none" stroke="#ffffff" '
                'stroke-width="3" transform="rotate(-15 %d %d)"/>' % (cx, cy, cx, cy),
                '<circle cx="24" cy="62" r="1.5" fill="#ffffff"/>',
                '<circle cx="98" cy="128" r="1.5" fill="#ffffff"/>',
                '<circle cx="100" cy="70" r="1" fill="#ffffff"/>']
    if kind == "hexagon":
        return ['<polygon points="60,66 86,81 86,111 60,126 34,111 34,81" fill="%s" '
                'stroke="#ffffff" stroke-width="3"/>' % accent,
                '<path d="M48 90 L60 84 L72 90 M48 100 L60 94 L72 100 M48 110 L60 104 L72 110" '
                'fill="none" stroke="#7a2e0e" stroke-width="3"/>']
    if kind == "cactus":
        return ['<rect x="0" y="118" width="120" height="30" fill="#d9a25f"/>',
                '<path d="M60 124 V74 M60 100 H46 V84 M60 92 H74 V78" fill="none" '
                'stroke="%s" stroke-width="9" stroke-linecap="round" '
                'stroke-linejoin="round"/>' % accent,
                '<circle cx="94" cy="62" r="9" fill="#fff1b8"/>']
    if kind == "moon":
        return ['<circle cx="62" cy="92" r="26" fill="%s"/>' % accent,
                '<circle cx="74" cy="84" r="22" fill="#000000" fill-opacity="0.55"/>',
                '<path d="M14 138 L30 120 L44 132 L62 112 L82 130 L96 118 L110 138 Z" '
                'fill="#000000" fill-opacity="0.6"/>']
    if kind == "sword":
        return ['<path d="M60 62 L66 70 V112 H54 V70 Z" fill="#e8e8f0" stroke="#333333" '
                'stroke-width="1.5"/>',
                '<rect x="42" y="112" width="36" height="6" rx="2" fill="%s"/>' % accent,
                '<rect x="56" y="118" width="8" height="16" fill="#7a4e1d"/>',
                '<circle cx="60" cy="137" r="4" fill="%s"/>' % accent]
    if kind == "star":
        return ['<polygon points="60,64 68,86 92,86 73,100 80,123 60,109 40,123 47,100 28,86 52,86" '
                'fill="%s" stroke="#ffffff" stroke-width="2" stroke-linejoin="round"/>' % accent]
    if kind == "house":
        return ['<rect x="36" y="92" width="48" height="38" fill="#fffaf0" stroke="#333333" '
                'stroke-width="2"/>',
                '<polygon points="30,94 60,68 90,94" fill="%s" stroke="#333333" '
                'stroke-width="2" stroke-linejoin="round"/>' % accent,
                '<rect x="54" y="108" width="12" height="22" fill="#8b5a2b"/>',
                '<rect x="40" y="100" width="10" height="10" fill="#8fd3f4"/>',
                '<rect x="70" y="100" width="10" height="10" fill="#8fd3f4"/>']
    if kind == "feather":
        return ['<path d="M80 62 C50 70 40 100 44 130 C66 118 84 92 80 62 Z" fill="%s" '
                'stroke="#ffffff" stroke-width="2"/>' % accent,
                '<path d="M78 66 C64 88 52 108 40 138" fill="none" stroke="#ffffff" '
                'stroke-width="2"/>']
    if kind == "diamond":
        return ['<polygon points="60,64 88,92 60,132 32,92" fill="%s" stroke="#ffffff" '
                'stroke-width="2.5"/>' % accent,
                '<path d="M32 92 H88 M46 92 L60 64 L74 92 L60 132 Z" fill="none" '
                'stroke="#ffffff" stroke-width="1.5"/>']
    raise ValueError(kind)


def title_lines(title):
    words = title.upper().replace('"', "").split()
    if strokefont.text_width(" ".join(words)) * 9 / 12.0 <= 108 or len(words) == 1:
        return [" ".join(words)]
    best = None
    for cut in range(1, len(words)):
        first, second = " ".join(words[:cut]), " ".join(words[cut:])
        worst = max(strokefont.text_width(first), strokefont.text_width(second))
        if best is None or worst < best[0]:
            best = (worst, [first, second])
    return best[1]


def cover_svg(record):
    background, band, kind = record["_look"]
    body = ['<rect x="0" y="0" width="120" height="160" fill="%s"/>' % background,
            '<rect x="0" y="0" width="120" height="40" fill="%s"/>' % band]
    lines = title_lines(record["_name"])
    colour = background
    if len(lines) == 1:
        body.append(strokefont.text_svg(lines[0], 60, 12, 14, colour, 2.4, max_width=110))
    else:
        body.append(strokefont.text_svg(lines[0], 60, 5, 12, colour, 2.0, max_width=110))
        body.append(strokefont.text_svg(lines[1], 60, 22, 12, colour, 2.0, max_width=110))
    body += motif(kind, band)
    if record["_issue"]:
        body.append('<circle cx="102" cy="54" r="11" fill="#ffffff" stroke="%s" '
                    'stroke-width="2"/>' % band)
        body.append(strokefont.text_svg(record["_issue"], 102, 49, 10, "#222222", 1.8))
    body.append('<rect x="0" y="146" width="120" height="14" fill="#000000" fill-opacity="0.55"/>')
    body.append(strokefont.text_svg(record["ARTIST"], 60, 150, 6, "#ffffff", 1.1, max_width=112))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" '
            'width="120" height="160" viewBox="0 0 120 160">\n%s\n</svg>\n' % "\n".join(body))


def write_covers(renderer, records):
    covers = os.path.join(HERE, "covers")
    os.makedirs(covers, exist_ok=True)
    for old in os.listdir(covers):
        os.remove(os.path.join(covers, old))
    with tempfile.TemporaryDirectory() as tmp:
        jobs = []
        gifs = []
        for r in records:
            if not r["GRAPHICFILE"]:
                continue
            svg = os.path.join(tmp, slug(r["TITLE"]) + ".svg")
            with open(svg, "w", encoding="utf-8") as f:
                f.write(cover_svg(r))
            out = os.path.join(HERE, r["GRAPHICFILE"])
            if out.endswith(".gif"):
                gifs.append((svg, out))
            else:
                jobs.append((120, 160, svg, out))
        rasters.render(renderer, jobs)
        for svg, out in gifs:
            rasters.write_gif(out, rasters.render_rgba(renderer, svg, 120, 160), 120, 160)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--renderer", help="the quirlane_render_svg helper")
    args = parser.parse_args()
    records = entries()
    with open(os.path.join(HERE, "Example.csv"), "wb") as f:
        f.write(line(header()).encode("ascii"))
        for r in records:
            f.write(line(r).encode("ascii"))
    if args.renderer:
        write_covers(args.renderer, records)
    print("%d entries, %d with pictures" % (len(records), sum(1 for r in records if r["GRAPHICFILE"])))


if __name__ == "__main__":
    main()
