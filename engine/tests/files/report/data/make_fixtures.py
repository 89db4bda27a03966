#!/usr/bin/env python3
"""Assembles the older-version fixtures of the report tests byte by byte from the stream tables.

Run from this folder: python3 make_fixtures.py. The output files are committed; the tests only
read them.
"""
import struct


def i16(v): return struct.pack('<h', v)
def u16(v): return struct.pack('<H', v)
def i32(v): return struct.pack('<i', v)
def f64(v): return struct.pack('<d', v)
def b(v): return bytes([v])
def cp(text): return text.encode('cp1251')


def old_str(text):  # before version 23: bytes up to a zero byte
    return cp(text) + b'\0'


def old_list(lines):  # before version 23: lines ended by 13, the list by 0
    return b''.join(cp(l) + b'\r' for l in lines) + b'\0'


def cur_str(text):  # from version 23: 16-bit length, bytes, zero byte
    data = cp(text)
    return u16(len(data)) + data + b'\0'


def cur_list(lines):  # from version 23
    if not lines:
        return u16(0) + b'\0'
    out = u16(len(lines))
    for i, line in enumerate(lines):
        data = cp(line)
        out += u16(len(data)) + data + (b'\r' if i < len(lines) - 1 else b'\0')
    return out


def info_text(text):
    data = cp(text)
    return u16(len(data)) + data


def view_common(version, name, left, top, width, height, frame_typ, memo, prepared=False,
                stream_version=1, sub_version=0):
    """The common view record of the view base, by stream version."""
    out = b''
    if version > 23 or (version == 23 and not prepared):
        out += cur_str(name)
    if version > 23:
        out += b(stream_version) + b(sub_version)
    out += i32(left) + i32(top) + i32(width) + i32(height)
    out += u16(1)            # Flags: stretched
    out += u16(frame_typ)    # FrameTyp (a band keeps its type here)
    out += i32(1)            # frame width 1
    out += i32(0)            # frame colour
    out += u16(0)            # frame style
    out += i32(0x1FFFFFFF)   # fill: transparent
    if not prepared:
        out += i32(0x0000022C)  # Format: text, 2 decimals, ','
        out += cur_str('') if version >= 23 else old_str('')
    out += cur_list(memo) if version >= 23 else old_list(memo)
    if version >= 23 and not prepared:
        out += cur_list([])   # script
        out += i16(-1)        # Visible
    if version >= 24:
        out += u16(0) + cur_str('') + i32(2) + i32(1)  # restrictions, tag, gaps
    if stream_version > 1:
        out += b(0)           # band alignment
    return out


def band_own(version):
    """A band's own record: nothing before version 24."""
    if version <= 23:
        return b''
    return cur_str('') + i32(1) + i32(0) + i32(0) + i32(0)  # child, columns, width, gap, after


def page_block_old(paper, width, height, margins, orientation, columns, gap):
    """A page block of version 21/22: no -1 marker, six ignored bytes, no bin."""
    out = i32(paper) + i32(width) + i32(height) + b''.join(i32(m) for m in margins)
    out += b(orientation) + b'\0' * 6
    out += i16(0) + i16(-1) + i32(columns) + i32(gap)
    return out


def form_v21():
    # No version byte: the first byte, 1, is the low byte of StayOnDefaultPrinter.
    out = i16(1) + i16(0) + old_str('\x01')
    out += b(255) + page_block_old(9, 2100, 2970, (0, 0, 0, 0), 0, 1, 0)
    out += b(2) + b(0) + view_common(21, '', 0, 40, 700, 30, 5, ['Data'])
    # An older dictionary: definitions, then the names (variables with a leading blank).
    out += b(254) + i32(2)
    out += b(1) + i32(0) + b(6) + b'Table1' + b(4) + b'NAME' + b(8) + b'CustName'
    out += b(2) + i32(8) + b(0) + b(0) + b(5) + b'Pages'
    out += old_list(['Main', ' CustName', ' Pages'])
    return out


