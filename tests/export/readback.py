#!/usr/bin/python3
# Reads an exported file with an independent reader and prints what it found as
# JSON: {"titles": [...], "rows": [[...], ...], ...}; empty cells are null.
import csv, json, re, subprocess, sys
import xml.etree.ElementTree as ET
from html.parser import HTMLParser


def norm(v):
    if v is None or v == "":
        return None
    if isinstance(v, bool):  # a real spreadsheet boolean, not a word
        return "TRUE" if v else "FALSE"
    if isinstance(v, float):
        return str(int(v)) if v.is_integer() else repr(v)
    return str(v)


def split(table):
    table = [[norm(c) for c in r] for r in table]
    return {"titles": table[0] if table else [], "rows": table[1:]}


def xlsx_value(v):
    import datetime
    if isinstance(v, datetime.datetime):
        return v.strftime("%Y-%m-%d") if v.time() == datetime.time() else v.strftime("%Y-%m-%d %H:%M:%S")
    return v


def xlsx_type(v):
    import datetime
    if v is None:
        return None
    if isinstance(v, bool):
        return "bool"
    if isinstance(v, (int, float)):
        return "number"
    if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
        return "date"
    return "text"


def read_xlsx(path):
    import openpyxl
    wb = openpyxl.load_workbook(path)
    ws = wb.active
    table = [list(r) for r in ws.iter_rows(values_only=True)]
    out = split([[xlsx_value(v) for v in r] for r in table])
    out["types"] = [[xlsx_type(v) for v in r] for r in table[1:]]
    out["sheet"] = ws.title
    caption = next(ws.iter_rows(min_row=1, max_row=1))
    out["bold"] = all(cell.font.b for cell in caption)
    out["font"] = caption[0].font.name if caption else ""
    return out


def read_xls(path):
    import xlrd
    wb = xlrd.open_workbook(path, formatting_info=True)
    sh = wb.sheet_by_index(0)
    def value(r, c):
        kind = sh.cell_type(r, c)
        if kind == xlrd.XL_CELL_EMPTY:
            return None
        if kind == xlrd.XL_CELL_DATE:
            return xlsx_value(xlrd.xldate_as_datetime(sh.cell_value(r, c), wb.datemode))
        if kind == xlrd.XL_CELL_BOOLEAN:
            return bool(sh.cell_value(r, c))
        return sh.cell_value(r, c)

    def kind(r, c):
        return {xlrd.XL_CELL_EMPTY: None, xlrd.XL_CELL_NUMBER: "number", xlrd.XL_CELL_DATE: "date",
                xlrd.XL_CELL_BOOLEAN: "bool"}.get(sh.cell_type(r, c), "text")

    table = [[value(r, c) for c in range(sh.ncols)] for r in range(sh.nrows)]
    out = split(table)
    out["types"] = [[kind(r, c) for c in range(sh.ncols)] for r in range(1, sh.nrows)]
    out["sheet"] = sh.name
    out["numeric"] = [[sh.cell_type(r, c) == xlrd.XL_CELL_NUMBER for c in range(sh.ncols)] for r in range(1, sh.nrows)]
    out["bold"] = all(wb.font_list[wb.xf_list[sh.cell_xf_index(0, c)].font_index].bold for c in range(sh.ncols))
    import olefile
    with olefile.OleFileIO(path) as ole:  # the container, read on its own
        out["streams"] = ["/".join(e) for e in ole.listdir()]
    return out


def read_docx(path):
    import docx
    d = docx.Document(path)
    t = d.tables[0]
    out = split([[c.text for c in r.cells] for r in t.rows])
    out["bold"] = all(run.bold for c in t.rows[0].cells for p in c.paragraphs for run in p.runs)
    out["font"] = t.rows[0].cells[0].paragraphs[0].runs[0].font.name
    return out


