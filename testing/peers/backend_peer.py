#!/usr/bin/env python3
"""A loopback stand-in for the game's hosted back end (its REST interface):
objects in named classes, users, log-in with session tokens, queries with an
equality `where`. Every request must carry the application id and API key
given on the command line. GET /_log gives the requests seen since the last
call, one a line: "METHOD path?query | header: value | ...". Classes whose
name starts with "_Broken" answer a body that is no JSON object (NotAMap: a
list, Garbage: no JSON), a failed status (Status500), a failed status with a
JSON object but no error field (Unavailable) or an answer that comes only
after five seconds (Silent). GET /_icon/<w>x<h>.png answers a PNG of that
size without credentials (testing/oracles/png_fixture.py); /_icon/garbage.png
answers bytes that are no image, /_icon/claims<w>x<h>.png a PNG header that
states that size and holds no image, and /_icon/oversize.png 4 MiB and one
byte of a 1 x 1 PNG padded at its end.

Usage: backend_peer.py <application id> <api key>
Prints {"http": port} once listening; ends when standard input closes.
"""
import http.server
import json
import os
import re
import secrets
import struct
import sys
import threading
import time
import urllib.parse
import zlib
from datetime import datetime, timezone

sys.dont_write_bytecode = True  # no cache files beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "oracles"))
import png_fixture  # noqa: E402

APP_ID_HEADER = "X-Parse-Application-Id"
API_KEY_HEADER = "X-Parse-REST-API-Key"
SESSION_HEADER = "X-Parse-Session-Token"
LOGGED_HEADERS = (APP_ID_HEADER, API_KEY_HEADER, SESSION_HEADER, "Content-Type")

lock = threading.Lock()
classes = {}      # class name -> object id -> fields
sessions = {}     # token -> user id
seen = []
settings = {}


def now():
    return datetime.now(timezone.utc).strftime("%Y-%m-%dT%H:%M:%S.%f")[:-3] + "Z"


