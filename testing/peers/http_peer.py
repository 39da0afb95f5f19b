#!/usr/bin/env python3
"""Loopback peer of the HTTP client's tests: plain and TLS servers sharing one
route table, an HTTP proxy (absolute-form answers and CONNECT tunnels), and
certificates made for this run with openssl (a trusted CA, a server, a
wrong-host, an expired and an unknown-CA one, and a self-signed one whose PEM
file is "selfsignedcert"). Posted forms are echoed as Python's own parsers read
them, and /charset serves a text in a chosen codec under a chosen content type.

Usage: http_peer.py SCRATCH_DIR
Prints one JSON line with the ports and the CA file, then serves on 127.0.0.1
until its standard input closes (or for at most ten minutes).
"""
import email
import email.policy
import base64
import gzip
import hashlib
import http.server
import json
import os
import random
import select
import socket
import socketserver
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse

LIFETIME_SECONDS = 600
# The JSON document of the utility library's round-trip test: a player record
# with a 64-bit score, a nested record and a list.
PLAYER_RECORD = {"name": "Ren\u00e9e \"R\" \U0001F600", "score": 12345678901, "ratio": 0.75, "level": 7,
                 "active": True, "tags": ["a,b", "{c}"], "best": {"name": "first", "score": -3, "ratio": 1.5,
                                                                  "level": 1, "active": False, "tags": [], "best": None}}
LOG = []
LOG_LOCK = threading.Lock()


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


CA_CONFIG = """
[ca]
default_ca = peer_ca
[peer_ca]
dir = {dir}
database = {dir}/{name}-index.txt
new_certs_dir = {dir}
serial = {dir}/{name}-serial
default_md = sha256
policy = any
copy_extensions = copy
unique_subject = no
[any]
commonName = supplied
[server]
basicConstraints = CA:FALSE
keyUsage = digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
"""


def make_ca(folder, name):
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
            "-subj", "/CN=Qorta test CA " + name, "-keyout", name + ".key", "-out", name + ".pem",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=folder)
    with open(os.path.join(folder, name + "-index.txt"), "w"):
        pass
    with open(os.path.join(folder, name + "-serial"), "w") as f:
        f.write("1000\n")
    with open(os.path.join(folder, name + ".cnf"), "w") as f:
        f.write(CA_CONFIG.format(dir=folder, name=name))


def make_server_cert(folder, ca, name, host, dates=None):
    san = "subjectAltName=DNS:{0}".format(host) + (",IP:127.0.0.1" if host == "localhost" else "")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + host,
            "-keyout", name + ".key", "-out", name + ".csr", "-addext", san, cwd=folder)
    period = ["-startdate", dates[0], "-enddate", dates[1]] if dates else ["-days", "2"]
    openssl("ca", "-batch", "-config", ca + ".cnf", "-cert", ca + ".pem", "-keyfile", ca + ".key",
            "-extensions", "server", "-in", name + ".csr", "-out", name + ".pem", *period, cwd=folder)
    return os.path.join(folder, name + ".pem"), os.path.join(folder, name + ".key")


def text_of(entry):
    """One line per request: the request line, then each header, then the body length, split by " | "."""
    if "first_byte" in entry:
        return "tunnel | first byte %d" % entry["first_byte"]
    if "hung_up" in entry:
        return "hung up before " + entry["hung_up"]
    parts = [entry.get("via", "direct") + " " + entry["line"]]
    parts += ["%s: %s" % (k, v) for k, v in entry["headers"]]
    if "body_length" in entry:
        parts.append("body=%d" % entry["body_length"])
    return " | ".join(parts)


def record(entry):
    with LOG_LOCK:
        LOG.append(entry)


