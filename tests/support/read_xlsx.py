#!/usr/bin/python3
"""Prints the cells of the first worksheet of an XLSX file as JSON: one list per row, each
cell as {"kind": "number" | "date" | "time" | "text" | "bool" | "empty", "value": ..., "format": ...}.
Dates and times of day are given in ISO form; run with Debian's python3, which has openpyxl."""
import datetime
import json
import sys

import openpyxl


def cell_json(cell):
    value = cell.value
    if value is None:
        kind, shown = "empty", None
    elif isinstance(value, bool):
        kind, shown = "bool", value
    elif isinstance(value, (datetime.datetime, datetime.date)):
        kind, shown = "date", value.isoformat()
    elif isinstance(value, datetime.time):
        kind, shown = "time", value.isoformat()
    elif isinstance(value, (int, float)):
        kind, shown = "number", value
    else:
        kind, shown = "text", str(value)
    return {"kind": kind, "value": shown, "format": cell.number_format}


def main():
    sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
    rows = [[cell_json(cell) for cell in row] for row in sheet.iter_rows()]
    json.dump({"rows": rows, "frozen": sheet.freeze_panes}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
