#!/usr/bin/env python3
"""The package texts that come from CHANGELOG.md and LICENSE, made at build time so that they
never drift from them.

  package_texts.py debian CHANGELOG.md VERSION MAINTAINER OUT
      the Debian changelog (native format), every release, newest first
  package_texts.py fill CHANGELOG.md VERSION TEMPLATE OUT [NAME=VALUE...]
      TEMPLATE with @HALVORY_RELEASE_DATE@ (the date of VERSION), @HALVORY_RELEASES@ (on a
      line of its own: AppStream <release> elements, newest first) and each @NAME@ filled in
  package_texts.py copyright LICENSE MAINTAINER OUT
      the machine-readable (DEP-5) copyright file of the Debian package

Each command fails, saying why, when CHANGELOG.md's newest release is not VERSION or when a
line of it is not of the form the file's introduction describes."""
import datetime
import email.utils
import re
import sys
import textwrap
from xml.sax.saxutils import escape


class Release:
    def __init__(self, version, date, line):
        self.version = version
        self.date = date
        self.line = line
        self.summary = ""
        self.items = []


def fail(message):
    sys.exit(f"package_texts.py: {message}")


def read_releases(path, version):
    releases = []
    heading = re.compile(r"^## (\d+\.\d+\.\d+) \((\d{4}-\d{2}-\d{2})\)$")
    with open(path, encoding="utf-8") as changelog:
        lines = changelog.read().splitlines()
    for number, line in enumerate(lines, 1):
        where = f"{path}:{number}"
        match = heading.match(line)
        if match:
            try:
                date = datetime.date.fromisoformat(match[2])
            except ValueError:
                fail(f"{where}: no such date {match[2]}")
            releases.append(Release(match[1], date, where))
        elif not releases or not line.strip():
            continue  # the introduction, and the blank lines between parts
        elif line.startswith("- "):
            releases[-1].items.append(line[2:].strip())
        elif line.startswith("  ") and releases[-1].items:
            releases[-1].items[-1] += " " + line.strip()
        elif not releases[-1].summary and not releases[-1].items and not line.startswith(" "):
            releases[-1].summary = line.strip()
        else:
            fail(f"{where}: neither a release's heading, its summary nor one of its items")
    if not releases:
        fail(f"{path} names no release")
    for release in releases:
        if not release.summary or not release.items:
            fail(f"{release.line}: release {release.version} needs a summary and items")
    if releases[0].version != version:
        fail(f"the newest release in {path} is {releases[0].version}, but the project's "
             f"version is {version}: add its entry")
    return releases


def plain(text):
    """The text as it reads without Markdown's code spans."""
    return text.replace("`", "")


def debian_changelog(releases, maintainer):
    out = []
    for release in releases:
        out.append(f"halvory ({release.version}) unstable; urgency=medium\n\n")
        for item in [release.summary] + release.items:
            out.append(textwrap.fill(plain(item), width=78, initial_indent="  * ",
                                     subsequent_indent="    ", break_on_hyphens=False,
                                     break_long_words=False) + "\n")
        when = datetime.datetime.combine(release.date, datetime.time(),
                                         tzinfo=datetime.timezone.utc)
        out.append(f"\n -- {maintainer}  {email.utils.format_datetime(when)}\n\n")
    return "".join(out).rstrip("\n") + "\n"


def appstream_releases(releases, indent="    "):
    out = []
    for release in releases:
        out.append(f'{indent}<release version="{release.version}" date="{release.date}">\n')
        out.append(f"{indent}  <description>\n")
        out.append(f"{indent}    <p>{escape(plain(release.summary))}</p>\n")
        out.append(f"{indent}    <ul>\n")
        for item in release.items:
            out.append(f"{indent}      <li>{escape(plain(item))}</li>\n")
        out.append(f"{indent}    </ul>\n")
        out.append(f"{indent}  </description>\n")
        out.append(f"{indent}</release>\n")
    return "".join(out).rstrip("\n")


def copyright_file(license_path, maintainer):
    with open(license_path, encoding="utf-8") as license_file:
        text = license_file.read()
    holder = re.search(r"^Copyright \(c\) (.+)$", text, re.MULTILINE)
    body = text.find("Permission is hereby granted")
    if not text.startswith("MIT License\n") or not holder or body < 0:
        fail(f"{license_path} is not the MIT licence with a copyright line")
    license_lines = [(" " + line) if line.strip() else " ." for line in
                     text[body:].rstrip("\n").split("\n")]
    return (
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
        "Upstream-Name: Halvory\n"
        f"Upstream-Contact: {maintainer}\n"
        "\n"
        "Files: *\n"
        f"Copyright: {holder[1]}\n"
        "License: MIT\n"
        "\n"
        "License: MIT\n" + "\n".join(license_lines) + "\n")


def write(path, text):
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


def main(args):
    if len(args) == 5 and args[0] == "debian":
        _, changelog, version, maintainer, out = args
        write(out, debian_changelog(read_releases(changelog, version), maintainer))
    elif len(args) >= 5 and args[0] == "fill":
        _, changelog, version, template, out = args[:5]
        releases = read_releases(changelog, version)
        with open(template, encoding="utf-8") as template_file:
            text = template_file.read()
        for setting in args[5:]:
            name, _, value = setting.partition("=")
            text = text.replace(f"@{name}@", value)
        text = text.replace("@HALVORY_RELEASE_DATE@", str(releases[0].date))
        text = re.sub(r"^([ \t]*)@HALVORY_RELEASES@$",
                      lambda match: appstream_releases(releases, match[1]), text,
                      flags=re.MULTILINE)
        left = re.search(r"@[A-Z_]+@", text)
        if left:
            fail(f"{template}: nothing to fill in for {left[0]}")
        write(out, text)
    elif len(args) == 4 and args[0] == "copyright":
        _, license_path, maintainer, out = args
        write(out, copyright_file(license_path, maintainer))
    else:
        sys.exit(__doc__)


main(sys.argv[1:])
