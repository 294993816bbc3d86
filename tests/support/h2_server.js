// A TLS server that speaks HTTP/2 (and HTTP/1.1 to clients that offer only that), for the tests
// and the benchmark: it serves the files of a folder after a fixed delay, and counts how many
// requests were in flight at once on one connection.
//
//   node h2_server.js --root DIR --key FILE --cert FILE [--delay-ms N] [--max-streams N]
//
// It listens on 127.0.0.1 on a port of its own and prints "PORT <n>" once it does. GET /stats
// answers with JSON: requests served, connections seen, HTTP/2 sessions, and the most requests
// in flight at once on one connection. Over HTTP/2, GET /reset-before/<anything> resets its stream
// (RST_STREAM, INTERNAL_ERROR) before any answer, and GET /reset-within/<anything> after the
// headers and part of a body. It ends when its standard input closes.
'use strict';
const fs = require('fs');
const http2 = require('http2');
const path = require('path');

const args = {};
for (let i = 2; i < process.argv.length; i += 2)
  args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const root = path.resolve(args.root || '.');
const delayMs = Number(args['delay-ms'] || 0);
const maxStreams = Number(args['max-streams'] || 128);

const types = { '.jpg': 'image/jpeg', '.png': 'image/png', '.gif': 'image/gif', '.webp': 'image/webp',
                '.html': 'text/html; charset=utf-8', '.bin': 'application/octet-stream' };
const stats = { requests: 0, connections: 0, http2Sessions: 0, mostInFlightOnOneConnection: 0 };

function answer(request, response) {
  const url = new URL(request.url, 'https://127.0.0.1');
  if (url.pathname === '/stats') {
    response.writeHead(200, { 'content-type': 'application/json' });
    response.end(JSON.stringify(stats));
    return;
  }
  if (request.stream && url.pathname.startsWith('/reset-before/')) {
    request.stream.close(http2.constants.NGHTTP2_INTERNAL_ERROR);
    return;
  }
  if (request.stream && url.pathname.startsWith('/reset-within/')) {
    response.writeHead(200, { 'content-type': 'image/jpeg', 'content-length': 100000 });
    response.write(Buffer.alloc(20000, 0xff), () => {
      setTimeout(() => request.stream.close(http2.constants.NGHTTP2_INTERNAL_ERROR), 50);
    });
    return;
  }
  // The streams of one HTTP/2 session share it; an HTTP/1.1 request has its socket. (An HTTP/2
  // request's socket is a proxy that no longer reaches the session once the stream has closed.)
  const connection = request.stream ? request.stream.session : request.socket;
  connection.inFlight = (connection.inFlight || 0) + 1;
  stats.mostInFlightOnOneConnection = Math.max(stats.mostInFlightOnOneConnection, connection.inFlight);
  stats.requests += 1;
  let done = false;
  const end = () => { if (!done) { done = true; connection.inFlight -= 1; } };
  response.on('close', end);
  setTimeout(() => {
    const file = path.join(root, path.normalize(decodeURIComponent(url.pathname)));
    if (!file.startsWith(root + path.sep)) {
      response.writeHead(403);
      response.end();
      return;
    }
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { 'content-type': types[path.extname(file)] || 'application/octet-stream',
                                'content-length': bytes.length });
      response.end(bytes);
    });
  }, delayMs);
}

const server = http2.createSecureServer({
  key: fs.readFileSync(args.key), cert: fs.readFileSync(args.cert), allowHTTP1: true,
  settings: { maxConcurrentStreams: maxStreams },
}, answer);
server.on('session', () => { stats.http2Sessions += 1; });
server.on('secureConnection', () => { stats.connections += 1; });
server.listen(0, '127.0.0.1', () => console.log(`PORT ${server.address().port}`));
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
