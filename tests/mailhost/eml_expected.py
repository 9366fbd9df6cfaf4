#!/usr/bin/env python3
"""What Python's email package reads from message files, in the lines kvr-mailhost's "items"
command prints for mail items: file, class, sender, subject, submit and delivery time (UTC) and the
header fields unfolded, an empty line after each message."""
import email
import email.policy
import email.utils
import sys
from datetime import timezone


def utc(text):
    try:
        moment = email.utils.parsedate_to_datetime(text.strip())
    except (TypeError, ValueError, IndexError):
        return "-"
    if moment is None:
        return "-"
    if moment.tzinfo is not None:
        moment = moment.astimezone(timezone.utc)
    return moment.strftime("%Y-%m-%d %H:%M:%S")


def sender(message):
    header = message["From"]
    if header is None:
        return ""
    for group in header.groups:
        if group.display_name:
            return group.display_name
        for address in group.addresses:
            return address.display_name or address.addr_spec
    return str(header)


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    raw = email.message_from_bytes(data, policy=email.policy.compat32)
    parsed = email.message_from_bytes(data, policy=email.policy.default)
    lines = ["file: " + path, "class: 43", "sender: " + sender(parsed), "subject: " + str(parsed["Subject"] or "")]
    lines.append("submit: " + (utc(raw["Date"]) if raw["Date"] else "-"))
    received = raw["Received"]
    lines.append("delivery: " + (utc(received.rsplit(";", 1)[1]) if received and ";" in received else "-"))
    for name, value in raw.items():
        value = value.replace("\r\n", "").replace("\n", "").rstrip(" \t")
        lines.append("field: " + name + ": " + value)
    sys.stdout.buffer.write(("\n".join(lines) + "\n\n").encode("utf-8", "surrogateescape"))


if __name__ == "__main__":
    for argument in sys.argv[1:]:
        main(argument)
