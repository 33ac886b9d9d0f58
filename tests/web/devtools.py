"""A small client of Chromium's DevTools protocol: starts Debian's chromium headless, opens one
page and talks to it over a WebSocket of our own (python3 brings none), so that the browser
tests need nothing from outside Debian. Also a static file server for the page and a PNG
reader for the screenshots."""

import base64
import functools
import http.server
import json
import os
import shutil
import socket
import socketserver
import struct
import subprocess
import tempfile
import threading
import time
import urllib.request
import zlib


class WebSocket:
    """The client side of RFC 6455, enough for DevTools: text frames, masked, no extensions."""

    def __init__(self, url):
        assert url.startswith('ws://')
        host_port, _, path = url[len('ws://'):].partition('/')
        host, _, port = host_port.partition(':')
        self.sock = socket.create_connection((host, int(port)), timeout=60)
        key = base64.b64encode(os.urandom(16)).decode()
        request = (f'GET /{path} HTTP/1.1\r\nHost: {host_port}\r\nUpgrade: websocket\r\n'
                   f'Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n'
                   'Sec-WebSocket-Version: 13\r\n\r\n')
        self.sock.sendall(request.encode())
        answer = b''
        while b'\r\n\r\n' not in answer:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise ConnectionError('DevTools closed the connection during the handshake')
            answer += chunk
        head, _, self.pending = answer.partition(b'\r\n\r\n')
        if b' 101 ' not in head.split(b'\r\n')[0]:
            raise ConnectionError('DevTools refused the WebSocket: ' + head.decode(errors='replace'))

    def send(self, text):
        data = text.encode()
        header = bytes([0x81])
        if len(data) < 126:
            header += bytes([0x80 | len(data)])
        elif len(data) < 65536:
            header += bytes([0x80 | 126]) + struct.pack('>H', len(data))
        else:
            header += bytes([0x80 | 127]) + struct.pack('>Q', len(data))
        mask = os.urandom(4)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(data))
        self.sock.sendall(header + mask + masked)

    def _read(self, count):
        while len(self.pending) < count:
            chunk = self.sock.recv(1 << 20)
            if not chunk:
                raise ConnectionError('DevTools closed the connection')
            self.pending += chunk
        data, self.pending = self.pending[:count], self.pending[count:]
        return data

    def receive(self):
        message = b''
        while True:
            first, second = self._read(2)
            length = second & 0x7F
            if length == 126:
                length = struct.unpack('>H', self._read(2))[0]
            elif length == 127:
                length = struct.unpack('>Q', self._read(8))[0]
            payload = self._read(length)
            opcode = first & 0x0F
            if opcode == 0x8:
                raise ConnectionError('DevTools closed the WebSocket')
            if opcode in (0x9, 0xA):  # ping, pong
                continue
            message += payload
            if first & 0x80:
                return message.decode()

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass


