#!/usr/bin/env python3
"""Writes the persistence fixtures of this folder: documents in the forms stored files already have
(every serializer version, element names made of digits, U+0000 as the decimal separator), built
here by hand rather than by the code under test. Run it again only to change a fixture."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
URL = "https://www.quorvane.com"
NUL = "\0"


def xml(version, props, root="object", cls="TFixture", obscured=False):
    if version == 1:
        sig = "signature=TSerializableObject-signature version=1 obscured=%s" % ("True" if obscured else "False")
    else:
        sig = 'signature="TSerializableObject-signature" version="%d" flags=""' % version
    body = "".join(props)
    return ('<?xml version="1.0" encoding="UTF-8"?>\r\n<!--%s-->\r\n\r\n<!--%s-->\r\n\r\n<%s>\r\n'
            "  <ClassName>%s</ClassName>\r\n  <PropCount>%d</PropCount>\r\n  <Properties>%s\r\n  </Properties>\r\n</%s>\r\n"
            % (sig, URL, root, cls, len(props), body, root))


def prop(version, i, name, index, vtype, value):
    vname = "PropValue" if version == 3 else name
    return ("\r\n    <%d>\r\n      <PropName>%s</PropName>\r\n      <PropIndex>%d</PropIndex>\r\n"
            "      <ValueType>%d</ValueType>\r\n      <%s>%s</%s>\r\n    </%d>" % (i, name, index, vtype, vname, value, vname, i))


def obj_prop(version, i, name, index, vtype, inner):
    return ("\r\n    <%d>\r\n      <PropName>%s</PropName>\r\n      <PropIndex>%d</PropIndex>\r\n"
            "      <ValueType>%d</ValueType>\r\n      <IsNil>False</IsNil>%s\r\n    </%d>" % (i, name, index, vtype, inner, i))


def child(number):
    return ("<ClassName>TFixtureChild</ClassName><PropCount>1</PropCount><Properties><0><PropName>Number</PropName>"
            "<PropIndex>1</PropIndex><ValueType>2</ValueType><%%s>%d</%%s></0></Properties>" % number)


def document(version):
    vn = lambda name: "PropValue" if version == 3 else name
    container = lambda name: {1: "Elements", 2: name, 3: "PropValue"}[version]
    c = child(5) % (vn("Number"), vn("Number"))
    lines = ("<Count>2</Count><%s><0><Str>a</Str><Obj som=\"0\"/></0><1><Str>b ✓</Str><Obj som=\"1\">%s</Obj></1></%s>"
             % (container("Lines"), c, container("Lines")))
    items = ("<Count>2</Count><%s><0><Obj som=\"0\"/></0><1><Obj som=\"1\">%s</Obj></1></%s>"
             % (container("Items"), c, container("Items")))
    nested = "<%s som=\"1\">%s</%s>" % (vn("Child"), c, vn("Child"))
    props = [
        prop(version, 0, "Str", 0, 1, "old &lt;text&gt;"),
        prop(version, 1, "Float", 5, 5, "2" + NUL + "5"),
        prop(version, 2, "When", 9, 5, "45123" + NUL + "75"),
        prop(version, 3, "Int", 1, 1, "12"),  # stored as a string, declared as an integer
        prop(version, 4, "level", 7, 1, "llWarn"),  # case differs from the declaration
        prop(version, 5, "Flag", 4, 4, "1"),
        prop(version, 6, "Days", 8, 1, "dMon,dFri"),
        prop(version, 7, "Big", 6, 6, "-9007199254740993"),
        prop(version, 8, "Gone", 99, 6, "-9"),  # no longer a property of the class
        obj_prop(version, 9, "Lines", 11, 8, lines),
        obj_prop(version, 10, "Items", 12, 9, items),
        obj_prop(version, 11, "Child", 10, 7, nested),
        prop(version, 12, "Word", 3, 3, "65535"),
    ]
    return xml(version, props)


def i32(v): return struct.pack("<i", v)
def u16(v): return struct.pack("<H", v)
def i64(v): return struct.pack("<q", v)
def f64(v): return struct.pack("<d", v)
def s(text): b = text.encode("utf-8"); return i32(len(b)) + b


def binary_header(version):
    head = i32(version) + (b"\0" if version == 1 else i64(0))
    return head + s("TSerializableObject-signature")


def binary_child(text, number):
    return s("TFixtureChild") + i32(2) + s("Text") + i32(0) + u16(1) + s(text) + s("Number") + i32(1) + u16(2) + i32(number)


def binary_fixture():
    c = binary_child("inner", 5)
    body = (s("TFixture") + i32(8)
            + s("Level") + i32(7) + u16(1) + s("llDebug")
            + s("Float") + i32(5) + u16(5) + f64(0.1)
            + s("Flag") + i32(4) + u16(4) + b"\x02"  # only 1 means true
            + s("Word") + i32(3) + u16(3) + u16(513)
            + s("Lines") + i32(11) + u16(8) + b"\0" + i32(2) + s("x") + b"\0" + s("") + b"\1" + c
            + s("Items") + i32(12) + u16(9) + b"\0" + i32(2) + b"\0" + b"\1" + c
            + s("Child") + i32(10) + u16(7) + b"\0" + b"\1" + c
            + s("Gone") + i32(99) + u16(1) + s("kept"))
    return binary_header(3) + body


def main():
    for version in (1, 2, 3):
        with open(os.path.join(HERE, "fixture_v%d.xml" % version), "wb") as f:
            f.write(document(version).encode("utf-8"))
        with open(os.path.join(HERE, "child_v%d.bin" % version), "wb") as f:
            f.write(binary_header(version) + binary_child("Grüße", -7))
    with open(os.path.join(HERE, "fixture_v3.bin"), "wb") as f:
        f.write(binary_fixture())


if __name__ == "__main__":
    main()
