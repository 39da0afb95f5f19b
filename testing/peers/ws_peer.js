// Loopback WebSocket and Socket.IO peers of the HTTP library's tests.
//
// ws (npm `ws` 8): the path names a script the server plays once the client
// connects; raw frames are written straight to the socket where `ws` itself
// refuses to send them. GET /_log on the same port gives what the servers saw
// since the last call, one event a line.
// io, nows, auth (npm `socket.io` 0.9.19): a chat server that echoes every
// "chat" event and disconnects the client on "kick"; one offering no
// websocket transport; one whose authorization fails (500).
// raw: a hand-written Socket.IO server announcing a 2 s heartbeat time-out;
// under /refuse/ the upgrade is answered with 400; a "kick" message is
// answered with a disconnect message and the end of the connection.
//
// Prints {"ws": port, "io": port, ...} once listening; ends when standard
// input closes.
"use strict";
const crypto = require("crypto");
const http = require("http");
const path = require("path");
const { WebSocketServer } = require("ws");
const sio = require("socket.io");

const seen = [];
const note = (line) => seen.push(line);

function listen(server) {
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server.address().port)));
}

function acceptKey(key) {
  return crypto.createHash("sha1").update(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11").digest("base64");
}

// An unmasked server frame.
function frame(opcode, payload, fin = true) {
  const body = Buffer.from(payload);
  let head;
  if (body.length < 126) head = Buffer.from([opcode | (fin ? 0x80 : 0), body.length]);
  else if (body.length < 65536) {
    head = Buffer.alloc(4);
    head[0] = opcode | (fin ? 0x80 : 0);
    head[1] = 126;
    head.writeUInt16BE(body.length, 2);
  } else {
    head = Buffer.alloc(10);
    head[0] = opcode | (fin ? 0x80 : 0);
    head[1] = 127;
    head.writeBigUInt64BE(BigInt(body.length), 2);
  }
  return Buffer.concat([head, body]);
}

function serveLog(req, res) {
  const body = seen.splice(0).join("\n");
  res.writeHead(200, { "Content-Type": "text/plain", "Content-Length": Buffer.byteLength(body) });
  res.end(body);
}

// Scripts played by the `ws` server, by path.
const scripts = {
  "/echo": (ws) => {},
  "/short": (ws) => ws.send("abc"),
  "/fragments": (ws) => {
    ws.send("one ", { fin: false });
    ws.send("two ", { fin: false });
    ws.send("three", { fin: true });
  },
  "/binary": (ws) => ws.send(Buffer.from([0, 1, 2, 255]), { binary: true }),
  "/ping": (ws) => ws.ping("abc"),
  "/bye": (ws) => ws.close(1000, "bye"),
  "/emptyclose": (ws) => ws._socket.write(frame(8, [])),
  // Raw: a close with a code that must never be sent, and a 1-byte one.
  "/close1006": (ws) => ws._socket.write(frame(8, [0x03, 0xee])),
  "/oneclose": (ws) => ws._socket.write(frame(8, [0x03])),
  "/burstthenbinary": (ws) => {
    for (let i = 0; i < 5; ++i) ws.send("m" + i);
    ws.send(Buffer.from([9]), { binary: true });
  },
  // Raw: an opcode no one defined, then a continuation nothing started,
  // then a text that must still arrive.
  "/strays": (ws) => ws._socket.write(Buffer.concat([frame(3, "x"), frame(0, "y"), frame(1, "after")])),
  // Raw: control frames a server must not send, then a text.
  "/bigping": (ws) => ws._socket.write(Buffer.concat([frame(9, Buffer.alloc(200, 0x70)), frame(1, "after")])),
  "/fragmentedping": (ws) => ws._socket.write(Buffer.concat([frame(9, "abc", false), frame(1, "after")])),
  // Raw: a header announcing 17 MiB; no payload follows.
  "/huge": (ws) => {
    const head = Buffer.alloc(10);
    head[0] = 0x82; head[1] = 127;
    head.writeBigUInt64BE(BigInt(17 * 1024 * 1024), 2);
    ws._socket.write(head);
  },
  // Raw: a text started and continued past 16 MiB in total.
  "/hugefragments": (ws) => {
    const part = Buffer.alloc(9 * 1024 * 1024, 0x61);
    ws._socket.write(Buffer.concat([frame(1, part, false), frame(0, part, true)]));
  },
  // Raw: one binary frame of 40 MiB, more than the socket buffers of both
  // ends hold: the write ends well only if the client takes all of it,
  // "flood cut" when the line ended first.
  "/floodafterlimit": (ws) => {
    const chunk = Buffer.alloc(1024 * 1024, 0x62);
    const head = Buffer.alloc(10);
    head[0] = 0x82; head[1] = 127;
    head.writeBigUInt64BE(BigInt(40 * chunk.length), 2);
    ws._socket.write(head);
    for (let i = 1; i < 40; ++i) ws._socket.write(chunk);
    ws._socket.write(chunk, (error) => note(error ? "flood cut " + error.code : "flood taken"));
  },
};

async function startWs() {
  const server = http.createServer((req, res) => {
    if (req.url === "/_log") return serveLog(req, res);
    res.writeHead(404); res.end();
  });
  const wss = new WebSocketServer({ noServer: true, maxPayload: 64 * 1024 * 1024 });
  server.on("upgrade", (req, socket, head) => {
    const url = req.url;
    note("upgrade " + url + " protocol=" + (req.headers["sec-websocket-protocol"] || ""));
    if (url === "/wrongkey") {
      socket.write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" +
        "Sec-WebSocket-Accept: " + acceptKey("not the client's key") + "\r\n\r\n");
      socket.on("data", () => {});
      socket.on("end", () => { note("wrongkey closed"); socket.end(); });
      return;
    }
    // Raw: a server that never answers a close.
    if (url === "/deaf") {
      socket.write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" +
        "Sec-WebSocket-Accept: " + acceptKey(req.headers["sec-websocket-key"]) + "\r\n\r\n");
      socket.on("data", () => {});
      socket.on("end", () => { note("deaf closed"); socket.end(); });
      return;
    }
    if (!(url in scripts)) {
      socket.end("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
      return;
    }
    wss.handleUpgrade(req, socket, head, (ws) => {
      ws.on("message", (data, isBinary) => {
        note((isBinary ? "binary " : "text ") + data.toString(isBinary ? "hex" : "utf8"));
        if (url === "/echo") ws.send(data, { binary: isBinary });
      });
      ws.on("pong", (data) => note("pong " + data.toString()));
      ws.on("close", (code, reason) => note("close " + code + " " + reason.toString()));
      ws.on("error", (e) => note("error " + e.message));
      scripts[url](ws);
    });
  });
  return listen(server);
}

