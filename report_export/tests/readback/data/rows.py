#!/usr/bin/env python3
"""Prints the rows of exported CSV (code page 1251, ";") or HTML files as their readers see
them, as a JSON list with a list per file of its rows, cells joined by tabs:
rows.py csv|html <file> [csv|html <file>...]."""
import csv
import json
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


def lines(kind, path):
    with open(path, encoding="cp1251", newline="") as f:
        if kind == "csv":
            rows = list(csv.reader(f, delimiter=";"))
        else:
            parser = Rows()
            parser.feed(f.read())
            rows = parser.rows
    return ["\t".join(cell.strip() for cell in row) for row in rows]


if __name__ == "__main__":
    pairs = sys.argv[1:]
    print(json.dumps([lines(kind, path) for kind, path in zip(pairs[::2], pairs[1::2])]))