def query_of(target):
    return urllib.parse.parse_qs(urllib.parse.urlsplit(target).query)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "QortaPeer"

    def log_message(self, *args):
        pass

    def handle_one_request(self):
        try:
            super().handle_one_request()
        except (ConnectionError, ssl.SSLError, socket.timeout):
            self.close_connection = True

    def do_CONNECT(self):
        if not getattr(self.server, "is_proxy", False):
            self.send_error(405)
            return
        host, port = self.path.rsplit(":", 1)
        record({"via": "proxy", "line": self.requestline, "headers": [[k, v] for k, v in self.headers.items()]})
        upstream = socket.create_connection(("127.0.0.1" if host == "localhost" else host, int(port)))
        self.wfile.write(b"HTTP/1.1 200 Connection established\r\n\r\n")
        self.wfile.flush()
        first = True
        sockets = [self.connection, upstream]
        end = time.time() + 30
        while time.time() < end:
            ready, _, _ = select.select(sockets, [], [], 1.0)
            done = False
            for s in ready:
                data = s.recv(65536)
                if not data:
                    done = True
                    break
                if s is self.connection and first:
                    record({"via": "tunnel", "first_byte": data[0]})
                    first = False
                (upstream if s is self.connection else self.connection).sendall(data)
            if done:
                break
        upstream.close()
        self.close_connection = True

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def send_body(self, status, body, headers=(), reason=None):
        self.send_response(status, reason)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def raw(self, data, close=True):
        self.wfile.write(data)
        self.wfile.flush()
        self.close_connection = close

    def echo(self, seen):
        self.send_body(200, text_of(seen).encode(), [("Content-Type", "text/plain")])

    def route(self):
        split = urllib.parse.urlsplit(self.path)
        # /slowupload reads its body itself, slowly.
        body = b"" if split.path == "/slowupload" else self.read_body()
        path = split.path
        query = urllib.parse.parse_qs(split.query)
        seen = {"line": self.requestline, "headers": [[k, v] for k, v in self.headers.items()],
                "body_length": len(body), "tls": isinstance(self.connection, ssl.SSLSocket)}
        if getattr(self.server, "is_proxy", False):
            seen["via"] = "proxy"
        if path == "/_log":
            with LOG_LOCK:
                entries = list(LOG)
                LOG.clear()
            self.send_body(200, "".join(text_of(e) + "\n" for e in entries).encode())
            return
        record(seen)
        if getattr(self.server, "is_proxy", False) or (path.endswith("/redirect") and "to" not in query):
            self.echo(seen)
        elif path.endswith("/redirect"):
            status = int(query.get("status", ["302"])[0])
            self.send_body(status, b"moved", [("Location", query["to"][0])])
        elif path.startswith("/chain/"):
            left = int(path.rsplit("/", 1)[1])
            if left == 0:
                self.send_body(200, b"end")
            else:
                self.send_body(302, b"", [("Location", "/chain/%d" % (left - 1))])
        elif path == "/setcookie":
            self.send_body(200, b"cookies", [("Set-Cookie", c) for c in query.get("c", [])])
        elif path == "/etag":
            self.send_body(200, b"tagged", [("ETag", '"v1"')])
        elif path == "/status":
            code = int(query["code"][0])
            # A body follows even where none belongs: a client reading it would
            # report it, one that does not leaves it on the closed connection.
            self.send_response(code)
            self.send_header("Content-Length", "4")
            self.end_headers()
            self.raw(b"oops")
        elif path == "/chunked":
            self.raw(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: CHUNKED\r\n\r\n"
                     b"6\r\nhello \r\n5\r\nworld\r\n0\r\nX-Trailer: yes\r\n\r\n")
        elif path == "/chunkext":
            self.raw(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=1\r\nhello\r\n0\r\n\r\n")
        elif path == "/chunkneg":
            self.raw(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFF\r\nhello\r\n0\r\n\r\n")
        elif path == "/gzip":
            text = ("gzip body " * 200).encode()
            self.send_body(200, gzip.compress(text), [("Content-Encoding", "gzip")])
        elif path == "/close":
            self.raw(b"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nread to the end")
        elif path == "/raw":
            self.raw(query["r"][0].encode("latin-1").replace(b"|", b"\r\n"))
        elif path == "/big":
            size = int(query["n"][0])
            self.send_response(200)
            self.send_header("Content-Length", str(size))
            self.end_headers()
            block = bytes(range(256)) * 256
            while size > 0:
                self.wfile.write(block[:min(size, len(block))])
                size -= len(block)
        elif path == "/late":
            # Answers after a pause, unless the client hangs up first.
            ready, _, _ = select.select([self.connection], [], [], float(query["after"][0]))
            if ready:
                record({"hung_up": self.path})
            try:
                self.send_body(200, b"late")
            except OSError:
                pass
            self.close_connection = True
        elif path == "/upgrade":
            self.raw(b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: echo\r\nConnection: Upgrade\r\n\r\n", close=False)
            data = self.connection.recv(1024)
            self.raw(data.upper())
        elif path == "/keepalive":
            self.send_body(200, b"kept", [("Connection", "keep-alive")])
            # The connection stays open; the client completes on the length.
            select.select([self.connection], [], [], 10)
            self.close_connection = True
        elif path == "/multipart":
            self.send_json(multipart_echo(self.headers.get("Content-Type", ""), body))
        elif path == "/urlencoded":
            try:
                self.send_json(urlencoded_echo(self.headers.get("Content-Type"), body))
            except (UnicodeError, ValueError) as error:
                self.send_body(400, str(error).encode(), [("Content-Type", "text/plain")])
        elif path == "/charset":
            text = query.get("text", [""])[0].encode(query.get("enc", ["utf-8"])[0])
            self.send_body(200, text, [("Content-Type", c) for c in query.get("ct", [])])
        elif path in CONNECTION_ROUTES:
            CONNECTION_ROUTES[path](self, query, body)
        elif path == "/wwwfile":
            serve_file_in_pieces(self, query)
        elif path == "/player.json":
            self.send_json(PLAYER_RECORD)
        else:
            self.echo(seen)

    def send_json(self, value):
        self.send_body(200, json.dumps(value).encode(), [("Content-Type", "application/json")])

    do_GET = do_POST = do_PUT = do_HEAD = do_DELETE = route


def multipart_echo(content_type, body):
    """A posted form as an independent MIME parser reads it: each part's decoded
    name and file name (RFC 2047 and RFC 2231 undone), its content type and its
    bytes in hex, with every defect the parser noted."""
    message = email.message_from_bytes(b"Content-Type: " + content_type.encode("latin-1") + b"\r\n\r\n" + body,
                                       policy=email.policy.default)
    defects = [type(d).__name__ for d in message.defects]
    parts = []
    for part in (message.iter_parts() if message.is_multipart() else []):
        defects += [type(d).__name__ for d in part.defects]
        disposition = part["Content-Disposition"]
        params = dict(disposition.params) if disposition is not None else {}
        parts.append({"name": params.get("name"), "filename": params.get("filename"),
                      "content_type": str(part["Content-Type"]) if "Content-Type" in part else None,
                      "hex": (part.get_payload(decode=True) or b"").hex()})
    return {"content_type": content_type, "multipart": message.is_multipart(), "parts": parts, "defects": defects}


def urlencoded_echo(content_type, body):
    """A posted URL-encoded form as the standard library splits it."""
    pairs = urllib.parse.parse_qsl(body.decode("ascii"), keep_blank_values=True, strict_parsing=bool(body),
                                   encoding="utf-8", errors="strict")
    return {"content_type": content_type, "pairs": [list(p) for p in pairs]}
# Routes of the native URL connection tests.

def parse_auth_params(text):
    params = {}
    for part in text.split(","):
        if "=" in part:
            name, value = part.split("=", 1)
            params[name.strip().lower()] = value.strip().strip('"')
    return params


def md5_hex(text):
    return hashlib.md5(text.encode()).hexdigest()


def route_auth(handler, query, body):
    """/auth?scheme=basic|digest&user=&pass=[&realm=][&then=URL]: 200 "authorized USER" for the right
    credentials (or a redirect to `then`), else 401 with the scheme's challenge."""
    scheme = query.get("scheme", ["basic"])[0]
    user = query.get("user", [""])[0]
    password = query.get("pass", [""])[0]
    realm = query.get("realm", ["qorta"])[0]
    given = handler.headers.get("Authorization", "")
    ok = False
    if scheme == "basic" and given.lower().startswith("basic "):
        try:
            ok = base64.b64decode(given[6:].strip()).decode() == user + ":" + password
        except ValueError:
            ok = False
    elif scheme == "digest" and given.lower().startswith("digest "):
        p = parse_auth_params(given[7:])
        ha1 = md5_hex("%s:%s:%s" % (user, realm, password))
        ha2 = md5_hex("%s:%s" % (handler.command, p.get("uri", "")))
        if p.get("qop"):
            expected = md5_hex(":".join([ha1, p.get("nonce", ""), p.get("nc", ""), p.get("cnonce", ""), p["qop"], ha2]))
        else:
            expected = md5_hex(":".join([ha1, p.get("nonce", ""), ha2]))
        ok = p.get("username") == user and p.get("realm") == realm and p.get("response") == expected
    if ok and "then" in query:
        handler.send_body(302, b"", [("Location", query["then"][0])])
    elif ok:
        handler.send_body(200, ("authorized " + user).encode(), [("Content-Type", "text/plain")])
    elif scheme == "digest":
        nonce = md5_hex(str(random.random()))
        handler.send_body(401, b"digest needed", [
            ("WWW-Authenticate", 'Digest realm="%s", qop="auth", nonce="%s", algorithm=MD5' % (realm, nonce))])
    else:
        handler.send_body(401, b"basic needed", [("WWW-Authenticate", 'Basic realm="%s"' % realm)])


def route_nolength(handler, query, body):
    """/nolength?n=: n bytes without a length; the connection closes after them."""
    size = int(query.get("n", ["1000"])[0])
    handler.raw(b"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + bytes(i % 251 for i in range(size)))


def route_drip(handler, query, body):
    """/drip?n=&seed=: a body with its length, written in flushed pieces of random sizes with short
    pauses; the bytes are random.Random(seed + 7).randbytes(n). A file's bytes come from /wwwfile."""
    data = random.Random(int(query.get("seed", ["1"])[0]) + 7).randbytes(int(query.get("n", ["1000"])[0]))
    pieces = random.Random(int(query.get("seed", ["1"])[0]))
    handler.send_response(200)
    handler.send_header("Content-Length", str(len(data)))
    handler.end_headers()
    handler.wfile.flush()
    at = 0
    while at < len(data):
        size = pieces.randint(1, max(1, len(data) // 8))
        handler.wfile.write(data[at:at + size])
        handler.wfile.flush()
        at += size
        time.sleep(pieces.random() * 0.005)


def route_slowupload(handler, query, body):
    """/slowupload[?piece=BYTES&pause=SECONDS]: the body is read in pieces (16 KiB) with pauses
    (10 ms), then its length answered."""
    length = int(handler.headers.get("Content-Length") or 0)
    size = int(query.get("piece", ["16384"])[0])
    pause = float(query.get("pause", ["0.01"])[0])
    got = 0
    while got < length:
        piece = handler.rfile.read(min(size, length - got))
        if not piece:
            break
        got += len(piece)
        time.sleep(pause)
    handler.send_body(200, ("got %d" % got).encode(), [("Content-Type", "text/plain")])


CONNECTION_ROUTES = {
    "/auth": route_auth,
    "/nolength": route_nolength,
    "/drip": route_drip,
    "/slowupload": route_slowupload,
}


def make_self_signed(folder, name, host):
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=" + host,
            "-keyout", name + ".key", "-out", name + ".pem",
            "-addext", "subjectAltName=DNS:%s,IP:127.0.0.1" % host, cwd=folder)
    return os.path.join(folder, name + ".pem"), os.path.join(folder, name + ".key")


def serve_file_in_pieces(handler, query):
    """A file (path=) with its length, sent in random pieces (largest=, seed=)
    with a short pause after each, so the client sees it arrive over time."""
    with open(query["path"][0], "rb") as f:
        data = f.read()
    pieces = random.Random(int(query.get("seed", ["1"])[0]))
    largest = int(query.get("largest", ["8192"])[0])
    handler.send_response(200)
    handler.send_header("Content-Length", str(len(data)))
    handler.end_headers()
    offset = 0
    while offset < len(data):
        size = pieces.randint(1, largest)
        handler.wfile.write(data[offset:offset + size])
        handler.wfile.flush()
        offset += size
        time.sleep(0.002)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def serve(context=None, is_proxy=False):
    server = Server(("127.0.0.1", 0), Handler)
    server.is_proxy = is_proxy
    if context is not None:
        server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def tls_context(cert):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.maximum_version = ssl.TLSVersion.TLSv1_2
    # The client's TLS 1.2 provider offers RSA key exchange and CBC suites.
    context.set_ciphers("DEFAULT:@SECLEVEL=1")
    context.load_cert_chain(*cert)
    return context


def main():
    folder = os.path.abspath(sys.argv[1])
    os.makedirs(folder, exist_ok=True)
    make_ca(folder, "ca")
    make_ca(folder, "other-ca")
    server = make_server_cert(folder, "ca", "server", "localhost")
    wrong = make_server_cert(folder, "ca", "wrong", "wrong.invalid")
    expired = make_server_cert(folder, "ca", "expired", "localhost", ("20200101000000Z", "20200201000000Z"))
    unknown = make_server_cert(folder, "other-ca", "unknown", "localhost")
    selfsigned = make_self_signed(folder, "selfsigned", "localhost")
    ports = {
        "http": serve(),
        "https": serve(tls_context(server)),
        "wronghost": serve(tls_context(wrong)),
        "expired": serve(tls_context(expired)),
        "unknownca": serve(tls_context(unknown)),
        "proxy": serve(is_proxy=True),
        "ca": os.path.join(folder, "ca.pem"),
        "selfsigned": serve(tls_context(selfsigned)),
        "selfsignedcert": selfsigned[0],
    }
    print(json.dumps(ports), flush=True)
    end = time.time() + LIFETIME_SECONDS
    while time.time() < end:
        ready, _, _ = select.select([sys.stdin], [], [], 1.0)
        if ready and not sys.stdin.buffer.read1(4096):
            break


if __name__ == "__main__":
    main()