def read_csv(path):
    with open(path, encoding="utf-8-sig", newline="") as f:
        raw = f.read()
    rows = list(csv.reader(raw.splitlines(keepends=True), delimiter=","))
    out = split(rows)
    out["crlf"] = raw.count("\r\n") >= len(rows)
    return out


class Html(HTMLParser):
    def __init__(self):
        super().__init__()
        self.rows, self.cell, self.charset = [], None, None

    def handle_starttag(self, tag, attrs):
        if tag == "meta":
            self.charset = dict(attrs).get("charset")
        if tag == "tr":
            self.rows.append([])
        if tag in ("td", "th"):
            self.cell = ""

    def handle_endtag(self, tag):
        if tag in ("td", "th"):
            self.rows[-1].append(self.cell)
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def read_html(path):
    p = Html()
    with open(path, encoding="utf-8") as f:
        p.feed(f.read())
    out = split(p.rows)
    out["charset"] = p.charset
    return out


def read_xml(path):
    root = ET.parse(path).getroot()
    titles = [c.get("title") for c in root.find("columns")]
    def cells(r):
        return [norm(None if c.get("null") == "true" else (c.text or "")) for c in r]
    rows = [cells(r) for r in root.find("rows")]
    totals = root.find("totals")
    # The totals lines follow the rows, as in the other formats.
    rows += [cells(line) for line in (totals if totals is not None else [])]
    return {"titles": titles, "rows": rows, "declaredRows": int(root.get("rows")), "title": root.get("title")}


def read_pdf(path):
    text = subprocess.run(["pdftotext", "-layout", "-enc", "UTF-8", path, "-"],
                          check=True, capture_output=True).stdout.decode("utf-8")
    return {"text": text}


def read_rtf(path):
    s = open(path, "rb").read().decode("latin-1")
    rows, row, cell, title = [], [], "", None
    stack, uc, skip, i = [], 1, False, 0
    pending = b""

    def text(t):
        nonlocal cell
        if not skip:
            cell += t

    def flush_bytes():
        nonlocal pending
        if pending:
            text(pending.decode("gbk", errors="replace"))
            pending = b""

    while i < len(s):
        c = s[i]
        if c == "\\" and i + 1 < len(s) and s[i + 1] == "'":
            pending += bytes([int(s[i + 2:i + 4], 16)])
            i += 4
            continue
        flush_bytes()
        if c == "{":
            stack.append((uc, skip))
            i += 1
        elif c == "}":
            uc, skip = stack.pop()
            i += 1
        elif c == "\\":
            n = s[i + 1]
            if n in "\\{}":
                text(n)
                i += 2
                continue
            if n == "*":
                skip = True
                i += 2
                continue
            m = re.match(r"([a-zA-Z]+)(-?\d+)? ?", s[i + 1:])
            word, arg = m.group(1), m.group(2)
            i += 1 + len(m.group(0))
            if word in ("fonttbl", "footer", "info", "stylesheet", "colortbl"):
                skip = True
            elif word == "uc":
                uc = int(arg)
            elif word == "u":
                code = int(arg)
                text(chr(code + 65536 if code < 0 else code))
                k = 0
                while k < uc and i < len(s):  # the fallback of the escape
                    if s.startswith("\\'", i):
                        i += 4
                    else:
                        i += 1
                    k += 1
            elif word == "cell":
                row.append(cell)
                cell = ""
            elif word == "row":
                rows.append(row)
                row = []
            elif word == "trowd":
                cell = ""
            elif word == "line":
                text("\n")
            elif word == "tab":
                text("\t")
            elif word == "par":
                if cell and title is None and not rows:
                    title = cell
                cell = ""
        elif c in "\r\n":
            i += 1
        else:
            text(c)
            i += 1
    out = split(rows)
    out["title"] = title
    out["codepage936"] = "\\ansicpg936" in s
    return out


if __name__ == "__main__":
    kind, path = sys.argv[1], sys.argv[2]
    print(json.dumps(globals()["read_" + kind](path), ensure_ascii=False))
