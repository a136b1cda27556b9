#!/usr/bin/env python3
"""Writes resources/area.plist, the area list of China's provinces, cities and
districts with their six-digit administrative codes, from the npm data package
china-area-data (MIT licence; the National Bureau of Statistics' division
codes of 31 October 2019).

    tools/make_area_plist.py [DATA_JSON] [OUT_PLIST]

Without DATA_JSON the package is fetched with `npm pack` into a temporary
folder. The list is a root array of provinces; each node is a dictionary with
"key" (the code), "value" (the name) and "children" (the next level, left out
at the last level). The four municipalities hold their districts directly:
the map service names no city for them, and the location lookup then finds
the district among the province's own children.
"""

import json
import os
import plistlib
import subprocess
import sys
import tarfile
import tempfile

PACKAGE = "china-area-data@5.0.1"
ROOT = "86"
MUNICIPALITIES = {"110000", "120000", "310000", "500000"}


def fetch_data():
    folder = tempfile.mkdtemp()
    subprocess.run(["npm", "pack", PACKAGE], cwd=folder, check=True, stdout=subprocess.DEVNULL)
    archive = next(name for name in os.listdir(folder) if name.endswith(".tgz"))
    with tarfile.open(os.path.join(folder, archive)) as tar:
        return json.load(tar.extractfile("package/data.json"))


def node(data, code, name, depth):
    entry = {"key": code, "value": name}
    if depth < 3 and code in data:
        # "市辖区" stands for a city's own urban area, not a district anyone
        # is located in.
        children = [node(data, child, child_name, depth + 1) for child, child_name in data[code].items()
                    if not (depth == 2 and child_name == "市辖区")]
        if children:
            entry["children"] = children
    return entry


def build(data):
    provinces = []
    for code, name in data[ROOT].items():
        if code in MUNICIPALITIES:
            districts = []
            for level in data.get(code, {}):
                for district, district_name in data.get(level, {}).items():
                    districts.append({"key": district, "value": district_name})
            provinces.append({"key": code, "value": name, "children": districts})
        else:
            provinces.append(node(data, code, name, 1))
    return provinces


def main():
    data = json.load(open(sys.argv[1], encoding="utf-8")) if len(sys.argv) > 1 else fetch_data()
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "resources", "area.plist")
    provinces = build(data)
    assert all(p["value"] and p.get("children") for p in provinces), "every province has at least one city"
    with open(out, "wb") as f:
        plistlib.dump(provinces, f, fmt=plistlib.FMT_XML, sort_keys=True)


if __name__ == "__main__":
    main()
