# Reads an exported .xls with xlrd, or an exported HTML page with html.parser, and prints what a
# spreadsheet or browser would show as JSON: cells with their formats, merges and column widths.
import json
import sys
from html.parser import HTMLParser


def read_xls(path):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    sh = book.sheet_by_index(0)

    def look(xf_index):
        # What a cell of this format looks like: empty cells take their column's format.
        xf = book.xf_list[xf_index]
        font = book.font_list[xf.font_index]
        bg = None
        if xf.background.fill_pattern == 1:
            bg = book.colour_map.get(xf.background.pattern_colour_index)
        return {"font": font.name, "height": font.height, "bold": bool(font.bold),
                "align": xf.alignment.hor_align, "bg": "%02X%02X%02X" % tuple(bg) if bg else ""}

    cells = []
    for r in range(sh.nrows):
        row = []
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            kind = {xlrd.XL_CELL_NUMBER: "number", xlrd.XL_CELL_TEXT: "text",
                    xlrd.XL_CELL_BLANK: "blank", xlrd.XL_CELL_EMPTY: "empty"}.get(cell.ctype, "other")
            row.append(dict(look(cell.xf_index), type=kind, value=cell.value))
        cells.append(row)
    widths = [sh.colinfo_map[c].width if c in sh.colinfo_map else -1 for c in range(sh.ncols)]
    # The format of every cell below the grid: the column's default.
    columns = [look(sh.colinfo_map[c].xf_index if c in sh.colinfo_map else 15) for c in range(sh.ncols)]
    return {"name": sh.name, "rows": sh.nrows, "cols": sh.ncols, "cells": cells,
            "merged": [list(m) for m in sh.merged_cells], "widths": widths, "columns": columns}


class TableReader(HTMLParser):
    def __init__(self):
        super().__init__()
        self.rows, self.cell, self.tables = [], None, 0

    def handle_starttag(self, tag, attrs):
        if tag == "table":
            self.tables += 1
        elif tag == "tr":
            self.rows.append([])
        elif tag == "td":
            self.cell = {"attrs": dict(attrs), "text": ""}

    def handle_endtag(self, tag):
        if tag == "td" and self.cell is not None:
            self.rows[-1].append(self.cell)
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell["text"] += data


def read_html(path):
    with open(path, encoding="utf-8") as f:
        p = TableReader()
        p.feed(f.read())
    return {"tables": p.tables, "rows": p.rows}


if __name__ == "__main__":
    kind, path = sys.argv[1], sys.argv[2]
    out = read_xls(path) if kind == "xls" else read_html(path)
    sys.stdout.write(json.dumps(out))
