#!/usr/bin/env python3
"""Prints the rows of an exported CSV (code page 1251, ";") or HTML file as their readers see
them, one row a line, cells joined by tabs: rows.py csv|html <file>."""
import csv
import sys
from html.parser import HTMLParser


class Rows(HTMLParser):
    def __init__(self):
        super().__init__()
        self.rows, self.row, self.cell = [], None, None

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.row = []
        elif tag == "td" and self.row is not None:
            self.cell = ""

    def handle_endtag(self, tag):
        if tag == "td" and self.cell is not None:
            self.row.append(self.cell)
            self.cell = None
        elif tag == "tr" and self.row is not None:
            self.rows.append(self.row)
            self.row = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def main(kind, path):
    with open(path, encoding="cp1251", newline="") as f:
        if kind == "csv":
            rows = list(csv.reader(f, delimiter=";"))
        else:
            parser = Rows()
            parser.feed(f.read())
            rows = parser.rows
    for row in rows:
        print("\t".join(cell.strip() for cell in row))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
