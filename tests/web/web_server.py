"""A static web server for the page's tests and benchmark: one folder on
127.0.0.1, on a free port, in this process (so its port is known without
reading another program's output). It answers byte ranges as nginx, Apache
and the usual static hosts do: WebKit's media player fetches in ranges and
plays no video from a server that ignores them (Python's own http.server
does).

head_script, where given, goes first into the <head> of every page served
whole: for a browser whose driver has no way to run script before the
page's own (W3C WebDriver)."""

import functools
import http.server
import io
import os
import re
import threading


class StaticServer:
    def __init__(self, folder, head_script=None):
        handler = functools.partial(RangeHandler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.server.daemon_threads = True
        self.server.head_script = head_script
        self.port = self.server.server_address[1]
        self.url = "http://127.0.0.1:%d/" % self.port
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()
        self.thread.join(10)


class RangeHandler(http.server.SimpleHTTPRequestHandler):
    """Files whole (200) or one byte range of them (206, "Range: bytes=A-B",
    "bytes=A-" or "bytes=-N"); a range past the end gets 416. No line on
    standard error for every request."""

    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".webm": "video/webm", ".mp4": "video/mp4", ".mp3": "audio/mpeg"})

    def log_message(self, format, *args):
        pass

    def send_head(self):
        self.remaining = None
        path = self.translate_path(self.path)
        wanted = self.headers.get("Range")
        if self.server.head_script and path.endswith(".html") and not wanted and os.path.isfile(path):
            return self._page_with_script(path)
        if os.path.isdir(path) or not wanted:
            return self._whole_file()
        match = re.fullmatch(r"bytes=(\d*)-(\d*)", wanted.strip())
        try:
            handle = open(path, "rb")
        except OSError:
            return self._whole_file()  # its 404
        size = os.fstat(handle.fileno()).st_size
        first, last = (match.group(1), match.group(2)) if match else ("", "")
        if not match or (first == "" and last == ""):
            handle.close()
            return self._whole_file()  # several ranges, or none readable: the whole file
        if first == "":
            first, last = max(0, size - int(last)), size - 1
        else:
            first, last = int(first), min(int(last) if last else size - 1, size - 1)
        if first >= size or first > last:
            handle.close()
            self.send_response(416)
            self.send_header("Content-Range", "bytes */%d" % size)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return None
        handle.seek(first)
        self.remaining = last - first + 1
        self.send_response(206)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Range", "bytes %d-%d/%d" % (first, last, size))
        self.send_header("Content-Length", str(self.remaining))
        self.send_header("Accept-Ranges", "bytes")
        self.end_headers()
        return handle

    def _page_with_script(self, path):
        with open(path, "rb") as f:
            page = f.read().replace(b"<head>", b"<head><script>" + self.server.head_script.encode() + b"</script>", 1)
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(page)))
        self.end_headers()
        self.remaining = len(page)
        return io.BytesIO(page)

    def _whole_file(self):
        self.remaining = None
        return super().send_head()

    def end_headers(self):
        if getattr(self, "remaining", None) is None:
            self.send_header("Accept-Ranges", "bytes")
        super().end_headers()

    def copyfile(self, source, outputfile):
        if self.remaining is None:
            return super().copyfile(source, outputfile)
        while self.remaining > 0:
            block = source.read(min(64 * 1024, self.remaining))
            if not block:
                break
            try:
                outputfile.write(block)
            except (BrokenPipeError, ConnectionResetError):
                break  # the browser had enough (it often does with media)
            self.remaining -= len(block)
