#!/usr/bin/python3
"""Reads the pictures and struck-out cells of .xlsx workbooks with openpyxl, as users' scripts
read them. For each workbook given: one line "book <path>", then a line per picture of its first
sheet: "picture <n> <row> <kind>", kind being red (the photo's left half), green (the mark's
left half), bars (black and white, such as a barcode), clear (no pixel shows) or other. Then a
line per cell whose text starts with a given prefix: "cell <ref> strike|plain <text>".
Usage: sheet_pictures.py <text prefix> <book.xlsx>..."""
import io
import sys

import openpyxl
from PIL import Image


def kind(image):
    rgba = image.convert("RGBA")
    # Pixels counted colour by colour: a picture has far fewer colours than pixels.
    shown = [(n, p) for n, p in rgba.getcolors(rgba.width * rgba.height) if p[3] >= 128]
    if not shown:
        return "clear"
    count = sum(n for n, p in shown)
    reds = sum(n for n, (r, g, b, a) in shown if r > 180 and g < 80 and b < 80)
    greens = sum(n for n, (r, g, b, a) in shown if g > 180 and r < 80 and b < 80)
    dark = sum(n for n, (r, g, b, a) in shown if r < 80 and g < 80 and b < 80)
    light = sum(n for n, (r, g, b, a) in shown if r > 180 and g > 180 and b > 180)
    if reds * 4 >= count:
        return "red"
    if greens * 4 >= count:
        return "green"
    if dark * 10 >= count and (dark + light) * 10 >= count * 9:
        return "bars"
    return "other"


def main(prefix, books):
    for path in books:
        print("book", path)
        sheet = openpyxl.load_workbook(path).worksheets[0]
        for n, picture in enumerate(sheet._images):
            image = Image.open(io.BytesIO(picture._data()))
            image.load()
            row = picture.anchor._from.row + 1
            print("picture", n, row, kind(image))
        for row in sheet.iter_rows():
            for cell in row:
                if isinstance(cell.value, str) and cell.value.startswith(prefix):
                    strike = "strike" if cell.font is not None and cell.font.strike else "plain"
                    print("cell", cell.coordinate, strike, cell.value.replace("\n", " "))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
