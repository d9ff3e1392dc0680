# SPDX-License-Identifier: GPL-3.0-or-later
# Reads the screenshots of the Plymouth test: which frame of the logo a
# screenshot shows, and whether text stands below the picture.
#   shots.py frame SHOT K FRAME...   prints the index of the FRAME (a PNG of
#                                    glimmerly-cli frame, or a 320x400 BMP)
#                                    that the screenshot shows centred at K
#                                    times its 640x400 size on black, or -1
#   shots.py text SHOT K             prints how many non-black pixels lie
#                                    below the picture
import sys

from PIL import Image


def shown(path):
    picture = Image.open(path).convert("RGB")
    if picture.size == (320, 400):  # a still screen: each pixel twice as wide
        picture = picture.resize((640, 400), Image.NEAREST)
    return picture


def placed(shot, k):
    width, height = 640 * k, 400 * k
    left = (shot.size[0] - width) // 2
    top = (shot.size[1] - height) // 2
    return left, top, width, height


def main():
    shot = Image.open(sys.argv[2]).convert("RGB")
    k = int(sys.argv[3])
    left, top, width, height = placed(shot, k)
    if sys.argv[1] == "frame":
        # The window lies at the screen's corner, or one pixel in from it
        # when the window manager gave it a border before it went full-screen.
        for origin in (0, 1):
            x, y = left + origin, top + origin
            inside = shot.crop((x, y, x + width, y + height)).tobytes()
            # Outside the picture the screen must be black, but for the text
            # rows below it and the outermost ring, where a border may be.
            outside = shot.crop((1, 1, shot.size[0] - 1, shot.size[1] - 1))
            outside.paste((0, 0, 0), (x - 1, y - 1, x - 1 + width, shot.size[1]))
            if outside.getbbox() is not None:
                continue
            for index, path in enumerate(sys.argv[4:]):
                expected = shown(path).resize((width, height), Image.NEAREST)
                if expected.tobytes() == inside:
                    print(index)
                    return
        print(-1)
    elif sys.argv[1] == "text":
        # One row down: the picture may lie one pixel in, and the border
        # ring is no text.
        below = shot.crop((1, top + height + 1, shot.size[0] - 1, shot.size[1] - 1)).convert("L")
        print(sum(1 for value in below.getdata() if value > 64))


main()
