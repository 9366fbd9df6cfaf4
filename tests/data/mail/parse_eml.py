#!/usr/bin/env python3
# Reads an .eml file with Python's own e-mail package and writes what a mail program would see as
# JSON: the headers, the text body and each attachment's file name and bytes (hexadecimal).
import email
import email.policy
import json
import sys

with open(sys.argv[1], 'rb') as f:
    message = email.message_from_binary_file(f, policy=email.policy.default)
body = message.get_body(preferencelist=('plain',))
result = {
    'to': [str(a.addr_spec) for a in message['To'].addresses] if message['To'] else [],
    'subject': str(message['Subject'] or ''),
    'unsent': str(message['X-Unsent'] or ''),
    'has_date': message['Date'] is not None,
    'body': body.get_content() if body is not None else None,
    'attachments': [{'name': part.get_filename(), 'hex': part.get_payload(decode=True).hex()}
                    for part in message.iter_attachments()],
}
with open(sys.argv[2], 'w', encoding='utf-8') as f:
    json.dump(result, f)
