"""The engine's point ranges of a bank of reflections, shared by the energy and time-of-flight pattern generators.

Reflection k (from 1, in the order of their positions) marks the points from trunc((P - low - first) / step + 1.5)
to trunc((P + high - first) / step + 1.5), clamped to the pattern; every point sums the reflections from the lowest
to the highest index that marks it, and the first point whose lowest index is 2 or more takes its range from
reflection 1.
"""


def point_ranges(windows, first_point, step, npts):
    """The lowest and highest reflection index of each point (lists indexed from 1, 0 where none marks it).

    windows lists (position, low, high) per reflection: how far its window reaches below and above the position.
    """
    first = [0] * (npts + 1)
    last = [0] * (npts + 1)
    for k, (pos, low, high) in enumerate(windows, start=1):
        i1 = int((pos - low - first_point) / step + 1.5)
        i2 = int((pos + high - first_point) / step + 1.5)
        i1 = min(max(i1, 1), npts)
        i2 = min(i2, npts)
        for i in range(i1, i2 + 1):
            last[i] = k
            if first[i] == 0:
                first[i] = k
    for i in range(1, npts + 1):
        if first[i] >= 2:
            first[i] = 1
            break
    return first, last
