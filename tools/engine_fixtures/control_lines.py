"""Line edits of committed control files, shared by the fixture generators of this folder."""
import os

TEST_DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data", "engine")


def read(path):
    with open(path) as f:
        return f.read().split("\n")


def write(path, lines):
    with open(path, "w") as f:
        f.write("\n".join(lines))


def replace(lines, old, new):
    """The one line equal to old becomes new (a line, or a list of lines)."""
    hits = [i for i, l in enumerate(lines) if l == old]
    assert len(hits) == 1, old
    lines[hits[0]:hits[0] + 1] = new if isinstance(new, list) else [new]
