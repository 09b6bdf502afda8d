"""The command line of the scripts that draw a resource of the program:
SCRIPT OUTPUT [--preview OUTPUT.ppm]."""
import sys


def main(argv, usage, draw, encode, preview):
    """Draws once, writes the resource and, when asked, a preview to look at."""
    if len(argv) < 2:
        sys.stderr.write(usage)
        return 2
    px = draw()
    with open(argv[1], "wb") as f:
        f.write(encode(px))
    if len(argv) == 4 and argv[2] == "--preview":
        with open(argv[3], "wb") as f:
            f.write(preview(px))
    return 0
