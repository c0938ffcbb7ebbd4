#!/usr/bin/python3
"""Assembles the web page of the show: ambrelune.html (the template) with
the version, the icon, every <resource id>.bmp of a folder gzip-compressed
and base64-encoded, the show's module (Emscripten's single-file
ambrelune.js) and the page's scripts, in that order in one script of their
own, all in one file that opens from file:// and from any server.

    make_page.py TEMPLATE MODULE_JS ICON_PNG BITMAP_FOLDER OUTPUT VERSION PAGE_JS...
"""

import base64
import gzip
import json
import os
import re
import sys


def main(template, module_js, icon, bitmap_folder, output, version, page_scripts):
    bitmaps = {}
    for name in sorted(os.listdir(bitmap_folder)):
        match = re.fullmatch(r"(\d+)\.bmp", name)
        if match:
            with open(os.path.join(bitmap_folder, name), "rb") as f:
                # mtime 0: the same pictures give the same page.
                packed = gzip.compress(f.read(), compresslevel=9, mtime=0)
            bitmaps[match.group(1)] = base64.b64encode(packed).decode("ascii")
    parts = {
        "VERSION": version,
        "ICON": base64.b64encode(open(icon, "rb").read()).decode("ascii"),
        "BITMAPS": json.dumps(bitmaps, separators=(",", ":")),
        "MODULE": open(module_js, encoding="utf-8").read(),
        # One scope for them all: what one defines, the next may use.
        "PAGE": "(function () {\n%s})();" % "\n".join(open(name, encoding="utf-8").read() for name in page_scripts),
    }
    for name, text in parts.items():
        # Inside a <script> element, "</script" would end it early.
        if re.search(r"</script", text, re.IGNORECASE):
            sys.exit("make_page.py: %s holds '</script'" % name)
    html = open(template, encoding="utf-8").read()
    html = re.sub(r"@@(VERSION|ICON|BITMAPS|MODULE|PAGE)@@", lambda m: parts[m.group(1)], html)
    with open(output + ".part", "w", encoding="utf-8") as f:
        f.write(html)
    os.replace(output + ".part", output)


if __name__ == "__main__":
    if len(sys.argv) < 8:
        sys.exit(__doc__)
    main(*sys.argv[1:7], sys.argv[7:])