def matches(record, where):
    for field, wanted in where.items():
        value = record.get(field, "" if wanted == "" else None)
        if isinstance(wanted, dict) and wanted.get("__type") == "Pointer":
            if not isinstance(value, dict) or value.get("objectId") != wanted.get("objectId") \
                    or value.get("className") != wanted.get("className"):
                return False
        elif value != wanted:
            return False
    return True


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, value, extra=()):
        body = value if isinstance(value, bytes) else json.dumps(value).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        for name, header in extra:
            self.send_header(name, header)
        self.end_headers()
        self.wfile.write(body)

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length) if length else b""
        return json.loads(raw.decode()) if raw else {}

    def handle_any(self, method):
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/_log":
            with lock:
                text = "\n".join(seen)
                seen.clear()
            return self.answer(200, text.encode())
        with lock:
            headers = [f"{n}: {self.headers[n]}" for n in LOGGED_HEADERS if self.headers[n] is not None]
            seen.append(" | ".join([f"{method} {self.path}"] + headers))
        if url.path.startswith("/_icon/"):
            return self.icon(url.path[len("/_icon/"):])
        if self.headers[APP_ID_HEADER] != settings["app"] or self.headers[API_KEY_HEADER] != settings["key"]:
            return self.answer(401, {"error": "unauthorized"})
        parts = [urllib.parse.unquote(p) for p in url.path.split("/")[1:]]
        query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        if parts[0] == "login" and method == "GET":
            return self.login(query)
        if parts[0] == "users":
            return self.objects(method, "_User", parts[1:], query)
        if parts[0] == "classes" and len(parts) >= 2:
            if parts[1].startswith("_Broken"):
                kind = parts[1][len("_Broken"):]
                if kind == "NotAMap":
                    return self.answer(200, [1, 2])
                if kind == "Garbage":
                    return self.answer(200, b"<html>not json")
                if kind == "Unavailable":
                    return self.answer(503, {"message": "down for maintenance"})
                if kind == "Silent":
                    time.sleep(5)
                    return self.answer(200, {"results": []})
                return self.answer(500, b"")
            return self.objects(method, parts[1], parts[2:], query)
        return self.answer(404, {"code": 404, "error": "no such route"})

    # An icon as a plain download (no credentials): "<w>x<h>.png" is a PNG of
    # that size, anything else is missing.
    def icon(self, name):
        size = re.fullmatch(r"(\d{1,2})x(\d{1,2})\.png", name)
        claims = re.fullmatch(r"claims(\d{1,6})x(\d{1,6})\.png", name)
        if name == "garbage.png":
            body = b"<html>no picture here</html>"
        elif name == "oversize.png":
            small = png_fixture.png(1, 1)
            body = small + b"\0" * (4 * 1024 * 1024 + 1 - len(small))
        elif claims:
            ihdr = struct.pack(">IIBBBBB", int(claims.group(1)), int(claims.group(2)), 8, 6, 0, 0, 0)
            body = (b"\x89PNG\r\n\x1a\n" + struct.pack(">I", len(ihdr)) + b"IHDR" + ihdr +
                    struct.pack(">I", zlib.crc32(b"IHDR" + ihdr)))
        elif size:
            body = png_fixture.png(int(size.group(1)), int(size.group(2)))
        else:
            return self.answer(404, {"code": 404, "error": "no such icon"})
        self.send_response(200)
        self.send_header("Content-Type", "image/png")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def login(self, query):
        name = query.get("username", [""])[0]
        password = query.get("password", [""])[0]
        with lock:
            for user_id, user in classes.get("_User", {}).items():
                if user.get("username") == name and user.get("password") == password:
                    token = "r:" + secrets.token_hex(8)
                    sessions[token] = user_id
                    answer = {k: v for k, v in user.items() if k != "password"}
                    answer["sessionToken"] = token
                    return self.answer(200, answer)
        return self.answer(404, {"code": 101, "error": "invalid login parameters"})

    def objects(self, method, name, rest, query):
        with lock:
            table = classes.setdefault(name, {})
            if method == "POST" and not rest:
                fields = self.body()
                if name == "_User" and any(u.get("username") == fields.get("username") for u in table.values()):
                    return self.answer(400, {"code": 202, "error": "username taken"})
                object_id = secrets.token_hex(5)
                stamp = now()
                fields.update({"objectId": object_id, "createdAt": stamp, "updatedAt": stamp})
                table[object_id] = fields
                answer = {"objectId": object_id, "createdAt": stamp}
                if name == "_User":
                    token = "r:" + secrets.token_hex(8)
                    sessions[token] = object_id
                    answer["sessionToken"] = token
                path = ("/users/" if name == "_User" else "/classes/" + name + "/") + object_id
                return self.answer(201, answer, [("Location", "http://127.0.0.1" + path)])
            if method == "GET" and not rest:
                where = json.loads(query["where"][0]) if "where" in query else {}
                results = [r for r in table.values() if matches(r, where)]
                return self.answer(200, {"results": [{k: v for k, v in r.items() if k != "password"} for r in results]})
            if len(rest) != 1 or rest[0] not in table:
                return self.answer(404, {"code": 101, "error": "object not found"})
            record = table[rest[0]]
            if method == "GET":
                return self.answer(200, {k: v for k, v in record.items() if k != "password"})
            if method == "PUT":
                record.update(self.body())
                record["updatedAt"] = now()
                return self.answer(200, {"updatedAt": record["updatedAt"]})
            if method == "DELETE":
                del table[rest[0]]
                return self.answer(200, {})
        return self.answer(405, {"code": 405, "error": "method not allowed"})

    def do_GET(self):
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")

    def do_PUT(self):
        self.handle_any("PUT")

    def do_DELETE(self):
        self.handle_any("DELETE")


def main():
    settings["app"], settings["key"] = sys.argv[1], sys.argv[2]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(json.dumps({"http": server.server_address[1]}), flush=True)
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
