#!/usr/bin/env python3
"""The sender's offset and the message's date as UTC that Python's email.utils.parsedate_tz gives
for each message file named, chosen as the add-in chooses its header: the "Date:" field (not on
the first line) when parsedate_tz reads a date there, else the date after the last ";" of the
fields from the first "Received:" (not on the first line) on. (parsedate_tz reads a date without
a zone, with "-0000" or with a name it knows beyond RFC 5322's as an offset; the tests record
their own expectations for such messages.) One line per file:
"<file>\t<offset>\t<yyyy-mm-dd hh:mm:ss>", or "<file>\t-\t-" when there is none."""
import email
import email.utils
import sys
from datetime import datetime, timezone


def dated(text):
    """parsedate_tz's reading of text, or None."""
    try:
        parsed = email.utils.parsedate_tz(text.strip())
    except (TypeError, ValueError, IndexError):
        return None
    return parsed


def choose(fields):
    later = fields[1:]  # a field on the first line follows no line feed
    for name, value in later:
        if name.lower() == "date":
            parsed = dated(value)
            if parsed:
                return parsed
            break
    chosen = None
    started = False
    for name, value in later:
        started = started or name.lower() == "received"
        if started and ";" in value:
            parsed = dated(value.rsplit(";", 1)[1])
            if parsed:
                chosen = parsed
    return chosen


def main(files):
    for path in files:
        with open(path, "rb") as source:
            message = email.message_from_binary_file(source)
        fields = [(name, " ".join(str(value).split())) for name, value in message.items()]
        parsed = choose(fields)
        if parsed is None:
            print(f"{path}\t-\t-")
            continue
        offset = parsed[9]
        sign = "+" if offset >= 0 else "-"
        minutes = abs(offset) // 60
        moment = datetime.fromtimestamp(email.utils.mktime_tz(parsed), timezone.utc)
        print(f"{path}\t{sign}{minutes // 60:02d}{minutes % 60:02d}\t{moment:%Y-%m-%d %H:%M:%S}")


if __name__ == "__main__":
    main(sys.argv[1:])
