"""Checks compact persistence documents with a validation tree, independently of the C++ reader.

For each file given: the root's last child is "SerializationInfo", directly preceded by the comment
"Do NOT edit beyond this line!"; it holds one twin of the root, and the twin tree has the shape of
the data tree (the same element names, in the same order, at every level). Exit code 0 when every
file passes, else 1 with the first difference on stderr.
"""
import re
import sys
import xml.etree.ElementTree as ET

DO_NOT_EDIT = "Do NOT edit beyond this line!"


def parse(path):
    with open(path, "rb") as f:
        text = f.read()
    # String-list items are named "0", "1", ...; XML 1.0 names cannot begin with a digit.
    text = re.sub(rb"<(/?)([0-9])", rb"<\1_\2", text)
    parser = ET.XMLParser(target=ET.TreeBuilder(insert_comments=True))
    parser.feed(text)
    return parser.close()


def elements(node):
    return [c for c in node if isinstance(c.tag, str)]


def same_shape(data, twin, path):
    if data.tag != twin.tag:
        return f"{path}: data element {data.tag} against twin {twin.tag}"
    data_children, twin_children = elements(data), elements(twin)
    if len(data_children) != len(twin_children):
        return f"{path}/{data.tag}: {len(data_children)} data children against {len(twin_children)} twins"
    for d, t in zip(data_children, twin_children):
        difference = same_shape(d, t, f"{path}/{data.tag}")
        if difference:
            return difference
    return None


def check(path):
    root = parse(path)
    children = list(root)
    if len(children) < 2 or children[-1].tag != "SerializationInfo":
        return "the root's last child is not SerializationInfo"
    comment = children[-2]
    if comment.tag is not ET.Comment or comment.text != DO_NOT_EDIT:
        return "SerializationInfo does not follow the comment " + DO_NOT_EDIT
    twins = elements(children[-1])
    if len(twins) != 1:
        return f"SerializationInfo holds {len(twins)} elements"
    data = ET.Element(root.tag)
    data.extend(elements(root)[:-1])
    return same_shape(data, twins[0], "")


def main(paths):
    for path in paths:
        difference = check(path)
        if difference:
            print(f"{path}: {difference}", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
