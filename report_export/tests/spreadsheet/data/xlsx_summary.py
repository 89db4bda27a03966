#!/usr/bin/env python3
"""Prints what the tests check in an .xlsx, read with zipfile and xml.etree only, one fact a line:
cell <ref> <text> (a shared, inline or number value), merge <range>, col <min>-<max> <width>,
row <r> <height>, font <i> bold|plain,
border <i> <left> <right> <top> <bottom>, xf <ref> font=<i> border=<i>, margins <l> <r> <t> <b>,
orientation <o>, scale <per cent>, fit <pages wide> <pages tall> for a sheet its reader
fits to pages, break <row>, media <name>, rows <count>, sheets <count>; numfmt <ref> <code>
for a number cell with a number format other than General, anchor <n> <col> <row> <row offset>
<to col> <to row> <to row offset> for picture n of the first sheet (0-based cells, offsets in
EMU), ext <n> <cx> <cy> for its size (EMU). With --serve it summarises one file for each line of
its input (see serve)."""
import sys
import traceback
import zipfile
import xml.etree.ElementTree as ET

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}


def main(path):
    z = zipfile.ZipFile(path)
    strings = []
    if "xl/sharedStrings.xml" in z.namelist():
        for si in ET.fromstring(z.read("xl/sharedStrings.xml")).findall("m:si", NS):
            strings.append("".join(t.text or "" for t in si.iter("{%s}t" % NS["m"])))
    book = ET.fromstring(z.read("xl/workbook.xml"))
    print("sheets", len(book.find("m:sheets", NS).findall("m:sheet", NS)))
    styles = ET.fromstring(z.read("xl/styles.xml"))
    for i, font in enumerate(styles.find("m:fonts", NS).findall("m:font", NS)):
        print("font", i, "bold" if font.find("m:b", NS) is not None else "plain")
    for i, border in enumerate(styles.find("m:borders", NS).findall("m:border", NS)):
        sides = []
        for side in ("left", "right", "top", "bottom"):
            e = border.find("m:" + side, NS)
            sides.append(e.get("style") if e is not None and e.get("style") else "-")
        print("border", i, *sides)
    xfs = styles.find("m:cellXfs", NS).findall("m:xf", NS)
    codes = {}
    numfmts = styles.find("m:numFmts", NS)
    if numfmts is not None:
        for f in numfmts.findall("m:numFmt", NS):
            codes[int(f.get("numFmtId"))] = f.get("formatCode")
    builtin = {1: "0", 2: "0.00", 3: "#,##0", 4: "#,##0.00", 14: "mm-dd-yy", 20: "h:mm", 21: "h:mm:ss", 22: "m/d/yy h:mm"}
    fills = []
    for fill in styles.find("m:fills", NS).findall("m:fill", NS):
        fg = fill.find("m:patternFill/m:fgColor", NS)
        fills.append(fg.get("rgb") if fg is not None and fg.get("rgb") else None)
    sheet = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
    rows = 0
    for row in sheet.find("m:sheetData", NS).findall("m:row", NS):
        rows += 1
        if row.get("ht"):
            print("row", row.get("r"), row.get("ht"))
        for c in row.findall("m:c", NS):
            v = c.find("m:v", NS)
            xf = xfs[int(c.get("s", "0"))]
            print("xf", c.get("r"), "font=" + xf.get("fontId", "0"),
                  "border=" + xf.get("borderId", "0"))
            fill = fills[int(xf.get("fillId", "0"))]
            if fill:
                print("fill", c.get("r"), fill)
            fmt = int(xf.get("numFmtId", "0"))
            if v is not None and c.get("t") in (None, "n") and fmt != 0:
                print("numfmt", c.get("r"), codes.get(fmt, builtin.get(fmt, str(fmt))))
            if c.get("t") == "inlineStr":
                text = "".join(t.text or "" for t in c.iter("{%s}t" % NS["m"]))
                print("cell", c.get("r"), text.replace("\n", "\\n"))
            elif v is not None:
                text = strings[int(v.text)] if c.get("t") == "s" else v.text
                print("cell", c.get("r"), text.replace("\n", "\\n"))
    print("rows", rows)
    for m in sheet.iter("{%s}mergeCell" % NS["m"]):
        print("merge", m.get("ref"))
    for col in sheet.iter("{%s}col" % NS["m"]):
        print("col", col.get("min") + "-" + col.get("max"), col.get("width"))
    pm = sheet.find("m:pageMargins", NS)
    if pm is not None:
        print("margins", pm.get("left"), pm.get("right"), pm.get("top"), pm.get("bottom"))
    ps = sheet.find("m:pageSetup", NS)
    if ps is not None and ps.get("orientation"):
        print("orientation", ps.get("orientation"))
    if ps is not None and ps.get("scale"):
        print("scale", ps.get("scale"))
    fit = sheet.find("m:sheetPr/m:pageSetUpPr", NS)
    if fit is not None and fit.get("fitToPage") in ("1", "true"):
        print("fit", ps.get("fitToWidth", "1") if ps is not None else "1",
              ps.get("fitToHeight", "1") if ps is not None else "1")
    for brk in sheet.iter("{%s}brk" % NS["m"]):
        print("break", brk.get("id"))
    if "xl/drawings/drawing1.xml" in z.namelist():
        XDR = "{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}"
        drawing = ET.fromstring(z.read("xl/drawings/drawing1.xml"))
        for n, anchor in enumerate(drawing.findall(XDR + "twoCellAnchor")):
            f, t = anchor.find(XDR + "from"), anchor.find(XDR + "to")
            print("anchor", n, f.find(XDR + "col").text, f.find(XDR + "row").text,
                  f.find(XDR + "rowOff").text, t.find(XDR + "col").text, t.find(XDR + "row").text,
                  t.find(XDR + "rowOff").text)
            ext = anchor.find(".//{http://schemas.openxmlformats.org/drawingml/2006/main}ext")
            if ext is not None:
                print("ext", n, ext.get("cx"), ext.get("cy"))
    for name in z.namelist():
        if name.startswith("xl/media/"):
            print("media", name[len("xl/media/"):])


def serve():
    """Summarises the .xlsx named on each line of the input, each summary followed by a line
    "end 0", or by the lines of the failure's traceback and "end 1"."""
    for line in sys.stdin:
        try:
            main(line.rstrip("\n"))
            status = 0
        except Exception:
            print(traceback.format_exc().rstrip("\n"))
            status = 1
        print("end", status, flush=True)


if __name__ == "__main__":
    if sys.argv[1:] == ["--serve"]:
        serve()
    else:
        main(sys.argv[1])