def form_v23():
    out = b(23) + i16(-1) + i16(-1) + cur_str('Some printer')
    out += b(255) + i32(-1) + i32(256) + i32(1000) + i32(1500)
    out += i32(10) + i32(20) + i32(30) + i32(40) + b(1)
    out += i16(-1) + i16(0) + i32(2) + i32(5)
    out += b(2) + b(0) + view_common(23, 'MasterData1', 0, 60, 700, 20, 5, [])
    # The dictionary with the clean-up marker; its empty source alias is dropped.
    out += b(254) + i16(-1)
    out += i32(2) + cur_str(' Totals') + cur_str('') + cur_str('Sum') + cur_str('[A] + [B]')
    out += i32(0)
    out += i32(1) + cur_str('UserDS') + cur_str('')
    # Report information with the legacy password "ABC" as hexadecimal digits.
    out += b(252)
    for text in ['comment', 'Отчёт', 'author', '1', '0', '0', '7']:
        out += info_text(text)
    out += info_text('414243') + b(88) + b(0) + f64(40000.25) + f64(40001.5)
    return out


def object_record_v24(type_code, page, body, class_name=None):
    head = b(type_code)
    if class_name is not None:
        head += cur_str(class_name)
    head += b(page)
    return head, body


def form_v24(start=0):
    out = b(24) + i16(0) + i16(0) + cur_str('\x01')
    out += b(255) + i32(-1) + i32(9) + i32(2100) + i32(2970) + i32(0) * 4 + b(0)
    out += i32(0xFFFF) + i16(0) + i16(-1) + i32(1) + i32(0)
    out += b(1) + cur_str('Dialog') + b(1) + cur_str('Ввод') + i32(-0x7FFFFFF1)
    out += i32(220) + i32(120) + i32(380) + i32(300) + b(1) + cur_list(['ModalResult := 1;'])
    records = [
        # A band of the view's stream version 1 (no band alignment, no master name).
        object_record_v24(2, 0, view_common(24, 'Title1', 0, 0, 380, 20, 0, []) + band_own(24)),
        # Type 7 creates nothing: the record is skipped by its end position.
        object_record_v24(7, 0, b'ignored bytes'),
        object_record_v24(2, 0, view_common(24, 'Footer1', 0, 200, 380, 20, 3, ['x']) +
                          band_own(24)),
    ]
    for head, body in records:
        end = start + len(out) + len(head) + 4 + len(body)
        out += head + i32(end) + body
    out += b(254) + i16(-2) + i32(0) + i32(0) + i32(0)
    out += b(252) + info_text('') * 8 + b(88) + b(0) + f64(1.0) + f64(2.0)
    return out


def dictionary_old():
    # .jqd: version byte, then an older block whose first entry is a category without blank.
    out = b(22) + i32(1) + b(2) + i32(1) + b(0) + b(9) + b'[A] * 100' + b(5) + b'Share'
    out += old_list(['Stats', ' Share'])
    return out


def prepared_v0():
    # First byte 0: the current format at version 0 (no bins, no margins).
    page_objects = b(24) + b(2) + view_common(24, 'Band1', 0, 10, 700, 30, 5, ['line'],
                                              prepared=True) + band_own(24)
    out = b(0) + cur_str('Printer')
    out += i32(1)
    head_len = len(out) + 4 + 2 + 4 + 4 + 1 + 1
    out += i32(head_len + len(page_objects)) + u16(9) + i32(2100) + i32(2970) + b(0) + b(1)
    out += page_objects + b(77)
    return out


def minimal_emf():
    """An enhanced metafile of one empty 100 x 100 device-unit frame."""
    header = struct.pack('<II4i4i', 1, 88, 0, 0, 99, 99, 0, 0, 2645, 2645)
    header += b' EMF' + struct.pack('<IIIHHIII', 0x10000, 88 + 20, 2, 1, 0, 0, 0, 0)
    header += struct.pack('<ii', 1024, 768) + struct.pack('<ii', 270, 203)
    assert len(header) == 88
    eof = struct.pack('<IIIII', 14, 20, 0, 16, 20)
    return header + eof


def prepared_old():
    # First byte is a letter: the older format with a metafile per page.
    emf = minimal_emf()
    out = old_list(['Printer'])
    out += i32(1)
    start = len(out) + 4 + 2 + 4 + 4 + 1 + 1
    out += i32(start + len(emf)) + u16(9) + i32(2100) + i32(2970) + b(0) + b(1) + emf
    return out


def main():
    fixtures = {
        'form_v21.jqf': form_v21(),
        'form_v23.jqf': form_v23(),
        'form_v24.jqf': form_v24(),
        'dictionary_old.jqd': dictionary_old(),
        'prepared_v0.jqp': prepared_v0(),
        'prepared_old.jqp': prepared_old(),
    }
    for name, data in fixtures.items():
        with open(name, 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
