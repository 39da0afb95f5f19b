#!/usr/bin/env python3
"""A loopback stand-in for the save kit's web server script: posted forms
(read with email.parser) upload, download, delete and list save data per user
and web file name (and tag), checking the user name and the MD5 hex digest of
the password given on the command line. It answers a failure with one of five
two-character codes: 01 no such data, 02 wrong user or password, 03 nothing to
store, 04 nothing to delete, 05 an unknown action. POST /_answer/<text>
answers the text itself; GET /_log gives the requests seen since the last
call, one a line: "METHOD path?query | action".

Usage: save_web_peer.py <user name> <password> [<certificate> <key>]
With a certificate and key (http_peer.py's server pair, made for localhost and
127.0.0.1 by its test CA), the script is served over TLS on a port of its own,
and the plain port keeps only GET /_log for the tests' own reading.
Prints {"http": port} (and "https": port) once listening; ends when standard
input closes.
"""
import email.parser
import email.policy
import hashlib
import http.server
import json
import ssl
import sys
import threading
import urllib.parse

settings = {}
store = {}
seen = []
lock = threading.Lock()


def form_fields(content_type, body):
    # A form without binary data comes URL-encoded, one with it as multipart.
    if content_type.startswith("application/x-www-form-urlencoded"):
        pairs = urllib.parse.parse_qsl(body.decode("ascii", "replace"), keep_blank_values=True)
        return {name: value.encode("utf-8") for name, value in pairs}
    message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
        b"Content-Type: " + content_type.encode() + b"\r\nMIME-Version: 1.0\r\n\r\n" + body)
    fields = {}
    if message.is_multipart():
        for part in message.iter_parts():
            name = part.get_param("name", header="content-disposition")
            if name is not None:
                fields[name] = part.get_payload(decode=True) or b""
    return fields


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, body):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        if urllib.parse.urlsplit(self.path).path == "/_log":
            with lock:
                text = "\n".join(seen)
                seen.clear()
            return self.answer(text.encode())
        return self.answer(b"05")

    def do_POST(self):
        # With TLS on, the script answers only there: the plain port is the
        # tests' log reader.
        if settings.get("tls") and not isinstance(self.connection, ssl.SSLSocket):
            return self.answer(b"05")
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        fields = form_fields(self.headers.get("Content-Type", ""), body)
        text = {k: v.decode("utf-8", "replace") for k, v in fields.items() if k != "data"}
        action = text.get("acti", "")
        with lock:
            seen.append(f"POST {self.path} | {action}")
        path = urllib.parse.urlsplit(self.path).path
        if path.startswith("/_answer/"):
            return self.answer(urllib.parse.unquote(path[len("/_answer/"):]).encode())
        digest = hashlib.md5(settings["password"].encode()).hexdigest()
        if text.get("webusername") != settings["user"] or text.get("pw") != digest:
            return self.answer(b"02")
        key = (text.get("webusername"), text.get("webfilename", ""))
        tag = text.get("tag", "") if text.get("type") == "tag" else ""
        with lock:
            if action == "upload":
                data = fields.get("data", b"")
                if not data:
                    return self.answer(b"03")
                store.setdefault(key, {})[text.get("tag", "")] = data
                store[key][""] = data
                return self.answer(b"ok")
            if action == "download":
                held = store.get(key, {}).get(tag)
                return self.answer(held if held else b"01")
            if action == "delete":
                if key not in store or (tag and tag not in store[key]):
                    return self.answer(b"04")
                if tag:
                    del store[key][tag]
                    store[key].pop("", None)
                else:
                    del store[key]
                return self.answer(b"ok")
            if action == "filenames":
                names = sorted({name for (user, name) in store if user == settings["user"]})
                return self.answer(("\n".join(names) + "\n\n").encode())
        return self.answer(b"05")


def serve(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    settings["user"], settings["password"] = sys.argv[1], sys.argv[2]
    servers = [serve(http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler))]
    ports = {"http": servers[0].server_address[1]}
    if len(sys.argv) >= 5:
        settings["tls"] = True
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        # The engine's TLS 1.2 client offers RSA key exchange and CBC suites.
        context.minimum_version = ssl.TLSVersion.TLSv1_2
        context.maximum_version = ssl.TLSVersion.TLSv1_2
        context.set_ciphers("DEFAULT:@SECLEVEL=1")
        context.load_cert_chain(sys.argv[3], sys.argv[4])
        tls = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        # Each connection's handshake runs in its own request thread.
        tls.socket = context.wrap_socket(tls.socket, server_side=True, do_handshake_on_connect=False)
        servers.append(serve(tls))
        ports["https"] = servers[1].server_address[1]
    print(json.dumps(ports), flush=True)
    sys.stdin.read()
    for server in servers:
        server.shutdown()


if __name__ == "__main__":
    main()
