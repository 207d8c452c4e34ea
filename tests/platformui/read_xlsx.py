# Prints the cells of the first sheet of an .xlsx file as JSON: a list of
# [cell reference, text, is-text-formatted]. Standard library only.
import json, re, sys, zipfile
import xml.etree.ElementTree as ET

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
z = zipfile.ZipFile(sys.argv[1])
shared = []
if "xl/sharedStrings.xml" in z.namelist():
    for si in ET.fromstring(z.read("xl/sharedStrings.xml")).findall("m:si", NS):
        shared.append("".join(t.text or "" for t in si.iter("{%s}t" % NS["m"])))
styles = ET.fromstring(z.read("xl/styles.xml"))
xfs = styles.find("m:cellXfs", NS).findall("m:xf", NS)
text_ids = {49}
fmts = styles.find("m:numFmts", NS)
if fmts is not None:
    for f in fmts.findall("m:numFmt", NS):
        if f.get("formatCode") == "@":
            text_ids.add(int(f.get("numFmtId")))
out = []
sheet = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
for c in sheet.iter("{%s}c" % NS["m"]):
    t = c.get("t")
    v = c.find("m:v", NS)
    is_ = c.find("m:is", NS)
    if t == "s":
        text = shared[int(v.text)]
    elif t == "inlineStr":
        text = "".join(x.text or "" for x in is_.iter("{%s}t" % NS["m"]))
    else:
        text = v.text if v is not None else ""
    s = int(c.get("s", "0"))
    fmt = int(xfs[s].get("numFmtId", "0")) if s < len(xfs) else 0
    out.append([c.get("r"), text, fmt in text_ids])
print(json.dumps(out, ensure_ascii=False))