function startIo(settings) {
  const server = http.createServer();
  const io = sio.listen(server, { log: false });
  io.set("log level", 0);
  for (const [name, value] of Object.entries(settings)) io.set(name, value);
  io.sockets.on("connection", (socket) => {
    note("io connection");
    socket.on("chat", function () {
      note("io chat " + JSON.stringify(Array.from(arguments)));
      socket.emit.apply(socket, ["chat"].concat(Array.from(arguments)));
    });
    socket.on("kick", () => { note("io kick"); socket.disconnect(); });
    socket.on("message", (m) => note("io message " + m));
    socket.on("disconnect", () => note("io disconnect"));
  });
  return listen(server);
}

// A Socket.IO server by hand: it counts the heartbeats it hears.
function startRaw() {
  const server = http.createServer((req, res) => {
    if (req.url.includes("/socket.io/1/") && !req.url.includes("websocket")) {
      note("raw handshake " + req.method);
      const body = "rawsid:2:60:websocket,xhr-polling";
      res.writeHead(200, { "Content-Type": "text/plain", "Content-Length": body.length });
      return res.end(body);
    }
    res.writeHead(404); res.end();
  });
  server.on("upgrade", (req, socket) => {
    note("raw upgrade " + req.url);
    if (req.url.startsWith("/refuse/") || !req.url.startsWith("/socket.io/1/websocket/")) {
      note("raw upgrade refused");
      socket.end("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      return;
    }
    socket.write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" +
      "Sec-WebSocket-Accept: " + acceptKey(req.headers["sec-websocket-key"]) + "\r\n\r\n");
    socket.write(frame(1, "1::"));
    let pending = Buffer.alloc(0);
    socket.on("data", (chunk) => {
      pending = Buffer.concat([pending, chunk]);
      while (pending.length >= 6) {
        const n = pending[1] & 0x7f;
        if (n >= 126 || pending.length < 6 + n) break;
        const mask = pending.subarray(2, 6);
        const text = Buffer.from(pending.subarray(6, 6 + n).map((b, i) => b ^ mask[i & 3])).toString();
        note("raw got " + text);
        pending = pending.subarray(6 + n);
        // Sent "kick": the server disconnects the client, then drops the line.
        if (text.endsWith("::kick")) {
          socket.end(frame(1, "0::"));
          return;
        }
      }
    });
    socket.on("error", () => {});
  });
  return listen(server);
}

async function main() {
  const ports = {
    ws: await startWs(),
    io: await startIo({ "heartbeat timeout": 600, "heartbeat interval": 300 }),
    nows: await startIo({ transports: ["xhr-polling"] }),
    auth: await startIo({ authorization: (data, accept) => accept(new Error("refused"), false) }),
    raw: await startRaw(),
  };
  process.stdout.write(JSON.stringify(ports) + "\n");
  process.stdin.on("end", () => process.exit(0));
  process.stdin.on("close", () => process.exit(0));
  process.stdin.resume();
}

process.chdir(path.dirname(__filename));
main();
