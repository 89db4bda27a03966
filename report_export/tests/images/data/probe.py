# Opens an image with PIL and reports what the tests ask about it:
#   probe.py FILE BOX...   where BOX is x1,y1,x2,y2 (inclusive)
# Prints "format mode width height", then per box "red dark white" pixel counts.
import sys
from PIL import Image

image = Image.open(sys.argv[1])
print(image.format, image.mode, image.width, image.height)
rgb = image.convert("RGB")
for box in sys.argv[2:]:
    x1, y1, x2, y2 = (int(v) for v in box.split(","))
    red = dark = white = 0
    for y in range(y1, y2 + 1):
        for x in range(x1, x2 + 1):
            r, g, b = rgb.getpixel((x, y))
            if r > 110 and r - max(g, b) > 50:
                red += 1
            if max(r, g, b) < 110:
                dark += 1
            if min(r, g, b) > 240:
                white += 1
    print(red, dark, white)