class Server:
    """Serves `folder` on 127.0.0.1 on a free port, in a thread, quietly."""

    def __init__(self, folder):
        class Quiet(http.server.SimpleHTTPRequestHandler):
            extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                              '.wasm': 'application/wasm', '.js': 'text/javascript'}

            def log_message(self, *args):
                pass

        handler = functools.partial(Quiet, directory=folder)
        socketserver.TCPServer.allow_reuse_address = True
        self.httpd = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path=''):
        return f'http://127.0.0.1:{self.port}/{path}'

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Browser:
    """Headless Chromium with SwiftShader's WebGL, one page, its console collected."""

    def __init__(self, width=360, height=640, scale=2.0, chromium=None, flags=()):
        self.profile = tempfile.mkdtemp(prefix='jigsaw-chromium-')
        command = [chromium or shutil.which('chromium') or 'chromium', '--headless=new',
                   '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                   '--remote-debugging-port=0', f'--user-data-dir={self.profile}',
                   '--no-first-run', '--no-default-browser-check', '--mute-audio',
                   f'--window-size={width},{height}', *flags,
                   'about:blank']
        if os.geteuid() == 0:
            command.insert(1, '--no-sandbox')  # Chromium refuses to run as root with its sandbox
        self.process = subprocess.Popen(command, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, 'DevToolsActivePort')
        for _ in range(300):
            if os.path.exists(port_file) and open(port_file).read().count('\n') >= 1:
                break
            if self.process.poll() is not None:
                raise RuntimeError('chromium ended at once')
            time.sleep(0.1)
        self.port = int(open(port_file).read().split('\n')[0])
        pages = json.load(urllib.request.urlopen(f'http://127.0.0.1:{self.port}/json/list'))
        page = next(p for p in pages if p['type'] == 'page')
        self.owner = True
        self._attach(page, width, height, scale)

    def new_tab(self):
        """A second page of the same browser (same profile, so the same storage), as a Browser
        of its own; its close() closes that page only."""
        request = urllib.request.Request(f'http://127.0.0.1:{self.port}/json/new?about:blank',
                                         method='PUT')
        page = json.load(urllib.request.urlopen(request))
        tab = Browser.__new__(Browser)
        tab.profile, tab.process, tab.port, tab.owner = self.profile, self.process, self.port, False
        tab._attach(page, self.width, self.height, self.scale)
        return tab

    def _attach(self, page, width, height, scale):
        self.target = page['id']
        self.socket = WebSocket(page['webSocketDebuggerUrl'])
        self.next_id = 0
        self.console = []  # (level, text) in the order the page wrote them
        self.exceptions = []
        self.events = []
        self.call('Runtime.enable')
        self.call('Page.enable')
        self.call('Log.enable')
        self.set_size(width, height, scale)

    def set_size(self, width, height, scale):
        self.width, self.height, self.scale = width, height, scale
        self.call('Emulation.setDeviceMetricsOverride', width=width, height=height,
                  deviceScaleFactor=scale, mobile=True)
        self.call('Emulation.setTouchEmulationEnabled', enabled=True, maxTouchPoints=5)

    def _handle_event(self, message):
        method = message.get('method')
        params = message.get('params', {})
        if method == 'Runtime.consoleAPICalled':
            text = ' '.join(str(a.get('value', a.get('description', ''))) for a in params['args'])
            self.console.append((params['type'], text))
        elif method == 'Runtime.exceptionThrown':
            details = params['exceptionDetails']
            self.exceptions.append(details.get('exception', {}).get('description', details['text']))
        elif method == 'Log.entryAdded':
            entry = params['entry']
            if entry.get('source') != 'console':
                self.console.append(('browser-' + entry['level'], entry['text']))
        else:
            self.events.append(message)

    def call(self, method, **params):
        self.next_id += 1
        ident = self.next_id
        self.socket.send(json.dumps({'id': ident, 'method': method, 'params': params}))
        while True:
            message = json.loads(self.socket.receive())
            if message.get('id') == ident:
                if 'error' in message:
                    raise RuntimeError(f'{method}: {message["error"]}')
                return message.get('result', {})
            self._handle_event(message)

    def pump(self, seconds):
        """Lets the page run for `seconds`, collecting what it writes."""
        end = time.time() + seconds
        while time.time() < end:
            try:
                self.evaluate('0')
            except RuntimeError as error:
                # A page that reloads itself drops what was asked of the page before.
                if 'navigated or closed' not in str(error):
                    raise
            time.sleep(0.02)

    def evaluate(self, expression):
        result = self.call('Runtime.evaluate', expression=expression, returnByValue=True,
                           awaitPromise=True)
        if 'exceptionDetails' in result:
            raise RuntimeError(f'{expression}: {result["exceptionDetails"]}')
        return result['result'].get('value')

    def open(self, url):
        self.console.clear()
        self.exceptions.clear()
        self.call('Page.navigate', url=url)

    def reload(self):
        self.console.clear()
        self.exceptions.clear()
        self.call('Page.reload', ignoreCache=False)

    def console_text(self):
        return '\n'.join(text for _, text in self.console)

    def count(self, text):
        return sum(line.count(text) for _, line in self.console)

    def wait_for(self, text, seen=0, seconds=30.0):
        """Waits until the console holds `text` more than `seen` times."""
        end = time.time() + seconds
        while time.time() < end:
            if self.count(text) > seen:
                return True
            self.pump(0.05)
        return self.count(text) > seen

    def wait_until(self, expression, seconds=30.0):
        end = time.time() + seconds
        while time.time() < end:
            value = self.evaluate(expression)
            if value:
                return value
            time.sleep(0.05)
        return None

    def screenshot(self, path=None):
        data = base64.b64decode(self.call('Page.captureScreenshot', format='png')['data'])
        if path:
            with open(path, 'wb') as out:
                out.write(data)
        return data

    # ---- touches, in CSS pixels of the page ------------------------------------------------------
    def touch(self, kind, points):
        self.call('Input.dispatchTouchEvent', type=kind,
                  touchPoints=[{'x': x, 'y': y, 'id': i} for i, x, y in points])

    def tap(self, x, y):
        self.touch('touchStart', [(0, x, y)])
        self.pump(0.05)
        self.touch('touchEnd', [])

    def drag(self, start, end, steps=12, hold=0.05):
        self.touch('touchStart', [(0, start[0], start[1])])
        self.pump(hold)
        for step in range(1, steps + 1):
            t = step / steps
            self.touch('touchMove', [(0, start[0] + (end[0] - start[0]) * t,
                                      start[1] + (end[1] - start[1]) * t)])
            self.pump(0.016)
        self.pump(hold)
        self.touch('touchEnd', [])

    def close(self):
        if not self.owner:
            self.socket.close()
            try:
                urllib.request.urlopen(f'http://127.0.0.1:{self.port}/json/close/{self.target}')
            except OSError:
                pass
            return
        try:
            self.call('Browser.close')
        except Exception:
            pass
        self.socket.close()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


def read_png(data):
    """Decodes a non-interlaced 8-bit RGB or RGBA PNG: (width, height, rows of RGB tuples)."""
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
    at, chunks, width = 8, [], 0
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, 'unsupported PNG'
            channels = 3 if colour == 2 else 4
        elif kind == b'IDAT':
            chunks.append(body)
        at += 12 + length
    raw = zlib.decompress(b''.join(chunks))
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(bytes(line))
        previous = line
    pixels = [[tuple(row[x * channels:x * channels + 3]) for x in range(width)] for row in rows]
    return width, height, pixels
