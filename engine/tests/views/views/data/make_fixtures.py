#!/usr/bin/env python3
"""Writes the old-version view records the view tests read.

Each file holds one object record (no type byte) exactly as a writer of that stream version
laid it out: the common view record, then the object's own data. Run from this folder:
    python3 make_fixtures.py
"""
import struct


def u8(v):
    return struct.pack('<B', v)


def u16(v):
    return struct.pack('<H', v)


def i32(v):
    return struct.pack('<i', v)


def s(text):  # stream string, version 23 on
    b = text.encode('cp1251')
    return u16(len(b)) + b + b'\0'


def old_s(text):  # zero-terminated string before version 23
    return text.encode('cp1251') + b'\0'


def memo_list(lines):  # stream string list, version 23 on
    if not lines:
        return u16(0) + b'\0'
    out = u16(len(lines))
    for k, line in enumerate(lines):
        b = line.encode('cp1251')
        out += u16(len(b)) + b + (b'\r' if k < len(lines) - 1 else b'\0')
    return out


def old_memo(lines):  # lines ended by 13, then 0
    return b''.join(line.encode('cp1251') + b'\r' for line in lines) + b'\0'


def geometry(left, top, width, height, flags, frame_typ, frame_width, frame_color, frame_style):
    return (i32(left) + i32(top) + i32(width) + i32(height) + u16(flags) + u16(frame_typ) +
            i32(frame_width) + i32(frame_color) + u16(frame_style))


def memo_tail(name, size, style, color, alignment, charset, hl_style, hl_color, hl_fill, cond,
              old):
    out = (old_s(name) if old else s(name)) + i32(size) + u16(style) + i32(color) + \
        i32(alignment) + u16(charset)
    out += u16(hl_style) + i32(hl_color) + i32(hl_fill) + (old_s(cond) if old else s(cond))
    return out


def bmp_2x2():
    rows = b''.join(bytes(p) + b'\0\0' for p in [(0, 0, 255, 255, 255, 255), (0, 255, 0, 255, 0, 0)])
    header = b'BM' + i32(54 + len(rows)) + i32(0) + i32(54)
    info = i32(40) + i32(2) + i32(2) + u16(1) + u16(24) + i32(0) + i32(len(rows)) + i32(0) + \
        i32(0) + i32(0) + i32(0)
    return header + info + rows


def write(name, data):
    with open(name, 'wb') as f:
        f.write(data)


# Version 21, report form: no name, no versions, old strings, no script; memo without spacing.
write('memo_v21.bin',
      geometry(10, 20, 100, 30, 1, 15, 2, 0x0000FF, 0) + i32(0x1FFFFFFF) +
      i32(0x01010200 + ord(',')) + old_s('#') + old_memo(['Итого: [Sum]', 'конец']) +
      memo_tail('Times New Roman', 12, 2, 0x00FF00, 2, 0, 3, 0x0000FF, 0xFFFF00, 'Sum > 0',
                old=True))

# Version 23, report form: a name, counted strings, script and visible; no spacing yet.
write('memo_v23.bin',
      s('Memo7') + geometry(1, 2, 3, 4, 3, 0, 1, 0, 0) + i32(0xFFFFFF) + i32(512 + 44) + s('') +
      memo_list(['a', 'b']) + memo_list(['x := 1']) + u16(0xFFFF) +
      memo_tail('Arial', 9, 0, 0, 1, 204, 2, 0, 0xFFFFFF, '', old=False))

# Version 23 band: the view record and nothing of the band's own.
write('band_v23.bin',
      s('Band1') + geometry(0, 40, 700, 25, 48 | 8, 5, 1, 0, 0) + i32(0x1FFFFFFF) + i32(0) +
      s('Table1') + memo_list([]) + memo_list([]) + u16(0xFFFF))

# Version 25, view record version 2.0: child band and columns but no master.
write('band_v25_20.bin',
      s('Band2') + u8(2) + u8(0) + geometry(0, 80, 700, 30, 48, 16, 1, 0, 0) +
      i32(0x1FFFFFFF) + i32(0) + s('[Field] > 1') + memo_list([]) + memo_list([]) + u16(0xFFFF) +
      u16(0) + s('') + i32(2) + i32(1) + u8(0) +
      s('Child1') + i32(3) + i32(150) + i32(10) + i32(4))

# Version 24 picture with a view record of version 1.0: no band alignment, no blob type.
pic_head = (s('Picture3') + u8(1) + u8(0) + geometry(5, 6, 50, 40, 5, 0, 1, 0, 0) +
            i32(0x1FFFFFFF) + i32(0) + s('') + memo_list([]) + memo_list([]) + u16(0xFFFF) +
            u16(0) + s('') + i32(2) + i32(1))
bmp = bmp_2x2()
end = len(pic_head) + 1 + 4 + len(bmp)
write('picture_v24_10.bin', pic_head + u8(1) + i32(end) + bmp)

# Version 22 sub-report: no name, old strings.
write('subreport_v22.bin',
      geometry(10, 10, 200, 100, 1, 0, 1, 0, 0) + i32(0x1FFFFFFF) + i32(0) + old_s('') +
      old_memo([]) + i32(2))
