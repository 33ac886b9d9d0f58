#!/usr/bin/env python3
"""The game's page in headless Chromium (SwiftShader's WebGL), driven over the DevTools protocol
with real touch events: the menu against the desktop's, a game played by touch from the menu to
the game-over panel, the records after a reload, and bad content and a damaged records store.

usage: browser_test.py SITE DESKTOP_JIGSAW PLAN_DRAGS [--shots DIR]
  SITE            the folder tools/web.sh builds (build-web/site)
  DESKTOP_JIGSAW  the desktop binary, for the menu to compare with
  PLAN_DRAGS      the helper that plans the drags solving a logged board
Screenshots of every screen go to DIR (default: web-shots/ in the working folder)."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402

# The page as a phone shows it: 360 x 640 CSS pixels at two device pixels each, so that the
# canvas has the design's 720 x 1280 pixels.
WIDTH, HEIGHT, SCALE = 360, 640, 2.0
DESIGN_W, DESIGN_H = 720.0, 1280.0

# Where things are, in design units with y up (the scene files' layout).
EASY = (360, 622)
SOUND = (250, 150)
FIRST_PACKAGE = (225, 835)
FIRST_PICTURE = (202.5, 805)
FIRST_STAR = (202.5 + 127.5 - 35, 805 - 127.5 + 45)


# The records file as the game has it in memory, and as IndexedDB holds it (read by the page
# through a connection of its own): "" when there is none.
GAME_JSON = ('(() => { try { return FS.readFile("/data/game.json", {encoding: "utf8"}); }'
             ' catch (e) { return ""; } })()')
STORED_GAME_JSON = '''new Promise(done => {
    const open = indexedDB.open('/data');
    open.onerror = () => done('cannot open: ' + open.error);
    open.onsuccess = () => {
        const db = open.result;
        const get = db.transaction(['FILE_DATA']).objectStore('FILE_DATA').get('/data/game.json');
        get.onsuccess = () => {
            db.close();
            done(get.result ? new TextDecoder().decode(get.result.contents) : '');
        };
        get.onerror = () => { db.close(); done('cannot read: ' + get.error); };
    };
})'''


def css(point):
    """A design point (y up) in CSS pixels of the page."""
    return point[0] * WIDTH / DESIGN_W, (DESIGN_H - point[1]) * HEIGHT / DESIGN_H


def pixel(image, point):
    """The colour of a screenshot (design-sized) under a design point."""
    width, height, pixels = image
    x = min(width - 1, round(point[0] * width / DESIGN_W))
    y = min(height - 1, round((DESIGN_H - point[1]) * height / DESIGN_H))
    return pixels[y][x]


def mean_difference(a, b, step=4):
    """The mean difference per channel of two images of one size, over every `step`th pixel."""
    assert a[0] == b[0] and a[1] == b[1], f'sizes differ: {a[:2]} and {b[:2]}'
    total = count = 0
    for y in range(0, a[1], step):
        for x in range(0, a[0], step):
            pa, pb = a[2][y][x], b[2][y][x]
            total += abs(pa[0] - pb[0]) + abs(pa[1] - pb[1]) + abs(pa[2] - pb[2])
            count += 3
    return total / count


def shifted(image, dx):
    width, height, pixels = image
    return width, height, [row[dx:] + row[:dx] for row in pixels]


def is_gold(colour):
    return colour[0] > 220 and colour[1] > 170 and colour[2] < 150


class Checks:
    def __init__(self, args):
        self.site = os.path.abspath(args.site)
        self.desktop = os.path.abspath(args.desktop)
        self.plan = os.path.abspath(args.plan)
        self.shots = os.path.abspath(args.shots)
        os.makedirs(self.shots, exist_ok=True)
        self.failures = []

    def check(self, condition, what):
        if not condition:
            self.failures.append(what)
            print('  FAILED:', what)
        return condition

    def shot(self, browser, name):
        path = os.path.join(self.shots, name + '.png')
        return devtools.read_png(browser.screenshot(path))

    def start(self, site=None, flags=()):
        server = devtools.Server(site or self.site)
        browser = devtools.Browser(WIDTH, HEIGHT, SCALE, flags=flags)
        return server, browser

    def wait_for_menu(self, browser):
        if not browser.wait_for('I/screen: launch scene', seconds=60):
            raise AssertionError('no menu within a minute\n' + browser.console_text())
        browser.wait_until('window.jigsawFirstFrame', seconds=10)
        browser.pump(0.6)

    def tap_into(self, browser, point, screen):
        seen = browser.count('I/screen: ' + screen)
        browser.tap(*css(point))
        if not browser.wait_for('I/screen: ' + screen, seen, seconds=20):
            raise AssertionError(f'no "{screen}" after a tap at {point}\n' + browser.console_text())
        browser.pump(0.5)

    def open_board(self, server, browser, seed):
        """Opens the page straight on an easy board of the first picture."""
        browser.open(server.url(f'?log=info&seed={seed}&play=pictures/meadow/1.jpg&level=0'))
        if not browser.wait_for(' board, piece size ', seconds=60):
            raise AssertionError('no board\n' + browser.console_text())
        browser.pump(0.8)

    def plan_last_board(self, browser):
        """The drags that solve the last board the page logged, when it is 2 x 2; else None."""
        log = browser.console_text()
        last = log[log.rfind(' board, piece size ') - 12:]
        if not re.search(r': 2 x 2 board', last):
            return None
        plan = subprocess.run([self.plan], input=log, capture_output=True, text=True)
        if plan.returncode != 0:
            return None
        return [tuple(map(float, line.split())) for line in plan.stdout.split('\n') if line.strip()]

    def open_small_board(self, server, browser):
        """Opens the 2 x 2 board of seed 2; the drags that solve it, or None (checked)."""
        self.open_board(server, browser, seed=2)
        drags = self.plan_last_board(browser)
        self.check(drags, 'the board of seed 2 is not 2 x 2')
        return drags

    def drag_all(self, browser, drags):
        for number, (fx, fy, tx, ty) in enumerate(drags):
            drops = browser.count(' dropped at ')
            browser.drag(css((fx, fy)), css((tx, ty)))
            self.check(browser.wait_for(' dropped at ', drops, seconds=10),
                       f'drag {number} was not dropped')

    def one_line(self, browser, word, what):
        """The console lines that hold `word`, printed under `what`; checks there is just one."""
        text = browser.console_text()
        lines = [line for line in text.split('\n') if word in line]
        print(f'  {what}:', lines)
        self.check(len(lines) == 1, f'not one line for {what}:\n{text}')
        return lines

    def press_escape(self, browser):
        browser.call('Input.dispatchKeyEvent', type='rawKeyDown', key='Escape', code='Escape',
                     windowsVirtualKeyCode=27)
        browser.call('Input.dispatchKeyEvent', type='keyUp', key='Escape', code='Escape',
                     windowsVirtualKeyCode=27)

    # ---- the menu as the desktop draws it ----------------------------------------------------------
    def menu_matches_desktop(self):
        with tempfile.TemporaryDirectory() as data:
            desktop_png = os.path.join(self.shots, 'desktop-menu.png')
            env = dict(os.environ, SDL_VIDEODRIVER='offscreen', SDL_AUDIODRIVER='dummy')
            subprocess.run([self.desktop, '--offscreen', '--frames', '40', '--data-dir', data,
                            '--screenshot', desktop_png], env=env, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        desktop = devtools.read_png(open(desktop_png, 'rb').read())
        server, browser = self.start()
        try:
            browser.open(server.url('?log=info'))
            self.wait_for_menu(browser)
            web = self.shot(browser, '01-menu')
            self.check(not browser.exceptions, f'exceptions on the page: {browser.exceptions}')
        finally:
            browser.close()
            server.stop()
        same = mean_difference(web, desktop)
        # The controls: a blank canvas of the menu's background colour, and the menu 40 pixels
        # off its place, must both fail the tolerance the browser's menu passes.
        background = pixel(desktop, (20, 20))
        blank = (desktop[0], desktop[1], [[background] * desktop[0] for _ in range(desktop[1])])
        misplaced = mean_difference(shifted(web, 40), desktop)
        empty = mean_difference(blank, desktop)
        tolerance = 6.0
        print(f'  menu against the desktop: {same:.2f} per channel (blank {empty:.2f}, '
              f'40 px off {misplaced:.2f}, tolerance {tolerance})')
        self.check(same < tolerance, f'the browser menu differs from the desktop one by {same:.2f}')
        self.check(empty > tolerance and misplaced > tolerance,
                   'the tolerance does not tell a blank or misplaced menu from the right one')

    # ---- a game by touch, then the records after a reload ------------------------------------------
    def play_by_touch(self):
        server, browser = self.start()
        try:
            browser.open(server.url('?log=info&seed=7'))
            self.wait_for_menu(browser)
            # The browser keeps the sound off until the first touch, which starts it.
            sound = 'Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state'
            self.check(browser.evaluate(sound) == 'suspended',
                       f'the sound is {browser.evaluate(sound)} before any touch')
            self.tap_into(browser, EASY, 'package list')
            self.check(browser.wait_until(f'({sound}) == "running"', seconds=5),
                       f'the first touch did not start the sound ({browser.evaluate(sound)})')
            self.shot(browser, '02-packages')
            # A quick double tap on the package opens it, and its second tap does not open the
            # picture that came up under the finger (the taps below on that picture do).
            for _ in range(2):
                browser.touch('touchStart', [(0, *css(FIRST_PACKAGE))])
                browser.pump(0.04)
                browser.touch('touchEnd', [])
                browser.pump(0.1)
            if not browser.wait_for('I/screen: package "', seconds=20):
                raise AssertionError('no package after a double tap\n' + browser.console_text())
            browser.pump(1.0)
            self.check(browser.count('I/screen: puzzle of') == 0,
                       'the second tap of a double tap on the package opened its first picture')
            self.shot(browser, '03-package')
            self.check(not is_gold(pixel(self.shot(browser, '03-package'), FIRST_STAR)),
                       'the first picture has a star before it was played')

            # Pictures are opened until the board is 2 x 2 (the seed makes it the same each run).
            drags = None
            for attempt in range(8):
                boards = browser.count(' board, piece size ')
                browser.tap(*css(FIRST_PICTURE))
                if not browser.wait_for(' board, piece size ', boards, seconds=30):
                    raise AssertionError('no board came\n' + browser.console_text())
                browser.pump(0.8)
                drags = self.plan_last_board(browser)
                if drags:
                    break
                seen = browser.count('I/screen: package "')
                self.press_escape(browser)
                if not browser.wait_for('I/screen: package "', seen, seconds=20):
                    raise AssertionError('Escape did not go back\n' + browser.console_text())
                browser.pump(0.5)
            if not self.check(drags, 'no 2 x 2 board could be planned in eight tries'):
                return
            self.shot(browser, '04-board')

            for number, (fx, fy, tx, ty) in enumerate(drags):
                drops = browser.count(' dropped at ')
                start, end = css((fx, fy)), css((tx, ty))
                if number == 0:
                    # A second finger comes down and wanders off mid-drag: it is ignored.
                    browser.touch('touchStart', [(0, *start)])
                    browser.pump(0.05)
                    browser.touch('touchStart', [(0, *start), (1, 20, 20)])
                    for step in range(1, 13):
                        t = step / 12
                        browser.touch('touchMove', [(0, start[0] + (end[0] - start[0]) * t,
                                                     start[1] + (end[1] - start[1]) * t),
                                                    (1, 20 + 300 * t, 20 + 500 * t)])
                        browser.pump(0.016)
                    browser.touch('touchEnd', [(0, *end)])
                    browser.pump(0.05)
                    browser.touch('touchEnd', [])
                else:
                    browser.drag(start, end)
                self.check(browser.wait_for(' dropped at ', drops, seconds=10),
                           f'drag {number} was not dropped')
                dropped = re.findall(r'piece \d+ dropped at ([-\d.]+) ([-\d.]+)',
                                     browser.console_text())
                self.check(dropped, 'no drop logged')
            self.check(browser.wait_for('jigsaw: an advertisement would be shown here', seconds=15),
                       'the page\'s jigsawShowAd() was not called after the solve')
            browser.pump(1.5)
            self.shot(browser, '05-game-over')
            # The save is reported once IndexedDB has it: read from there after the report, it
            # is what the game wrote.
            self.check(browser.wait_for('I/files: stored in the browser: /data/game.json',
                                        seconds=10),
                       'the result was not reported stored\n' + browser.console_text())
            written = browser.evaluate(GAME_JSON)
            kept = browser.evaluate(STORED_GAME_JSON)
            self.check('"stars"' in written and kept == written,
                       f'IndexedDB does not hold the reported save: {kept!r}, written {written!r}')
            self.check(not browser.exceptions, f'exceptions on the page: {browser.exceptions}')

            # After a reload the records list the picture with its stars.
            browser.open(server.url('?log=info&open=records'))
            self.check(browser.wait_for('I/screen: records', seconds=60),
                       'no records screen after the reload\n' + browser.console_text())
            browser.pump(1.0)
            records = self.shot(browser, '06-records-after-reload')
            self.check(is_gold(pixel(records, FIRST_STAR)),
                       f'no gold star on the records screen after the reload '
                       f'({pixel(records, FIRST_STAR)})')

            # A save the page is reloaded in the middle of (the music switch, then the reload at
            # once): the records come back whole, with the result, whichever way it went.
            browser.open(server.url('?log=info'))
            self.wait_for_menu(browser)
            browser.tap(*css(SOUND))
            browser.evaluate('setTimeout(() => location.reload(), 0)')
            browser.console.clear()
            self.check(browser.wait_for('I/screen: launch scene', seconds=60),
                       'no menu after the reload in the middle of a save')
            kept = browser.evaluate('FS.readFile("/data/game.json", {encoding: "utf8"})')
            # No line about the records file but the report of a store (which the page before the
            # reload may still send).
            complaints = [line for line in browser.console_text().split('\n')
                          if 'game.json' in line and 'stored in the browser' not in line]
            self.check('"items"' in kept and 'meadow' in kept and not complaints,
                       f'the records were not kept whole through the reload: {kept!r}\n'
                       + browser.console_text())
        finally:
            browser.close()
            server.stop()

    # ---- the music switch, the player's pictures, offline -----------------------------------------
    def music_pictures_offline(self):
        server, browser = self.start()
        try:
            browser.open(server.url('?log=info'))
            self.wait_for_menu(browser)
            game_json = GAME_JSON
            browser.tap(*css(SOUND))
            self.check(browser.wait_until(f'/"music"\\s*:\\s*false/.test({game_json})', seconds=10),
                       f'the music switch did not save "off": {browser.evaluate(game_json)!r}')
            browser.tap(*css(SOUND))
            self.check(browser.wait_until(f'/"music"\\s*:\\s*true/.test({game_json})', seconds=10),
                       f'the music switch did not save "on": {browser.evaluate(game_json)!r}')

            # "add pictures": shown on the menu, the files chosen become a package after a reload.
            shown = 'getComputedStyle(document.getElementById("add")).display != "none"'
            self.check(browser.evaluate(shown), 'no "add pictures" control on the menu')
            document = browser.call('DOM.getDocument')
            chooser = browser.call('DOM.querySelector', nodeId=document['root']['nodeId'],
                                   selector='#pictures')
            content = os.path.join(self.site, '..', '..', 'content', 'pictures', 'harbour')
            pictures = sorted(os.path.join(content, name) for name in os.listdir(content)
                              if name.endswith('.jpg') and name[0].isdigit())[:3]
            launches = browser.count('I/screen: launch scene')
            browser.call('DOM.setFileInputFiles', nodeId=chooser['nodeId'],
                         files=[os.path.abspath(p) for p in pictures])
            self.check(browser.wait_for('I/screen: launch scene', launches, seconds=60),
                       'the game did not start again after adding pictures\n' + browser.console_text())
            browser.pump(0.5)
            catalogue = browser.evaluate(
                '(() => { try { return FS.readFile("/data/player/package.json", {encoding: "utf8"}); }'
                ' catch (e) { return ""; } })()')
            self.check('My pictures' in catalogue and catalogue.count('.jpg') >= len(pictures),
                       f'the player\'s package is not in the stored catalogue: {catalogue!r}\n'
                       + browser.console_text())
            self.tap_into(browser, EASY, 'package list')
            self.check(not browser.evaluate(shown), '"add pictures" lies over the package list')
            # Escape goes back, as the phone's back key does.
            seen = browser.count('I/screen: launch scene')
            self.press_escape(browser)
            self.check(browser.wait_for('I/screen: launch scene', seen, seconds=20),
                       'Escape did not go back to the menu\n' + browser.console_text())
            browser.pump(0.5)
            # On the menu the page has no app to leave: Escape leaves the game there, and a tap
            # still plays (the game ended, the page went black).
            self.press_escape(browser)
            browser.pump(0.5)
            self.tap_into(browser, EASY, 'package list')
            # The player's package comes after the four shipped ones: on the second page.
            browser.drag(css((600, 700)), css((100, 700)))
            browser.pump(1.0)
            self.shot(browser, '09-player-package')

            # Offline: with the server gone, the kept copy starts the game.
            self.check(browser.wait_until('navigator.serviceWorker.controller != null', seconds=20),
                       'no service worker controls the page')
            server.stop()
            server = None
            browser.reload()
            self.check(browser.wait_for('I/screen: launch scene', seconds=60),
                       'the page did not start offline\n' + browser.console_text())
            self.check(browser.wait_for('I/content: the pictures are in', seconds=30) and
                       'could not be loaded' not in browser.console_text(),
                       'the pictures did not come offline\n' + browser.console_text())
        finally:
            browser.close()
            if server:
                server.stop()

    # ---- the pictures, loaded after the menu -------------------------------------------------------
    def pictures_after_the_menu(self):
        """On a slow network the menu is drawn before the pictures are in, a bar along the bottom
        saying how far they are; a tap made meanwhile waits for them, and is then handled."""
        server, browser = self.start()
        try:
            browser.call('Network.enable')
            # The page's own requests, not the service worker's or the cache's, are slowed: the
            # pictures' 8 MB take about two seconds.
            browser.call('Network.setBypassServiceWorker', bypass=True)
            browser.call('Network.setCacheDisabled', cacheDisabled=True)
            browser.call('Network.emulateNetworkConditions', offline=False, latency=0,
                         downloadThroughput=8_000_000, uploadThroughput=8_000_000)
            browser.open(server.url('?log=info'))
            if not browser.wait_for('I/screen: launch scene', seconds=60):
                raise AssertionError('no menu within a minute\n' + browser.console_text())
            browser.wait_until('window.jigsawFirstFrame', seconds=10)
            arrived = 'I/content: the pictures are in'
            if not self.check(browser.count(arrived) == 0,
                              'the pictures were in with the first frame: nothing to check'):
                return
            bar = ('(() => { const more = document.getElementById("more");'
                   ' return more.classList.contains("hidden") ? -1'
                   ' : parseFloat(more.querySelector("div").style.width || "0"); })()')
            browser.tap(*css(EASY))
            widths = []
            while browser.count(arrived) == 0 and len(widths) < 400:
                widths.append(browser.evaluate(bar))
                if len(widths) == 5:
                    self.shot(browser, '14-pictures-arriving')
                browser.pump(0.02)
            # The bar goes as the last files are made, just before the game is told.
            while widths and widths[-1] == -1:
                widths.pop()
            print(f'  the bar while the pictures came: {widths[0]:.0f}% .. {widths[-1]:.0f}% '
                  f'({len(widths)} looks)')
            self.check(widths and all(0 <= w <= 100 for w in widths) and
                       widths == sorted(widths) and any(0 < w < 100 for w in widths),
                       f'the bar did not tell how far the pictures were: {widths}')
            self.check(browser.wait_for(arrived, seconds=30), 'the pictures never came in')
            self.check(browser.wait_for('I/screen: package list', seconds=20),
                       'the tap made while the pictures came was lost\n' + browser.console_text())
            log = browser.console_text()
            self.check(log.find(arrived) < log.find('I/screen: package list'),
                       'the package list opened before its pictures were in\n' + log)
            self.check(browser.evaluate(bar) == -1, 'the bar is still shown with the pictures in')
            self.check(not browser.exceptions and 'could not be loaded' not in log,
                       f'the page failed: {browser.exceptions}\n{log}')
        finally:
            browser.close()
            server.stop()

    # ---- bad input ---------------------------------------------------------------------------------
    def bad_content(self):
        """A content file damaged and one missing: one console line each, and the menu."""
        with tempfile.TemporaryDirectory() as copy:
            site = os.path.join(copy, 'site')
            shutil.copytree(self.site, site)
            menu_files = open(os.path.join(site, 'jigsaw.json')).read()
            found = re.search(r'"filename":\s*"/content/score.json",\s*"start":\s*(\d+),'
                              r'\s*"end":\s*(\d+)', menu_files)
            if not self.check(found, 'score.json not found in the packed content'):
                return
            start, end = int(found.group(1)), int(found.group(2))
            with open(os.path.join(site, 'jigsaw.data'), 'r+b') as data:
                data.seek(start)
                data.write(b'{' * (end - start))
            # The catalogue's first picture packed under another name: it is missing.
            listed = os.path.join(site, 'jigsaw-pictures.json')
            files = open(listed).read()
            self.check('"/content/pictures/meadow/1.jpg"' in files,
                       'meadow/1.jpg not in the pictures package')
            files = files.replace('"/content/pictures/meadow/1.jpg"', '"/content/pictures/meadow/x.jpg"')
            open(listed, 'w').write(files)
            server, browser = self.start(site)
            try:
                browser.open(server.url('?log=info'))
                self.wait_for_menu(browser)
                browser.tap(*css(EASY))
                browser.pump(2.0)
                browser.tap(*css(FIRST_PACKAGE))
                browser.pump(2.0)
                self.shot(browser, '07-bad-content')
                text = browser.console_text()
                score_lines = [line for line in text.split('\n') if 'score.json' in line]
                print('  damaged score.json:', score_lines)
                self.check(len(score_lines) == 1, f'not one line for the damaged score.json:\n{text}')
                self.check('meadow/1.jpg' in text, f'no line for the missing picture:\n{text}')
                self.check(not browser.exceptions and 'Aborted' not in text,
                           f'the page crashed: {browser.exceptions}\n{text}')
            finally:
                browser.close()
                server.stop()

    def touch_cancel(self):
        """A touch the browser cancels ends the drag where the finger last was."""
        server, browser = self.start()
        try:
            self.open_board(server, browser, seed=7)
            starts = {int(i): (float(x), float(y)) for i, x, y in
                      re.findall(r'piece (\d+) at ([-\d.]+) ([-\d.]+)', browser.console_text())}
            # The last piece laid is drawn over the others: a press on its centre takes it.
            index = max(starts)
            start = starts[index]
            shift = (60.0, -40.0)
            end = (start[0] + shift[0], start[1] + shift[1])
            browser.touch('touchStart', [(0, *css(start))])
            for step in range(1, 11):
                t = step / 10
                browser.touch('touchMove', [(0, *css((start[0] + shift[0] * t, start[1] + shift[1] * t)))])
                browser.pump(0.016)
            drops = browser.count(' dropped at ')
            browser.touch('touchCancel', [])
            self.check(browser.wait_for(' dropped at ', drops, seconds=10),
                       'the cancelled touch did not end the drag\n' + browser.console_text())
            dropped = re.findall(r'piece (\d+) dropped at ([-\d.]+) ([-\d.]+)', browser.console_text())
            moved = {int(i): (float(x), float(y)) for i, x, y in dropped}
            self.check(index in moved and abs(moved[index][0] - end[0]) < 3 and
                       abs(moved[index][1] - end[1]) < 3,
                       f'piece {index} from {start} should lie at {end} after the cancel: {dropped}')
        finally:
            browser.close()
            server.stop()

    def resting_thumb(self):
        """A finger resting where nothing takes it (a thumb on the screen's top edge) does not
        keep the next finger from playing: that finger drags a piece while the thumb stays."""
        server, browser = self.start()
        try:
            drags = self.open_small_board(server, browser)
            if not drags:
                return
            thumb = css((360, 1250))
            (fx, fy, tx, ty) = drags[0]
            start, end = css((fx, fy)), css((tx, ty))
            browser.touch('touchStart', [(0, *thumb)])
            browser.pump(0.2)
            browser.touch('touchStart', [(0, *thumb), (1, *start)])
            for step in range(1, 13):
                t = step / 12
                browser.touch('touchMove', [(0, *thumb), (1, start[0] + (end[0] - start[0]) * t,
                                                         start[1] + (end[1] - start[1]) * t)])
                browser.pump(0.016)
            drops = browser.count(' dropped at ')
            browser.touch('touchEnd', [(1, *end)])
            self.check(browser.wait_for(' dropped at ', drops, seconds=10),
                       'a finger resting on nothing kept the next one from dragging\n'
                       + browser.console_text())
            browser.touch('touchEnd', [])
        finally:
            browser.close()
            server.stop()

    def no_webgl(self):
        """Without WebGL the page says so, in words and in one console line, and loads nothing."""
        server, browser = self.start(flags=('--disable-webgl', '--disable-3d-apis'))
        try:
            browser.open(server.url('?log=info'))
            browser.pump(3.0)
            message = browser.evaluate('document.getElementById("status").textContent')
            self.shot(browser, '10-no-webgl')
            self.check('needs WebGL' in message, f'no message without WebGL: {message!r}')
            lines = [line for line in browser.console_text().split('\n') if 'WebGL' in line]
            self.check(len(lines) == 1, f'not one console line without WebGL: {lines}')
            self.check(not browser.evaluate('typeof Module == "object" && !!Module.calledRun'),
                       'the game started without WebGL')
        finally:
            browser.close()
            server.stop()

    def damaged_store(self):
        """Records damaged in the browser's storage: one line, no records, and the game goes on."""
        server, browser = self.start()
        try:
            browser.open(server.url('?log=info'))
            self.wait_for_menu(browser)
            browser.evaluate('''new Promise(done => {
                FS.writeFile('/data/game.json', '{"items": [ broken');
                FS.syncfs(false, done);
            })''')
            browser.open(server.url('?log=info&open=records'))
            self.check(browser.wait_for('I/screen: records', seconds=60),
                       'no records screen\n' + browser.console_text())
            browser.pump(0.5)
            self.shot(browser, '08-damaged-records')
            self.one_line(browser, 'game.json', 'the damaged records')
            self.check(not browser.exceptions, f'exceptions on the page: {browser.exceptions}')
        finally:
            browser.close()
            server.stop()

    # ---- the browser's storage: a refused write, two tabs, no storage at all ---------------------
    def back_to_menu(self, browser):
        """Escape until the menu is on top again (a screen or two)."""
        for _ in range(3):
            seen = browser.count('I/screen: launch scene')
            self.press_escape(browser)
            if browser.wait_for('I/screen: launch scene', seen, seconds=5):
                browser.pump(0.5)
                return True
        return False

    def storage_refuses(self):
        """IndexedDB refusing the save of a result (the storage full): the panel says the result
        is not kept, once the storage has refused it; with room again, the next change stores it."""
        server, browser = self.start()
        try:
            drags = self.open_small_board(server, browser)
            if not drags:
                return
            origin = server.url('').rstrip('/')
            browser.call('Storage.overrideQuotaForOrigin', origin=origin, quotaSize=1)
            self.drag_all(browser, drags)
            told = "I/puzzle: the result could not be kept: the browser's storage is full"
            self.check(browser.wait_for(told, seconds=15),
                       'the panel did not tell the refused save\n' + browser.console_text())
            browser.pump(0.5)
            self.shot(browser, '11-storage-full')
            refused = self.one_line(browser, 'storage refused', 'the refused save')
            text = browser.console_text()
            self.check(refused and 'QuotaExceededError' in refused[0] and '/data/game.json' in refused[0],
                       f'the line does not name the refused save: {refused}')
            self.check(0 <= text.find('storage refused') < text.find(told),
                       'the panel told of the save before the storage had answered')
            self.check('meadow' not in browser.evaluate(STORED_GAME_JSON),
                       'IndexedDB holds the save it refused')

            # Room again: the next change (the music switch) stores the result with it.
            browser.call('Storage.overrideQuotaForOrigin', origin=origin)
            if not self.check(self.back_to_menu(browser), 'Escape did not lead to the menu'):
                return
            stored = browser.count('I/files: stored in the browser: /data/game.json')
            browser.tap(*css(SOUND))
            self.check(browser.wait_for('I/files: stored in the browser: /data/game.json', stored,
                                        seconds=10),
                       'the next change was not stored\n' + browser.console_text())
            kept = browser.evaluate(STORED_GAME_JSON)
            self.check('meadow/1.jpg' in kept and kept == browser.evaluate(GAME_JSON),
                       f'the refused result was not stored with the next change: {kept!r}')
            self.check(not browser.exceptions, f'exceptions on the page: {browser.exceptions}')
        finally:
            browser.close()
            server.stop()

    def save_while_one_is_written(self):
        """A save asked while the one before is still being written (here the storage is kept
        busy by a transaction of the test's own): the result waits, unreported and untold on the
        panel; the music switch comes after it; once the storage is free both are stored, in
        that order, and nothing says otherwise."""
        hold = '''new Promise(ready => {
            const open = indexedDB.open('/data');
            open.onsuccess = () => {
                const db = open.result;
                const busy = db.transaction(['FILE_DATA'], 'readwrite');
                const files = busy.objectStore('FILE_DATA');
                (function keepBusy() {
                    if (!window.releaseStorage) files.get('/data').onsuccess = keepBusy;
                })();
                busy.oncomplete = () => db.close();
                ready(true);
            };
            open.onerror = () => ready(String(open.error));
        })'''
        saves = 'Module.jigsawSaves()'
        stored_line = 'I/files: stored in the browser: /data/game.json'
        server, browser = self.start()
        try:
            drags = self.open_small_board(server, browser)
            if not drags:
                return
            self.check(browser.evaluate(hold) is True, 'the storage could not be kept busy')
            self.drag_all(browser, drags)
            self.check(browser.wait_until(f'{saves}.asked >= 1', seconds=15),
                       'the result was not handed on\n' + browser.console_text())
            browser.pump(1.0)
            first = browser.evaluate(saves)
            self.check(first['stored'] < first['asked'] and browser.count(stored_line) == 0,
                       f'the result was reported stored while the storage was busy: {first}')
            self.shot(browser, '15-result-being-written')
            if not self.check(self.back_to_menu(browser), 'Escape did not lead to the menu'):
                return
            browser.tap(*css(SOUND))
            self.check(browser.wait_until(f'{saves}.asked > {first["asked"]}', seconds=10),
                       'the music switch was not handed on')
            second = browser.evaluate(saves)
            self.check(browser.count(stored_line) == 0 and second['stored'] < first['asked'],
                       f'a save was reported stored while the storage was busy: {second}')
            browser.evaluate('window.releaseStorage = true')
            self.check(browser.wait_until(f'{saves}.stored == {second["asked"]}', seconds=15),
                       f'the saves were not all stored: {browser.evaluate(saves)}\n'
                       + browser.console_text())
            kept = browser.evaluate(STORED_GAME_JSON)
            self.check('meadow/1.jpg' in kept and re.search(r'"music"\s*:\s*false', kept) and
                       kept == browser.evaluate(GAME_JSON),
                       f'IndexedDB does not hold both saves: {kept!r}')
            log = browser.console_text()
            reports = [line for line in log.split('\n') if 'stored in the browser' in line]
            print('  reports once the storage was free:', reports)
            self.check(1 <= len(reports) <= 2 and 'could not be kept' not in log and
                       'cannot save' not in log and not browser.exceptions,
                       f'the saves were not told as stored, and only so:\n{log}')
        finally:
            browser.close()
            server.stop()

    def open_two_tabs(self, server, second):
        """The game in a new tab, on its menu, and then in `second` (the browser's own page, so
        that the first can be closed alone), on its menu too; the new tab."""
        first = second.new_tab()
        first.open(server.url('?log=info'))
        self.wait_for_menu(first)
        second.call('Page.bringToFront')
        second.open(server.url('?log=info'))
        self.wait_for_menu(second)
        return first

    def two_tabs(self):
        """A second tab of the game opens with saving off and says so; the first keeps the
        records; once the first is gone, the second takes them over on its menu."""
        # The browser's own page is the second tab, so that the first can be closed alone.
        server, second = self.start()
        first = None
        state = 'Module.jigsawRecordsState()'
        shown = 'getComputedStyle(document.getElementById("add")).display != "none"'
        try:
            first = self.open_two_tabs(server, second)
            self.check(first.evaluate(state) == 0 and second.evaluate(state) == 1,
                       f'tab states {first.evaluate(state)}, {second.evaluate(state)}: not 0, 1')
            self.check(not second.evaluate(shown) and first.evaluate(shown),
                       '"add pictures" is not shown in the first tab only')
            note_tab = self.shot(second, '12-second-tab')
            # The second tab's switch saves nothing; the first tab's does (the control).
            second.tap(*css(SOUND))
            second.pump(1.0)
            self.check(second.count('stored in the browser') == 0 and
                       second.evaluate(STORED_GAME_JSON) == '',
                       'the second tab stored its change\n' + second.console_text())
            first.call('Page.bringToFront')
            first.pump(0.5)
            plain_tab = self.shot(first, '12-first-tab')
            first.tap(*css(SOUND))
            self.check(first.wait_for('I/files: stored in the browser', seconds=10),
                       'the first tab did not store its change\n' + first.console_text())
            # The note is drawn at the top of the second tab's menu only.
            band = [(x, y) for x in range(40, 680, 8) for y in range(1200, 1270, 6)]
            def in_band(image):
                return [pixel(image, point) for point in band]
            difference = sum(sum(abs(a - b) for a, b in zip(p, q))
                             for p, q in zip(in_band(note_tab), in_band(plain_tab))) / (3 * len(band))
            print(f'  the note band differs by {difference:.1f} per channel')
            self.check(difference > 10, 'no note on the second tab\'s menu')

            # The first tab goes while the second is on the package list: the second keeps its
            # screen, and starts again once back on the menu, keeping the records from then on:
            # the first tab's, as the storage has them.
            second.call('Page.bringToFront')
            self.tap_into(second, EASY, 'package list')
            first.close()
            first = None
            taken = 'the other tab has gone'
            self.check(second.wait_for(taken, seconds=10),
                       'the second tab was not told the first had gone\n' + second.console_text())
            launches = second.count('I/screen: launch scene')
            second.pump(1.0)
            self.check(second.count('I/screen: launch scene') == launches and
                       second.evaluate(state) == 1,
                       'the second tab started again while away from the menu')
            # Back on its menu, it takes the records over a few seconds later, and starts again.
            self.press_escape(second)
            self.check(second.wait_for('keeps the records from now on', seconds=30) and
                       second.wait_for('I/screen: launch scene', launches + 1, seconds=60),
                       'the second tab did not start again on the menu\n' + second.console_text())
            self.wait_for_menu(second)
            self.check(second.evaluate(state) == 0,
                       'the second tab does not keep the records once the first is gone')
            kept = second.evaluate(STORED_GAME_JSON)
            self.check(re.search(r'"music"\s*:\s*false', kept) and
                       second.evaluate(GAME_JSON) == kept,
                       f'the second tab has not the records the first left: {second.evaluate(GAME_JSON)!r}'
                       f' against {kept!r}')
            second.tap(*css(SOUND))
            self.check(second.wait_for('I/files: stored in the browser', seconds=10) and
                       re.search(r'"music"\s*:\s*true', second.evaluate(STORED_GAME_JSON)),
                       'the second tab does not store its changes once it keeps the records\n'
                       + second.console_text())
            self.shot(second, '12-second-tab-keeps')
        finally:
            if first:
                first.close()
            second.close()
            server.stop()

    def reload_keeps_the_records(self):
        """The tab that keeps the records is reloaded (as F5 or "add pictures" reload it) while a
        second tab waits for them, on its package list and then on its menu: the reloaded tab
        keeps them, and the second plays on with saving off without starting again."""
        server, second = self.start()
        first = None
        state = 'Module.jigsawRecordsState()'
        try:
            first = self.open_two_tabs(server, second)
            if not self.check(first.evaluate(state) == 0 and second.evaluate(state) == 1,
                              'the first tab does not keep the records to begin with'):
                return
            # A mark on the second tab's page, gone if it starts again.
            second.evaluate('window.notStartedAgain = true')
            for where in ('package list', 'launch scene'):
                second.call('Page.bringToFront')
                if where == 'package list':
                    self.tap_into(second, EASY, where)
                else:
                    self.check(self.back_to_menu(second), 'Escape did not lead to the menu')
                first.call('Page.bringToFront')
                first.reload()
                self.wait_for_menu(first)
                first.pump(1.0)
                second.pump(4.0)
                print(f'  the second tab on its {where}: the reloaded tab\'s state '
                      f'{first.evaluate(state)}, the second\'s {second.evaluate(state)}')
                self.check(first.evaluate(state) == 0,
                           f'with the second tab on its {where}, the reloaded tab does not keep '
                           'the records\n' + first.console_text())
                self.check(second.evaluate('window.notStartedAgain === true') and
                           second.evaluate(state) == 1,
                           f'the second tab, on its {where}, took the records or started again')
        finally:
            if first:
                first.close()
            second.close()
            server.stop()

    def storage_cannot_open(self):
        """IndexedDB that cannot be opened (here: left at a newer version): one console line, no
        records, saving off with its note, and the game plays."""
        server, browser = self.start()
        try:
            browser.open(server.url('manifest.webmanifest'))  # a page of the same origin
            browser.pump(0.3)
            self.check(browser.evaluate('''new Promise(done => {
                const open = indexedDB.open('/data', 999);
                open.onsuccess = () => { open.result.close(); done(true); };
                open.onerror = () => done(false);
            })'''), 'the newer store could not be made')
            browser.open(server.url('?log=info'))
            self.wait_for_menu(browser)
            lines = [text for level, text in browser.console if 'storage' in text]
            print('  storage:', lines)
            self.check(len(lines) == 1 and 'cannot be opened' in lines[0] and 'VersionError' in lines[0],
                       f'not one line for the storage:\n{browser.console_text()}')
            self.check(browser.evaluate('Module.jigsawRecordsState()') == 2,
                       'the game does not know the storage is missing')
            self.check(browser.evaluate('FS.readdir("/data").length') == 2, 'records from nowhere')
            self.tap_into(browser, EASY, 'package list')
            self.tap_into(browser, FIRST_PACKAGE, 'package "')
            self.back_to_menu(browser)
            self.shot(browser, '13-no-storage')
            self.check(not browser.exceptions, f'exceptions on the page: {browser.exceptions}')
        finally:
            browser.close()
            server.stop()

    # ---- the page stays still under the fingers --------------------------------------------------
    def page_stays_still(self):
        """A pinch, a swipe and a double tap (real touch events, where the menu has no control)
        leave the game's page at scale 1 and in its place, and the double tap's dblclick has its
        default (the zoom) prevented. The control: on a plain page the same touches zoom, scroll
        and give a dblclick whose default stands."""
        place = ('[visualViewport.scale, scrollX + visualViewport.offsetLeft,'
                 ' scrollY + visualViewport.offsetTop]')
        watch = ('window.taps = {dblclick: 0, touchend: [], click: 0};'
                 ' addEventListener("dblclick", () => taps.dblclick++);'
                 ' addEventListener("click", () => taps.click++);'
                 ' addEventListener("touchend", e => taps.touchend.push(e.defaultPrevented))')
        control = ('data:text/html,<meta name="viewport" content="width=device-width, initial-scale=1">'
                   '<body style="height:4000px">' + '<p>Words to zoom in on.</p>' * 60)

        def pinch(browser):
            browser.touch('touchStart', [(0, 150, 275), (1, 210, 275)])
            for step in range(1, 16):
                browser.pump(0.02)
                browser.touch('touchMove', [(0, 150 - 6 * step, 275), (1, 210 + 6 * step, 275)])
            browser.touch('touchEnd', [])

        def swipe(browser):
            browser.touch('touchStart', [(0, 20, 600)])
            for step in range(1, 16):
                browser.pump(0.02)
                browser.touch('touchMove', [(0, 20, 600 - 20 * step)])
            browser.touch('touchEnd', [])

        def double_tap(browser):
            for _ in range(2):
                browser.touch('touchStart', [(0, 20, 275)])
                browser.pump(0.03)
                browser.touch('touchEnd', [])
                browser.pump(0.08)

        server, browser = self.start()
        try:
            for name, gesture in (('pinch', pinch), ('swipe', swipe), ('double tap', double_tap)):
                seen = {}
                for page in ('plain page', 'game'):
                    if page == 'game':
                        browser.open(server.url('?log=info'))
                        self.wait_for_menu(browser)
                    else:
                        browser.open(control)
                        browser.pump(0.8)
                    browser.evaluate(watch)
                    gesture(browser)
                    browser.pump(0.8)
                    seen[page] = (browser.evaluate(place), browser.evaluate('taps'))
                print(f'  {name}: {seen}')
                moved, still = seen['plain page'][0], seen['game'][0]
                self.check(still == [1, 0, 0], f'the {name} moved the game\'s page: {still}')
                if name == 'double tap':
                    # The game takes the touches whole: they become no clicks, so no double tap.
                    plain, game = seen['plain page'][1], seen['game'][1]
                    self.check(plain['dblclick'] > 0 and not any(plain['touchend']),
                               f'the double tap is no dblclick on a plain page: {plain}')
                    self.check(game['dblclick'] == 0 and len(game['touchend']) == 2 and
                               all(game['touchend']),
                               f'the double tap reached the game\'s page as taps: {game}')
                else:
                    self.check(moved != [1, 0, 0], f'the {name} does not move a plain page: {moved}')
            self.check(not browser.exceptions, f'exceptions on the page: {browser.exceptions}')
        finally:
            browser.close()
            server.stop()

def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('site')
    parser.add_argument('desktop')
    parser.add_argument('plan')
    parser.add_argument('--shots', default='web-shots')
    parser.add_argument('--only', help='run only the check of this name')
    args = parser.parse_args()
    checks = Checks(args)
    names = ['menu_matches_desktop', 'play_by_touch', 'music_pictures_offline',
             'pictures_after_the_menu', 'bad_content',
             'damaged_store', 'no_webgl', 'touch_cancel', 'resting_thumb', 'storage_refuses',
             'save_while_one_is_written', 'two_tabs', 'reload_keeps_the_records',
             'storage_cannot_open', 'page_stays_still']
    for name in names:
        if args.only and args.only != name:
            continue
        print('==', name)
        started = time.time()
        try:
            getattr(checks, name)()
        except Exception:
            checks.failures.append(name)
            traceback.print_exc()
        print(f'   ({time.time() - started:.1f} s)')
    if checks.failures:
        print('browser tests FAILED:', *checks.failures, sep='\n  ')
        return 1
    print('browser tests passed; screenshots in', checks.shots)
    return 0


if __name__ == '__main__':
    sys.exit(main())
